#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

// Profile (INI) files in the classic Windows format, GBK encoded.
//
// - Section and key names match without regard to ASCII case; blanks around
//   names and values are ignored on reading; a value wrapped in matching
//   quotes is read without them.
// - A value is read with a limit of ValueLimit bytes (cut at a character).
// - Writing changes only the one line of that key; every other byte of the
//   file (comments, unknown sections, line endings) stays as it was. A new
//   file or section is written with CR LF line endings.
// - Writing std::nullopt removes the key.
// - A section or key holding a line break (CR or LF), or a value holding an
//   LF, is refused, not stripped: it would start a new line that reads back as
//   another section or key, and a silently changed value (a file path) would
//   be wrong anyway. A CR in a value is kept (lines end at LF).
// - A value that reading would change (one wrapped in quotes, with blanks at
//   either end, or ending in CR) is written inside a pair of quotes, so every
//   value written reads back as it was.
namespace ini {

inline constexpr qsizetype ValueLimit = 10239;

std::optional<QString> read(const QByteArray &file, const QString &section, const QString &key);
// The file with the key written; an error, and nothing changed, for names or
// a value that cannot be written (see above).
Result<QByteArray> write(const QByteArray &file, const QString &section, const QString &key,
                         const std::optional<QString> &value);

// What read and write can reach, in file order, each name once as first
// spelled: the sections, and the keys of a section's first occurrence (where
// read looks). Keys above the first section belong to none and are left out.
QStringList sectionNames(const QByteArray &file);
QStringList keyNames(const QByteArray &file, const QString &section);

} // namespace ini

// An INI file on disk. Every call reads the file afresh; writes are atomic.
class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    QString read(const QString &section, const QString &key, const QString &fallback = {}) const;
    Status write(const QString &section, const QString &key, const std::optional<QString> &value) const;
    Status remove(const QString &section, const QString &key) const
    {
        return write(section, key, std::nullopt);
    }
    // Empty for a file that cannot be read.
    QStringList sectionNames() const;
    QStringList keyNames(const QString &section) const;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace orvo
