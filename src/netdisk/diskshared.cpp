/*
 * Prepares uploads, splits large files into part mails, groups listed part mails back into files,
 * and saves downloads. An upload is reached under its shown name through a link or copy, sealed
 * with the account's passphrase when the account seals its files, and sent as one mail or as parts
 * carrying a header built from the whole file's SHA-256. A download saves one mail's first
 * attachment, or joins the part mails into a temporary file first. Saving reads the first 8 bytes
 * to decide the route: plain data goes straight into an atomic writer at savePath, while sealed
 * data goes to a temporary file that is then unsealed into a second atomic writer. Either way,
 * savePath changes only on commit.
 */
#include "netdisk/diskshared.h"

#include "core/atomicfile.h"
#include "core/pathbytes.h"
#include "mail/mailaccount.h"
#include "mail/mailinfo.h"
#include "mail/mimecompose.h"
#include "netdisk/diskparts.h"
#include "netdisk/sealedstream.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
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
    // The link holds the raw path bytes, so a name that is not valid UTF-8 is still reached.
    return ::symlink(file.constData(), QFile::encodeName(name).constData()) == 0;
#endif
}

} // namespace

// Example: a listed size of 800000 gives retrBound 800000 + 100000 + 65536 = 965536. If the free
// space less TempReserve is 500000, that is below the listed size, so the call refuses. If it is
// 900000, the bound becomes 900000. When the storage info is invalid, the bound stays at
// retrBound. A negative listed size counts as 0, giving a bound of 65536.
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
    // Multiplying in qint64 keeps done * 100 from overflowing, and max(m_total, 1) avoids dividing
    // by zero when the total is 0. Example with a total of 300: done 1 gives 0% and is reported as
    // the first message, done 2 is skipped, and done 3 gives 1% and is reported.
    const int percent = int(qint64(done) * 100 / std::max(m_total, 1));
    if (done == 1 || done == m_total || percent != m_percent) {
        m_progress(done, m_total);
        m_percent = percent;
    }
    // Kept even when nothing is reported, so that finish can tell whether the run reached the
    // total.
    m_done = done;
}

void ProgressThrottle::finish()
{
    // A run that reached the total has already reported done == m_total, so only a short run gets
    // a closing report.
    if (m_progress && m_done < m_total)
        m_progress(m_total, m_total);
}

Result<QString> attachablePath(const LocalFile &file, std::optional<QTemporaryDir> &linkFolder)
{
    const QString path = pathOfBytes(file.path);
    // The file's own path is used when its decoded form reads back to the same bytes and its last
    // part already equals the shown name.
    if (pathBytes(path) == file.path && mail::fileNameOfPath(path) == file.name)
        return path;
    // The link lives in linkFolder, so the caller must keep that folder until the send ends, or
    // the link vanishes.
    linkFolder.emplace();
    const QString link = linkFolder->filePath(file.name);
    if (!linkFolder->isValid() || !secondName(file.path, link))
        return failure(QStringLiteral("无法读取文件: %1").arg(file.name));
    return link;
}

Status prepareOutgoing(const LocalFile &file, const mail::MailAccount &account, OutgoingFile &out)
{
    // An empty file is a directory's mail; out.path stays empty and nothing is attached.
    if (file.isEmpty())
        return success();
    auto unreadable = [](const QString &why) { return failure(SendOutcome::Unreadable, why); };
    const Result<QString> attach = attachablePath(file, out.linkFolder);
    if (!attach)
        return unreadable(attach.error());
    if (!account.encryptDisk) {
        out.path = *attach;
        return success();
    }
    if (account.diskPassphrase.isEmpty())
        return unreadable(QStringLiteral("没有输入加密口令, 文件未上传"));
    // The sealed copy keeps the file's name, so the attachment is still named as the file.
    out.sealedFolder.emplace();
    QFile plain(*attach);
    QFile sealed(out.sealedFolder->filePath(file.name));
    if (!out.sealedFolder->isValid() || !plain.open(QIODevice::ReadOnly))
        return unreadable(QStringLiteral("无法读取文件: %1").arg(file.name));
    if (!sealed.open(QIODevice::WriteOnly))
        return unreadable(QStringLiteral("无法创建临时文件: %1").arg(sealed.errorString()));
    if (Status done = seal(plain, sealed, account.diskPassphrase); !done)
        return unreadable(done.error());
    out.path = sealed.fileName();
    return success();
}

