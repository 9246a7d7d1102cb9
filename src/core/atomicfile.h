#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace orvo {

// Writes a new file beside a path and renames it over the path at the end, so
// the path holds the old file or the whole new one, never a part. A path that
// is a symbolic link has the file it names replaced, and the permissions of an
// existing file are kept. Missing parent directories are not created. A writer
// destroyed before commit() removes what it wrote.
class AtomicFileWriter {
public:
    enum class Durability {
        // The bytes reach the disk before the rename, so a power cut leaves the
        // old file or the new one: for files that exist only here.
        Synced,
        // No sync: for copies of data kept elsewhere (an attachment still on the
        // server), where the sync of a large file costs more than it saves.
        Unsynced,
    };

    explicit AtomicFileWriter(const QString &path, Durability durability = Durability::Synced);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    Status open();
    Status write(QByteArrayView bytes);
    // The file being written, for a library that writes a file by its name
    // (between open() and commit()).
    QString partialPath() const { return m_file.fileName(); }
    Status commit();
    void abandon();

private:
    QString m_target;
    Durability m_durability;
    QFile m_file;
    bool m_pending = false;
};

// Replaces the file's contents all at once (AtomicFileWriter, synced).
Status writeFileAtomically(const QString &path, const QByteArray &contents);

// Replaces destination with a copy of source (AtomicFileWriter, synced),
// streamed: a large file is never held in memory whole.
Status copyFileAtomically(const QString &source, const QString &destination);

// What the writes above ask of the system, one file per system.
// Sends what an open file holds through to the disk; a file system that
// cannot sync is written all the same and is no failure.
Status syncToDisk(QFile &file);
// Puts the closed file from in the place of to in one step: readers see the
// old file or the new one.
Status replaceFile(const QString &from, const QString &to);

// The bound of a whole-file read when the caller names none: far above the
// program's own files, far below what exhausts the memory.
inline constexpr qint64 WholeFileLimit = qint64(256) << 20;

// Reads the whole file; a missing or unreadable file, or one of more than
// maxBytes, is an error.
Result<QByteArray> readWholeFile(const QString &path, qint64 maxBytes = WholeFileLimit);

} // namespace orvo
