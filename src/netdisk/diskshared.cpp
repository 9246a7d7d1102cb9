#include "netdisk/diskshared.h"

#include "core/atomicfile.h"
#include "core/pathbytes.h"
#include "mail/mailaccount.h"
#include "mail/mailinfo.h"
#include "mail/mimecompose.h"
#include "netdisk/sealedstream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <utility>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace orvo::netdisk {

namespace {

// The file under a second name, through which the sender attaches it.
bool secondName(const QByteArray &file, const QString &name)
{
#ifdef Q_OS_WIN
    // Symbolic links need a privilege ordinary users lack; a copy serves.
    return QFile::copy(pathOfBytes(file), name);
#else
    return ::symlink(file.constData(), QFile::encodeName(name).constData()) == 0;
#endif
}

} // namespace

Result<qint64> retrievalBound(qint64 listedSize)
{
    // The temporary file holds the whole mail: bounded by what the fetch
    // listed, never by what a server claims now, and by the free space.
    listedSize = std::max<qint64>(listedSize, 0);
    qint64 bound = retrBound(listedSize);
    const QStorageInfo temporary(QDir::tempPath());
    if (temporary.isValid() && temporary.bytesAvailable() >= 0) {
        const qint64 room = temporary.bytesAvailable() - TempReserve;
        if (room < listedSize)
            return failure(QStringLiteral("临时文件夹 %1 的剩余空间不足").arg(QDir::tempPath()));
        bound = std::min(bound, room);
    }
    return bound;
}

void ProgressThrottle::report(int done)
{
    if (!m_progress)
        return;
    const int percent = int(qint64(done) * 100 / std::max(m_total, 1));
    if (done == 1 || done == m_total || percent != m_percent) {
        m_progress(done, m_total);
        m_percent = percent;
    }
    m_done = done;
}

void ProgressThrottle::finish()
{
    if (m_progress && m_done < m_total)
        m_progress(m_total, m_total);
}

Result<QString> attachablePath(const LocalFile &file, std::optional<QTemporaryDir> &linkFolder)
{
    const QString path = pathOfBytes(file.path);
    if (pathBytes(path) == file.path && mail::fileNameOfPath(path) == file.name)
        return path;
    linkFolder.emplace();
    const QString link = linkFolder->filePath(file.name);
    if (!linkFolder->isValid() || !secondName(file.path, link))
        return failure(QStringLiteral("无法读取文件: %1").arg(file.name));
    return link;
}

Result<QString> outgoingPath(const LocalFile &file, const mail::MailAccount &account,
                             std::optional<QTemporaryDir> &linkFolder,
                             std::optional<QTemporaryDir> &sealedFolder)
{
    ORVO_TRY(attach, attachablePath(file, linkFolder));
    if (!account.encryptDisk)
        return *attach;
    if (account.diskPassphrase.isEmpty())
        return failure(QStringLiteral("没有输入加密口令, 文件未上传"));
    sealedFolder.emplace();
    QFile plain(*attach);
    QFile sealed(sealedFolder->filePath(file.name));
    if (!sealedFolder->isValid() || !plain.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("无法读取文件: %1").arg(file.name));
    if (!sealed.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("无法创建临时文件: %1").arg(sealed.errorString()));
    ORVO_TRY_STATUS(seal(plain, sealed, account.diskPassphrase));
    return sealed.fileName();
}

namespace {

Status unsealInto(QIODevice &received, const QString &savePath, const QString &passphrase)
{
    if (passphrase.isEmpty())
        return failure(
            DownloadOutcome::Undecryptable,
            QStringLiteral("此文件在上传时已加密, 请在帐号设置中选择加密文件, 并在下载时输入口令"));
    // Written beside the target and renamed over it only once the whole
    // stream has proved genuine.
    QTemporaryFile plain(QFileInfo(savePath).absolutePath() + QStringLiteral("/.orvo-XXXXXX"));
    if (!plain.open())
        return failure(DownloadOutcome::WriteFailed,
                       QStringLiteral("无法写入 %1: %2").arg(savePath, plain.errorString()));
    if (Status opened = unseal(received, plain, passphrase); !opened)
        return failure(opened.takeError().code == int(SealOutcome::WriteFailed)
                           ? DownloadOutcome::WriteFailed
                           : DownloadOutcome::Undecryptable,
                       opened.error());
    plain.close();
    if (Status replaced = replaceFile(plain.fileName(), savePath); !replaced)
        return failure(DownloadOutcome::WriteFailed, replaced.error());
    plain.setAutoRemove(false);
    return success();
}

} // namespace

Status saveReceivedFile(const mail::MailAttachment &attachment, const QString &savePath,
                        const QString &passphrase)
{
    // Whether a file is sealed shows in its first bytes: a plain one goes
    // straight to its place, a sealed one to a temporary file to be opened.
    static constexpr qsizetype Magic = 8;
    AtomicFileWriter plain(savePath, AtomicFileWriter::Durability::Unsynced);
    QTemporaryFile sealed;
    QByteArray head;
    std::optional<bool> isSealedFile;
    auto route = [&](const QByteArray &piece) -> Status {
        if (*isSealedFile)
            return sealed.write(piece) == piece.size()
                       ? success()
                       : Status(failure(QStringLiteral("写入临时文件出错: %1").arg(sealed.errorString())));
        return plain.write(piece);
    };
    Status read = attachment.readChunks([&](const QByteArray &piece) -> Status {
        if (isSealedFile)
            return route(piece);
        head += piece;
        if (head.size() < Magic)
            return success();
        isSealedFile = isSealed(head);
        ORVO_TRY_STATUS(*isSealedFile ? (sealed.open() ? success() : Status(failure(sealed.errorString())))
                                      : plain.open());
        return route(std::exchange(head, {}));
    });
    if (read && !isSealedFile) { // shorter than a sealed file can be
        isSealedFile = false;
        read = plain.open();
        if (read)
            read = route(head);
    }
    if (!read)
        return failure(DownloadOutcome::WriteFailed, read.error());
    if (!*isSealedFile) {
        if (Status committed = plain.commit(); !committed)
            return failure(DownloadOutcome::WriteFailed, committed.error());
        return success();
    }
    if (!sealed.seek(0))
        return failure(DownloadOutcome::WriteFailed, sealed.errorString());
    return unsealInto(sealed, savePath, passphrase);
}

} // namespace orvo::netdisk