namespace {

// An atomic writer as a device a stream can write to.
class WriterDevice : public QIODevice {
public:
    // A write-only bridge. writeData returns size on success and -1 on failure, and keeps the
    // writer's status in failed so that the writer's own message can be reported.
    explicit WriterDevice(AtomicFileWriter &writer) : m_writer(writer) {}
    Status failed = success();

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        failed = m_writer.write(QByteArrayView(data, size));
        return failed ? size : -1;
    }

private:
    AtomicFileWriter &m_writer;
};

Status unsealInto(QIODevice &received, const QString &savePath, const QString &passphrase)
{
    // An empty passphrase is refused before anything is opened or written.
    if (passphrase.isEmpty())
        return failure(
            DownloadOutcome::Undecryptable,
            QStringLiteral("此文件在上传时已加密, 请在帐号设置中选择加密文件, 并在下载时输入口令"));
    // Written beside the target and renamed over it only once the whole
    // stream has proved genuine.
    AtomicFileWriter plain(savePath, AtomicFileWriter::Durability::Unsynced);
    if (Status opened = plain.open(); !opened)
        return failure(DownloadOutcome::WriteFailed, opened.error());
    WriterDevice device(plain);
    device.open(QIODevice::WriteOnly);
    if (Status opened = unseal(received, device, passphrase); !opened) {
        // A seal write failure becomes WriteFailed and uses the writer's message when the writer
        // failed. Every other unseal failure becomes Undecryptable. The target is not committed in
        // either case.
        const bool writeFailed = opened.takeError().code == int(SealOutcome::WriteFailed);
        return failure(writeFailed ? DownloadOutcome::WriteFailed : DownloadOutcome::Undecryptable,
                       writeFailed && !device.failed ? device.failed.error() : opened.error());
    }
    if (Status committed = plain.commit(); !committed)
        return failure(DownloadOutcome::WriteFailed, committed.error());
    return success();
}

} // namespace

using ChunkConsumer = std::function<Status(const QByteArray &piece)>;
using ChunkSource = std::function<Status(const ChunkConsumer &consume)>;

// Saves the bytes a source hands out at savePath, unsealed when sealed.
Status savePayload(const ChunkSource &readChunks, const QString &savePath, const QString &passphrase)
{
    // Whether a file is sealed shows in its first bytes: a plain one goes
    // straight to its place, a sealed one to a temporary file to be opened.
    static constexpr qsizetype Magic = 8;
    // The target writer is opened only once the first bytes show the file is plain, so a sealed
    // download never opens it here.
    AtomicFileWriter plain(savePath, AtomicFileWriter::Durability::Unsynced);
    QTemporaryFile sealed;
    QByteArray head;
    std::optional<bool> isSealedFile;
    auto route = [&](const QByteArray &piece) -> Status {
        // Called only after isSealedFile has been set by the first Magic bytes.
        if (*isSealedFile)
            return sealed.write(piece) == piece.size()
                       ? success()
                       : Status(failure(QStringLiteral("写入临时文件出错: %1").arg(sealed.errorString())));
        return plain.write(piece);
    };
    Status read = readChunks([&](const QByteArray &piece) -> Status {
        if (isSealedFile)
            return route(piece);
        head += piece;
        // Pieces are buffered until at least Magic bytes have arrived; shorter pieces are only
        // collected.
        if (head.size() < Magic)
            return success();
        isSealedFile = isSealed(head);
        ORVO_TRY_STATUS(*isSealedFile ? (sealed.open() ? success() : Status(failure(sealed.errorString())))
                                      : plain.open());
        // The buffered head, first piece included, goes on down the chosen route and head is
        // emptied.
        return route(std::exchange(head, {}));
    });
    // A stream shorter than Magic, including an empty one, is saved as a plain file, so an empty
    // attachment still yields an empty file.
    if (read && !isSealedFile) { // shorter than a sealed file can be
        isSealedFile = false;
        read = plain.open();
        if (read)
            read = route(head);
    }
    // Errors of the source are reported as WriteFailed too.
    if (!read)
        return failure(DownloadOutcome::WriteFailed, read.error());
    if (!*isSealedFile) {
        if (Status committed = plain.commit(); !committed)
            return failure(DownloadOutcome::WriteFailed, committed.error());
        return success();
    }
    // The temporary file is read again from its start. It is removed when sealed goes out of
    // scope.
    if (!sealed.seek(0))
        return failure(DownloadOutcome::WriteFailed, sealed.errorString());
    return unsealInto(sealed, savePath, passphrase);
}

