/*
 * Writes a file through a hidden sibling that is renamed over the target only on commit.
 * AtomicFileWriter resolves the target once at construction. open creates the sibling under a
 * random name, write appends to it, and commit flushes, syncs when asked, closes and renames.
 * abandon, which the destructor also runs, deletes a sibling that was never committed.
 * writeFileAtomically and copyFileAtomically run that sequence, and readWholeFile reads a file in
 * pieces up to a byte limit.
 */
#include "core/atomicfile.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace orvo {
namespace {

// The file a path names, following symbolic links as far as they go.
QString finalTarget(const QString &path)
{
    QFileInfo info(path);
    // At most 128 links are followed, so a loop of links ends; a chain still unresolved falls back
    // to the path as given.
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.absoluteFilePath();
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString &path, Durability durability)
    : m_target(finalTarget(path)), m_durability(durability)
{
}

AtomicFileWriter::~AtomicFileWriter()
{
    abandon();
}

Status AtomicFileWriter::open()
{
    const QFileInfo target(m_target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The name ".<target>.<random base 36>.part" sits in the target's own folder, so the final
        // rename stays within one file system.
        m_file.setFileName(QStringLiteral("%1/.%2.%3.part")
                               .arg(target.absolutePath(), target.fileName())
                               .arg(QRandomGenerator::global()->generate(), 0, 36));
        // NewOnly refuses an existing file, so a name already taken is never overwritten; on a
        // clash a new random name is tried, up to 16 times.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_pending = true;
            // Copying the permissions now lets the renamed file keep the old file's mode rather
            // than the default for new files.
            if (target.exists())
                m_file.setPermissions(target.permissions());
            return success();
        }
        // If the name does not exist, the failure had another cause, such as a missing folder, and
        // another name would not help.
        if (!m_file.exists())
            break;
    }
    return failure(m_file.errorString());
}

Status AtomicFileWriter::write(QByteArrayView bytes)
{
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size())
        return failure(m_file.errorString());
    return success();
}

Status AtomicFileWriter::commit()
{
    // Fails for a commit without a successful open and for a second commit.
    if (!m_pending)
        return failure(QStringLiteral("文件未打开"));
    if (!m_file.flush())
        return failure(m_file.errorString());
    if (m_durability == Durability::Synced)
        ORVO_TRY_STATUS(syncToDisk(m_file));
    m_file.close();
    // If the rename fails, m_pending stays true, so abandon or the destructor later removes the
    // partial file.
    ORVO_TRY_STATUS(replaceFile(m_file.fileName(), m_target));
    m_pending = false;
    return success();
}

void AtomicFileWriter::abandon()
{
    if (!m_pending)
        return;
    m_file.close();
    // Only the partial file is deleted; the target is untouched.
    m_file.remove();
    m_pending = false;
}

Status writeFileAtomically(const QString &path, const QByteArray &contents)
{
    AtomicFileWriter file(path);
    if (Status opened = file.open(); !opened)
        return opened;
    if (Status written = file.write(contents); !written)
        return written;
    return file.commit();
}

Status copyFileAtomically(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failure(in.errorString());
    AtomicFileWriter out(destination);
    if (Status opened = out.open(); !opened)
        return opened;
    // Copies in 64 KiB pieces; on a read or write error the early return lets the writer's
    // destructor discard the partial copy.
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (qint64 got; (got = in.read(piece.data(), piece.size())) != 0;) {
        if (got < 0)
            return failure(in.errorString());
        if (Status written = out.write(QByteArrayView(piece.constData(), got)); !written)
            return written;
    }
    return out.commit();
}

Result<QByteArray> readWholeFile(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(file.errorString());
    const auto tooLarge = [&] {
        return failure(QStringLiteral("文件 %1 超过 %2 字节").arg(path).arg(maxBytes));
    };
    // A file already known to be too large is rejected before any reading; the loop checks again
    // as bytes arrive.
    if (file.size() > maxBytes)
        return tooLarge();
    QByteArray bytes;
    bytes.reserve(file.size());
    // Read in pieces up to the bound: a file may grow meanwhile, and some files
    // (under /proc) tell no size.
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            return failure(file.errorString());
        if (got == 0)
            return bytes;
        // A file of exactly maxBytes is accepted; one byte more fails.
        if (bytes.size() + got > maxBytes)
            return tooLarge();
        bytes.append(piece.constData(), got);
    }
}

} // namespace orvo
