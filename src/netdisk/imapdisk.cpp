/*
 * Keeps the network disk in one folder of an IMAP mailbox. fetch searches the folder for undeleted
 * mails whose subject carries the disk marker, reads their header fields and sizes, and records
 * the mailbox key and UIDVALIDITY. download and remove refuse to act until such a fetch has
 * succeeded for the same account and the folder's UIDVALIDITY is unchanged. Before touching a
 * mail, they re-read the headers of each listed UID. send composes each mail into a temporary file
 * and stores it with APPEND. Each operation opens its own session with open and logs out once it
 * succeeds.
 */
#include "netdisk/imapdisk.h"

#include "core/clock.h"
#include "mail/mailinfo.h"
#include "mail/mimecompose.h"
#include "netdisk/diskshared.h"

#include <QFile>
#include <QTemporaryFile>

namespace orvo::netdisk {

namespace {

// Reported when the folder's UIDVALIDITY differs from the one recorded by the last fetch.
const QString RebuiltText =
    QStringLiteral("邮箱文件夹已被重建, 列出的文件已不对应其中的邮件, 请先点击[刷新]");
// Size of each piece read from the composed temporary file and handed to APPEND.
constexpr qint64 FileChunk = 256 * 1024;

// The item of a FETCH response whose name starts with prefix ("BODY[").
const mail::ImapValue *fetchItem(const mail::ImapResponse &r, QByteArrayView prefix)
{
    // Only the first value of the response is read. Its items alternate name and value, so i steps
    // by two and stops before an unpaired last name. Names are matched against the upper-cased
    // prefix, so "BODY[HEADER.FIELDS ...]" is found by "BODY[".
    const QList<mail::ImapValue> &items = r.values[0].items;
    for (qsizetype i = 0; i + 1 < items.size(); i += 2)
        if (items[i].kind == mail::ImapValue::Kind::Atom &&
            QByteArrayView(items[i].text).startsWith(prefix.toByteArray().toUpper()))
            return &items[i + 1];
    return nullptr;
}

qint64 fetchNumber(const mail::ImapResponse &r, QByteArrayView key)
{
    const mail::ImapValue *value = r.values[0].valueOf(key);
    // -1 marks a missing item. Callers skip such a UID and clamp such a size to zero.
    return value ? value->number() : -1;
}

bool sameFile(const mail::MailInfo &headers, const DiskEntry &entry)
{
    // The file name travels as the mail's sender name, and the directory travels in the subject
    // after the disk marker.
    return isDiskSubject(headers.subject) && directoryOfSubject(headers.subject) == entry.directory &&
           headers.senderName == entry.fileName;
}

// Streams a file to the server in pieces.
Status writeFile(QFile &file, const mail::MailConnection::Sink &sink)
{
    // Rewinds first: composing left the position at the end of the file.
    if (!file.seek(0))
        return failure(file.errorString());
    while (!file.atEnd()) {
        const QByteArray piece = file.read(FileChunk);
        // An empty read before atEnd is an error, and returning here keeps the loop from spinning.
        if (piece.isEmpty())
            return failure(QStringLiteral("读取临时文件出错: %1").arg(file.errorString()));
        ORVO_TRY_STATUS(sink(piece));
    }
    return success();
}

} // namespace

const QByteArray ImapDisk::ScanItems =
    "UID RFC822.SIZE BODY.PEEK[HEADER.FIELDS (SUBJECT FROM DATE X-ORVO-PART)]";

Result<ImapDisk::Opened> ImapDisk::open(const mail::MailAccount &account, const mail::MailSecurity &security,
                                        const std::atomic<bool> *cancel, bool create)
{
    // The account's receiving server and port are used for IMAP.
    Opened opened{std::make_unique<mail::ImapSession>(security, cancel, WaitMs), {}};
    ORVO_TRY_STATUS(opened.session->connect(account.pop3Server, account.pop3Port));
    ORVO_TRY_STATUS(opened.session->login(account.login, account.password));
    // fetch and send pass create as true; download and remove pass false, so a missing folder
    // fails them.
    ORVO_TRY(folder, opened.session->select(account.diskFolder(), create));
    opened.folder = *folder;
    return opened;
}

Status ImapDisk::sameFolder(const mail::MailAccount &account) const
{
    // Stays empty until a fetch succeeds, so nothing is downloaded or removed before a list
    // exists.
    if (m_fetchedMailbox.isEmpty())
        return failure(NoListText);
    if (m_fetchedMailbox != DiskSession::mailboxKey(account))
        return failure(OtherMailboxText);
    return success();
}

Status ImapDisk::isListedMail(mail::ImapSession &session, const DiskEntry &entry)
{
    const qint64 uid = entry.uidl.toLongLong();
    std::optional<Result<mail::MailInfo>> headers;
    // Fetches the header fields of this UID alone. headers stays unset when the server returns
    // nothing for it, which means the mail is gone.
    ORVO_TRY_STATUS(session.uidFetch({uid}, ScanItems, [&](const mail::ImapResponse &r) {
        const mail::ImapValue *block = fetchItem(r, "BODY[");
        if (fetchNumber(r, "UID") == uid && block)
            headers = mail::parseMailHeaders(block->text);
        return success();
    }));
    if (!headers)
        return failure(GoneText);
    // Unparsable headers, or a different subject or sender, mean the UID now holds another mail.
    if (!*headers || !sameFile(**headers, entry))
        return failure(ChangedText);
    return success();
}

FetchResult ImapDisk::fetch(const mail::MailAccount &account, const mail::MailSecurity &security,
                            const std::atomic<bool> &stop, const std::function<void(int, int)> &progress)
{
    Result<Opened> opened = open(account, security, &stop, true);
    if (!opened)
        return failure(FetchOutcome::LoginFailed, opened.error());
    // Cleared before scanning, so a failed fetch leaves downloads and deletions refused until a
    // later fetch succeeds.
    m_fetchedMailbox.clear();
    mail::ImapSession &session = *opened->session;
    // Mails another client marked deleted are on their way out.
    const Result<QList<qint64>> hits =
        session.uidSearch("UNDELETED SUBJECT " + *mail::imapQuoted(DiskMarker.toUtf8()));
    if (!hits)
        return failure(FetchOutcome::StatFailed, hits.error());
    DiskListing result;
    ProgressThrottle throttle(int(hits->size()), progress);
    int read = 0;
    // Each response advances the progress, even one that is then skipped as no disk mail.
    const Status scanned = session.uidFetch(*hits, ScanItems, [&](const mail::ImapResponse &r) -> Status {
        throttle.report(++read);
        const mail::ImapValue *block = fetchItem(r, "BODY[");
        const qint64 uid = fetchNumber(r, "UID");
        if (!block || uid <= 0)
            return success();
        const Result<mail::MailInfo> headers = mail::parseMailHeaders(block->text);
        if (!headers || !isDiskSubject(headers->subject))
            return success();
        DiskEntry entry;
        entry.fileName = headers->senderName;
        entry.directory = directoryOfSubject(headers->subject);
        entry.size = std::max<qint64>(fetchNumber(r, "RFC822.SIZE"), 0);
        // The 1-based position among accepted mails: the third mail accepted gets 3.
        entry.messageNumber = int(result.index.entries().size()) + 1;
        entry.date = headers->date;
        entry.uidl = QString::number(uid);
        entry.partHeader = headers->partHeader;
        result.index.append(entry);
        result.sizes << entry.size;
        return success();
    });
    result.messageCount = int(result.index.entries().size());
    // A scan ended by stop keeps and returns what was read, marked stopped. Any other scan error
    // discards the listing.
    if (!scanned && stop.load()) {
        result.stopped = true;
    } else if (!scanned) {
        throttle.finish();
        return failure(FetchOutcome::Broken, scanned.error());
    }
    gatherParts(result);
    session.logout();
    // Recorded only here, at the end of a fetch that did not fail; sameFolder and the UIDVALIDITY
    // checks compare against these.
    m_uidValidity = opened->folder.uidValidity;
    m_fetchedMailbox = DiskSession::mailboxKey(account);
    return result;
}

Status ImapDisk::appendMail(mail::ImapSession &session, const mail::MailAccount &account,
                            const QString &directory, const QString &name, const QString &attachPath,
                            const QList<QByteArray> &extraHeaders)
{
    // APPEND names the size first: the mail is composed into a temporary
    // file, read piece by piece on both sides.
    QTemporaryFile composed;
    if (!composed.open())
        return failure(SendOutcome::Unreadable,
                       QStringLiteral("无法创建临时文件: %1").arg(composed.errorString()));
    mail::OutgoingMail mail{DiskMarker + directory,
                            DiskMailBody,
                            name,
                            account.address,
                            {account.address},
                            QString(),
                            account.address,
                            attachPath.isEmpty() ? QStringList() : QStringList{attachPath},
                            Clock::now(),
                            mail::newMessageId(account.address)};
    mail.extraHeaders = extraHeaders;
    const Status written = mail::composeMail(mail, [&](const QByteArray &piece) -> Status {
        if (composed.write(piece) != piece.size())
            return failure(QStringLiteral("写入临时文件出错: %1").arg(composed.errorString()));
        return success();
    });
    if (!written)
        return failure(SendOutcome::Unreadable, written.error());
    // The size is taken only after the whole mail has been written, because APPEND sends it before
    // the content. writeFile then streams the same file.
    const Result<qint64> stored =
        session.append(account.diskFolder(), composed.size(),
                       [&](const mail::MailConnection::Sink &sink) { return writeFile(composed, sink); });
    if (!stored)
        return failure(SendOutcome::SendFailed, stored.error());
    return success();
}

SendResult ImapDisk::send(const mail::MailAccount &account, const mail::MailSecurity &security,
                          const QString &directory, const LocalFile &file)
{
    // An empty LocalFile is sent under NoFileName.
    const QString name = file.isEmpty() ? NoFileName : file.name;
    OutgoingFile outgoing;
    if (Status ready = prepareOutgoing(file, account, outgoing); !ready)
        return ready.takeError();
    // The session's cancel flag is never set, so an upload cannot be cancelled through it.
    const std::atomic<bool> never{false};
    Result<Opened> opened = open(account, security, &never, true);
    if (!opened)
        return failure(SendOutcome::ConnectFailed, opened.error());
    // sendPayload calls back once for each mail of the upload, and every mail is appended over the
    // same session.
    const Status sent =
        sendPayload(outgoing.path, name, account.diskPartSize,
                    [&](const QString &attach, const QList<QByteArray> &extraHeaders) {
                        return appendMail(*opened->session, account, directory, name, attach, extraHeaders);
                    });
    if (!sent)
        return sent.takeError();
    opened->session->logout();
    return name;
}

DownloadResult ImapDisk::download(const mail::MailAccount &account, const mail::MailSecurity &security,
                                  const DiskEntry &entry, qint64 listedSize, const QString &savePath,
                                  const std::atomic<bool> &cancel,
                                  const std::function<void(qint64, qint64)> &progress)
{
    auto refuse = [](DownloadOutcome outcome, const QString &error) -> DownloadResult {
        return failure(outcome, error);
    };
    // Entries added since the fetch, or without a UID, have no mail known by UID yet.
    if (entry.sinceFetch || entry.uidl.isEmpty())
        return refuse(DownloadOutcome::NotYetListed, NotYetListedText);
    if (Status same = sameFolder(account); !same)
        return refuse(DownloadOutcome::Refused, same.error());
    // Checked before connecting, so an unacceptable size is refused without any network traffic.
    if (const Result<qint64> bound = retrievalBound(listedSize); !bound)
        return refuse(DownloadOutcome::Refused, bound.error());
    Result<Opened> opened = open(account, security, &cancel, false);
    if (!opened)
        return refuse(cancel.load() ? DownloadOutcome::Cancelled : DownloadOutcome::LoginFailed,
                      opened.error());
    if (opened->folder.uidValidity != m_uidValidity)
        return refuse(DownloadOutcome::Gone, RebuiltText);
    mail::ImapSession &session = *opened->session;
    const qint64 total = totalMailSize(entry, listedSize);
    const Status received =
        receiveFile(entry, savePath, account.diskPassphrase, [&](const DiskEntry &one, qint64 doneBefore) {
            // A file held in one mail uses the listed size; a file split over several mails uses
            // each part's own size.
            const qint64 oneSize = entry.partMails.isEmpty() ? listedSize : one.size;
            return fetchMail(session, one, oneSize, cancel, [&](qint64 received) {
                // Progress spans the whole file: the bytes of earlier parts plus those of this
                // part, out of total.
                if (progress)
                    progress(doneBefore + received, total);
            });
        });
    session.logout();
    return received;
}

Result<mail::MailInfo> ImapDisk::fetchMail(mail::ImapSession &session, const DiskEntry &entry,
                                           qint64 listedSize, const std::atomic<bool> &cancel,
                                           const std::function<void(qint64)> &progress)
{
    if (Status listed = isListedMail(session, entry); !listed)
        return failure(listed.error() == GoneText ? DownloadOutcome::Gone : DownloadOutcome::Refused,
                       listed.error());
    const Result<qint64> bound = retrievalBound(listedSize);
    if (!bound)
        return failure(DownloadOutcome::Refused, bound.error());
    QTemporaryFile raw;
    // The file must outlive raw, because parseMailFile reads it by path after close. Only a failed
    // fetch removes it here.
    raw.setAutoRemove(false);
    if (!raw.open())
        return failure(DownloadOutcome::WriteFailed, raw.errorString());
    const QString rawPath = raw.fileName();
    qint64 received = 0;
    const Status fetched =
        session.uidFetchMail(entry.uidl.toLongLong(), *bound, [&](const QByteArray &piece) {
            if (raw.write(piece) != piece.size())
                return Status(failure(QStringLiteral("写入临时文件出错: %1").arg(raw.errorString())));
            received += piece.size();
            if (progress)
                progress(received);
            return success();
        });
    raw.close();
    if (!fetched) {
        QFile::remove(rawPath);
        // A fetch that failed because of cancel reports Cancelled with no error text.
        if (cancel.load())
            return failure(DownloadOutcome::Cancelled, QString());
        return failure(DownloadOutcome::TransferFailed, fetched.error());
    }
    Result<mail::MailInfo> mail = mail::parseMailFile(rawPath, true);
    if (!mail)
        return failure(DownloadOutcome::TransferFailed, mail.error());
    return checkedMail(std::move(*mail), entry);
}

DeleteResult ImapDisk::remove(const mail::MailAccount &account, const mail::MailSecurity &security,
                              const QList<DiskEntry> &entries,
                              const std::function<void(const DiskEntry &)> &deleted)
{
    DeleteResult result;
    // Each failure returns a copy of result with only its status set; deleted stays at its initial
    // value.
    auto fail = [&](DeletionOutcome why, const QString &error) {
        result.status = failure(why, error);
        return result;
    };
    if (Status same = sameFolder(account); !same)
        return fail(DeletionOutcome::Refused, same.error());
    const std::atomic<bool> never{false};
    Result<Opened> opened = open(account, security, &never, false);
    if (!opened)
        return fail(DeletionOutcome::LoginFailed, opened.error());
    if (opened->folder.uidValidity != m_uidValidity)
        return fail(DeletionOutcome::Gone, RebuiltText);
    mail::ImapSession &session = *opened->session;
    // Every mail is checked before any is touched; then all go in one
    // expunge of exactly their UIDs.
    QList<qint64> uids;
    for (const DiskEntry &entry : entries) {
        if (entry.sinceFetch || entry.uidl.isEmpty())
            return fail(DeletionOutcome::NotYetListed, NotYetListedText);
        // Every mail of a split file is checked and removed, not only the entry's own UID.
        for (const DiskEntry &one : mailsOf(entry)) {
            if (Status listed = isListedMail(session, one); !listed)
                return fail(listed.error() == GoneText ? DeletionOutcome::Gone : DeletionOutcome::Refused,
                            listed.error());
            uids << one.uidl.toLongLong();
        }
    }
    // Nothing has been removed before this point, so any earlier refusal leaves the folder as it
    // was.
    if (Status removed = session.uidRemove(uids); !removed)
        return fail(DeletionOutcome::NotCommitted, removed.error());
    session.logout();
    // The callback runs once for each entry, and only after the removal succeeded.
    for (const DiskEntry &entry : entries)
        if (deleted)
            deleted(entry);
    // Counts entries, not mails: a file split over three mails counts once.
    result.deleted = int(entries.size());
    return result;
}

} // namespace orvo::netdisk