Status saveReceivedFile(const mail::MailAttachment &attachment, const QString &savePath,
                        const QString &passphrase)
{
    return savePayload([&](const ChunkConsumer &consume) { return attachment.readChunks(consume); }, savePath,
                       passphrase);
}

void gatherParts(DiskListing &listing)
{
    // Example: entries [A, P1, B, P2], where P1 and P2 make one file W, become [A, W, B]. W sits
    // where P1 was and P2 leaves the list.
    const QList<DiskEntry> &entries = listing.index.entries();
    QList<FoundPart> found;
    for (int i = 0; i < entries.size(); ++i)
        if (!entries[i].partHeader.isEmpty())
            found.append(
                {parsePartHeader(entries[i].partHeader), entries[i].directory, entries[i].fileName, i});
    if (found.isEmpty())
        return;
    const PartGrouping grouping = groupParts(found);
    // Each whole file takes the place of its first part; its other parts and
    // the orphans leave the list.
    QHash<int, DiskEntry> wholeAt;
    QSet<int> grouped;
    for (const PartedFile &file : grouping.files) {
        DiskEntry whole = entries[file.parts.first()];
        whole.size = file.totalSize;
        // The part mails are recorded in the order groupParts gives in file.parts.
        for (const int reference : file.parts) {
            const DiskEntry &part = entries[reference];
            whole.partMails.append({part.uidl, part.messageNumber, part.size, part.partHeader});
            grouped.insert(reference);
        }
        wholeAt.insert(file.parts.first(), whole);
    }
    DiskIndex gathered;
    for (int i = 0; i < entries.size(); ++i) {
        if (wholeAt.contains(i))
            gathered.append(wholeAt.value(i));
        else if (entries[i].partHeader.isEmpty())
            gathered.append(entries[i]);
        else if (!grouped.contains(i))
            listing.orphanedParts.append(entries[i]);
    }
    listing.index = gathered;
    // A scan stopped part way has not seen every part: nothing is an orphan.
    if (listing.stopped)
        listing.orphanedParts.clear();
}

namespace {

constexpr qint64 CopyChunk = 256 * 1024;

Result<QByteArray> sha256Of(QFile &file)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashes from the start, whatever the file's position is.
    if (!file.seek(0) || !hash.addData(&file))
        return failure(SendOutcome::Unreadable, QStringLiteral("读取文件出错: %1").arg(file.errorString()));
    return hash.result().toHex();
}

Status copyPart(QFile &payload, const PartHeader &part, const QString &target)
{
    PartReader reader(payload, part);
    QFile out(target);
    // Truncate matters because every part reuses the same temporary path.
    if (!reader.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failure(SendOutcome::Unreadable, QStringLiteral("无法准备分卷: %1").arg(out.errorString()));
    while (!reader.atEnd()) {
        const QByteArray chunk = reader.read(CopyChunk);
        // An empty read before the end counts as a failure instead of looping forever.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return failure(SendOutcome::Unreadable,
                           QStringLiteral("无法准备分卷: %1").arg(out.errorString()));
    }
    return success();
}

} // namespace

Status sendPayload(const QString &path, const QString &name, qint64 partSize, const SendOneMail &sendOne)
{
    const qint64 size = path.isEmpty() ? 0 : QFileInfo(path).size();
    // Small files, a directory's mail (empty path), and a partSize of 0 or less all go out as a
    // single mail; MaxPayloadSize applies only to parted files.
    if (path.isEmpty() || partSize <= 0 || size <= partSize)
        return sendOne(path, {});
    if (size > MaxPayloadSize)
        return failure(SendOutcome::Unreadable, QStringLiteral("文件太大, 无法上传: %1").arg(name));
    QFile payload(path);
    if (!payload.open(QIODevice::ReadOnly))
        return failure(SendOutcome::Unreadable, QStringLiteral("无法读取文件: %1").arg(name));
    ORVO_TRY(sha256, sha256Of(payload));
    QTemporaryDir folder;
    if (!folder.isValid())
        return failure(SendOutcome::Unreadable, QStringLiteral("无法创建临时文件夹"));
    const QString partPath = folder.filePath(name);
    // Each call draws a new file id. The first failing part stops the loop, and the parts already
    // sent stay in the mailbox.
    for (const PartHeader &part : planParts(size, partSize, newFileId(), *sha256)) {
        ORVO_TRY_STATUS(copyPart(payload, part, partPath));
        ORVO_TRY_STATUS(sendOne(partPath, {QByteArray(PartHeaderName) + ": " + formatPartHeader(part)}));
    }
    return success();
}

