#pragma once

#include "core/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// ZIP archives (PKWARE format): file entries deflated, directory entries named
// with a trailing "/" and stored without data. Entry names use "/" as
// separator; ASCII names are written as they are, other names as UTF-8 with the
// language-encoding flag. Names without that flag are read as GBK, the code
// page that archives from the user's other tools use.
namespace orvo::zip {

// One entry to pack: a directory entry when name ends in "/" (sourcePath is then
// ignored), otherwise a file entry holding the bytes of sourcePath.
struct Entry {
    QString name;
    QString sourcePath;

    bool isDirectory() const { return name.endsWith(u'/'); }
    bool operator==(const Entry &) const = default;
};

// The entries of a directory tree, named relative to dir: the files of a
// directory first, then for each sub-directory its directory entry followed by
// its own content, depth first, names in ascending order. Symbolic links are
// left out.
QList<Entry> directoryEntries(const QString &dir);

// Writes a new archive at archivePath holding the entries in the given order.
// The archive replaces an existing file only once it is complete.
Status pack(const QString &archivePath, const QList<Entry> &entries);

// pack(archivePath, directoryEntries(dir)); a missing directory is an error.
Status packDirectory(const QString &dir, const QString &archivePath);

// The entry names of an archive in archive order.
Result<QStringList> entryNames(const QString &archivePath);

// Why readEntry() gave no bytes: the code of its error.
enum class ReadProblem { NotAnArchive = 1, Missing, Damaged };

// The bytes of the first entry named name. A declared size above maxBytes,
// data running past the declared size and a wrong CRC make it Damaged.
Result<QByteArray> readEntry(const QString &archivePath, const QString &name, qint64 maxBytes);

// The relative path an entry may be written to below a target directory, or
// nothing for a name that must not be written: empty, absolute ("/x", "\x",
// "C:x"), with a ".." component, or with control characters. "\" counts as a
// separator; "." components and doubled separators are dropped. A directory
// entry keeps its trailing "/".
std::optional<QString> safeRelativePath(const QString &entryName);

struct UnpackReport {
    QStringList written; // relative paths of the files and directories made
    QStringList skipped; // entry names that were not written, with unsafe names
};

// What an archive may ask of the disk. The defaults are far above a diary or
// settings backup and far below what fills a disk.
struct UnpackLimits {
    qint64 maxEntries = 100000;
    quint64 maxTotalBytes = quint64(4) << 30; // sum of the declared sizes
};

// Extracts every entry below targetDir (created when missing). Files replace
// existing files of the same name, each atomically. Entries with unsafe names,
// and entries that would resolve outside targetDir through a symbolic link,
// are skipped and listed.
// Before anything is written the whole central directory is checked: more
// entries or declared bytes than the limits, declared bytes beyond the free
// space of the target, and entries whose data is shared or overlaps another's
// (the trick of small archives that unpack to gigabytes) make the archive an
// error. An entry whose data runs past its declared size is cut off there.
// A damaged archive or entry (bad data, wrong CRC) is an error; entries
// extracted before it stay.
Result<UnpackReport> unpack(const QString &archivePath, const QString &targetDir,
                            const UnpackLimits &limits = {});

} // namespace orvo::zip