Result<mail::MailInfo> checkedMail(mail::MailInfo mail, const DiskEntry &entry)
{
    // The checks run in order: disk subject, then directory and sender name, then an attachment.
    if (!isDiskSubject(mail.subject))
        return failure(DownloadOutcome::NotDiskMail, QString());
    // The attachment is saved under the name chosen for this entry only when
    // the mail is this entry's.
    if (directoryOfSubject(mail.subject) != entry.directory || mail.senderName != entry.fileName)
        return failure(DownloadOutcome::Refused, ChangedText);
    if (mail.attachments.isEmpty())
        return failure(DownloadOutcome::NoAttachment, QString());
    return mail;
}

QList<DiskEntry> mailsOf(const DiskEntry &entry)
{
    if (entry.partMails.isEmpty())
        return {entry};
    QList<DiskEntry> mails;
    for (const DiskPartMail &part : entry.partMails) {
        // Each part becomes a single-mail entry, so the part's own uidl, number and size are used
        // to find and check it.
        DiskEntry one = entry;
        one.uidl = part.uidl;
        one.messageNumber = part.messageNumber;
        one.size = part.size;
        one.partHeader = part.partHeader;
        one.partMails.clear();
        mails << one;
    }
    return mails;
}

qint64 totalMailSize(const DiskEntry &entry, qint64 listedSize)
{
    // listedSize counts only for an unparted entry; a parted one sums its parts' listed sizes.
    if (entry.partMails.isEmpty())
        return listedSize;
    qint64 total = 0;
    for (const DiskPartMail &part : entry.partMails)
        total += part.size;
    return total;
}

namespace {

Status joinParts(const DiskEntry &entry, QIODevice &joined, const FetchOneMail &fetchOne)
{
    PartJoiner joiner(joined);
    qint64 done = 0;
    for (const DiskPartMail &part : entry.partMails) {
        const std::optional<PartHeader> header = parsePartHeader(part.partHeader);
        // A header that does not parse stops the join before any more parts are fetched.
        if (!header)
            return failure(DownloadOutcome::PartsDamaged,
                           QStringLiteral("分卷邮件的标记无法识别, 未保存文件"));
        DiskEntry one = entry;
        one.uidl = part.uidl;
        one.messageNumber = part.messageNumber;
        one.size = part.size;
        one.partMails.clear();
        // Fetch errors pass through with their own DownloadOutcome; done is the listed size of the
        // earlier parts.
        ORVO_TRY(mail, fetchOne(one, done));
        done += part.size;
        Status joinedPart = joiner.beginPart(*header);
        if (joinedPart)
            joinedPart = mail->attachments.first().readChunks(
                [&](const QByteArray &piece) { return joiner.append(piece); });
        if (joinedPart)
            joinedPart = joiner.endPart();
        if (!joinedPart)
            return failure(DownloadOutcome::PartsDamaged, joinedPart.error());
    }
    if (Status whole = joiner.finish(); !whole)
        return failure(DownloadOutcome::PartsDamaged, whole.error());
    return success();
}

} // namespace

Status receiveFile(const DiskEntry &entry, const QString &savePath, const QString &passphrase,
                   const FetchOneMail &fetchOne)
{
    if (entry.partMails.isEmpty()) {
        // checkedMail guarantees an attachment, so first() has one to return.
        ORVO_TRY(mail, fetchOne(entry, 0));
        return saveReceivedFile(mail->attachments.first(), savePath, passphrase);
    }
    // The parts are joined in a temporary file; only a whole, checked file
    // reaches the chosen path.
    QTemporaryFile joined;
    if (!joined.open())
        return failure(DownloadOutcome::WriteFailed,
                       QStringLiteral("无法创建临时文件: %1").arg(joined.errorString()));
    ORVO_TRY_STATUS(joinParts(entry, joined, fetchOne));
    if (!joined.seek(0))
        return failure(DownloadOutcome::WriteFailed, joined.errorString());
    // The joined file is passed through savePayload in 256 KiB chunks, so a sealed file that was
    // sent in parts is detected and unsealed the same way.
    return savePayload(
        [&](const ChunkConsumer &consume) -> Status {
            while (!joined.atEnd()) {
                const QByteArray chunk = joined.read(CopyChunk);
                if (chunk.isEmpty())
                    return failure(joined.errorString());
                ORVO_TRY_STATUS(consume(chunk));
            }
            return success();
        },
        savePath, passphrase);
}

} // namespace orvo::netdisk
