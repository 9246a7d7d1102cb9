/*
 * Runs the POP3 and SMTP side of the mail disk and hands every call for an IMAP account to the
 * owned ImapDisk. fetch lists the disk mails with STAT, LIST, UIDL and a header-only TOP scan,
 * then records which mailbox was listed. download and remove refuse to act unless that record
 * matches the account. They find each listed mail by its UIDL when the server gave unique ids, or
 * else by its message number, which only holds while the fetch session's connection stays open.
 * Three members carry this between calls: m_fetchedMailbox, m_serverHasUids and
 * m_fetchSessionOpen, so a fetch must come before any download or removal. send builds the sender
 * line and lets sendPayload drive one SMTP mail per part.
 */
#include "netdisk/disksession.h"

#include "mail/pop3client.h"
#include "mail/smtpsender.h"

#include "core/gbk.h"
#include "core/pathbytes.h"
#include "mail/mimecompose.h"
#include "netdisk/diskshared.h"
#include "netdisk/imapdisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <optional>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <unistd.h>
#endif

namespace orvo::netdisk {

// Returns the bytes read as UTF-8, and falls back to gbk::decode of the whole byte string as soon
// as the UTF-8 decoder reports any invalid sequence.
QString nameOfBytes(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? gbk::decode(bytes) : text;
}

// Pairs the path's raw bytes with its display name. An empty path gives an empty LocalFile. A path
// that exists as given, or that has no name part, is taken as it stands.
LocalFile localFileOf(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QByteArray bytes = pathBytes(path);
    const QString name = nameOfPath(path);
    if (QFileInfo::exists(path) || name.isEmpty())
        return {bytes, name};
#ifdef Q_OS_WIN
    // Windows keeps names as UTF-16: each reads back from its own name, and
    // there is no folder of raw bytes to search.
    return {bytes, name};
#else
    // A name that is not valid UTF-8 came through with replacement
    // characters; the one entry of the folder whose name reads the same is
    // it. Several such entries are not told apart: none is taken.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    // The default stays the path as given, so a folder that cannot be opened changes nothing.
    LocalFile found{bytes, name};
    int matches = 0;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray raw(entry->d_name);
            // The pre-increment keeps counting after the first hit. Only the first match is
            // stored, and a second match is still counted so the test below can reject the
            // ambiguity.
            if (QFile::decodeName(raw) == name && ++matches == 1)
                found = {folder + '/' + raw, nameOfBytes(raw)};
        }
        ::closedir(dir);
    }
    // With zero matches or with two or more, the caller gets the unresolved path back.
    return matches == 1 ? found : LocalFile{bytes, name};
#endif
}

// Holds references to the POP3 and SMTP clients, which must outlive the session, and owns its own
// ImapDisk.
DiskSession::DiskSession(mail::Pop3Client &pop3, mail::SmtpSender &smtp)
    : m_pop3(pop3), m_smtp(smtp), m_imap(std::make_unique<ImapDisk>())
{
}

DiskSession::~DiskSession() = default;

// Server and address are trimmed and lowercased, but the login is not. For example " Mail.Host ",
// 110, "Bob", "B@X" gives "mail.host:110:Bob:b@x", and a login of "bob" would name a different
// mailbox. IMAP accounts append ":imap:" and the disk folder, so each folder is its own mailbox.
QString DiskSession::mailboxKey(const mail::MailAccount &account)
{
    const QString key = account.pop3Server.trimmed().toLower() + QLatin1Char(':') +
                        QString::number(account.pop3Port) + QLatin1Char(':') + account.login +
                        QLatin1Char(':') + account.address.trimmed().toLower();
    return account.useImap ? key + QStringLiteral(":imap:") + account.diskFolder() : key;
}

// The account's own settings plus the session's extra CA certificates, used for POP3, SMTP and
// IMAP alike.
mail::MailSecurity DiskSession::securityFor(const mail::MailAccount &account) const
{
    mail::MailSecurity security = account.security();
    security.extraCaCertificates = m_extraCa;
    return security;
}

Status DiskSession::login(const mail::MailAccount &account, int waitMs)
{
    m_pop3.setSecurity(securityFor(account));
    // A new connection gives new message numbers, so the fetch session's numbers no longer apply.
    m_fetchSessionOpen = false;
    return m_pop3.connect(account.pop3Server, account.pop3Port, account.login, account.password, waitMs,
                          Tries);
}

// Asks for the current count first so UIDL covers exactly the mails this connection sees.
Result<QStringList> DiskSession::sessionUids()
{
    ORVO_TRY(count, m_pop3.stat());
    return m_pop3.uidl(*count);
}

// Fails when no fetch has completed, including after a failed fetch, which clears the key. Also
// fails when the last listing was of another account or folder.
Status DiskSession::sameMailbox(const mail::MailAccount &account) const
{
    if (m_fetchedMailbox.isEmpty())
        return failure(NoListText);
    if (m_fetchedMailbox != mailboxKey(account))
        return failure(OtherMailboxText);
    return success();
}

FetchResult DiskSession::fetch(const mail::MailAccount &account, const std::atomic<bool> &stop,
                               const std::function<void(int, int)> &progress)
{
    // The IMAP listing always counts as having ids. Its key is set only if the listing succeeded.
    if (account.useImap) {
        m_fetchedMailbox.clear();
        FetchResult listed = m_imap->fetch(account, securityFor(account), stop, progress);
        m_serverHasUids = true;
        m_fetchSessionOpen = false;
        if (listed)
            m_fetchedMailbox = mailboxKey(account);
        return listed;
    }
    // A failed login returns before the clear below, so an earlier listing's key stays in place.
    if (Status in = login(account, WaitMs); !in)
        return failure(FetchOutcome::LoginFailed, in.error());
    // What this fetch finds replaces what an earlier one listed; until it
    // completes no listed mail may be touched.
    m_fetchedMailbox.clear();
    auto broken = [](const QString &error) -> FetchResult { return failure(FetchOutcome::Broken, error); };
    Result<int> count = m_pop3.stat();
    if (!count)
        return failure(FetchOutcome::StatFailed, count.error());
    DiskListing result;
    result.messageCount = *count;
    Result<QList<qint64>> sizes = m_pop3.listSizes(*count);
    if (!sizes)
        return broken(sizes.error());
    result.sizes = *sizes;
    Result<QStringList> uids = m_pop3.uidl(*count);
    // A UIDL error while the connection survives means the server has no ids. The scan goes on and
    // unique becomes false through uids.ok().
    if (!uids && !m_pop3.isConnected())
        return broken(uids.error());
    // Ids that repeat name no single mail: such a server is treated as one
    // without ids.
    bool unique = uids.ok();
    // For example ids "a", "b", "a" give unique false, and every entry is then stored with an
    // empty uidl and found by number.
    if (unique) {
        QSet<QString> seen;
        for (const QString &id : *uids) {
            if (id.isEmpty() || seen.contains(id)) {
                unique = false;
                break;
            }
            seen.insert(id);
        }
    }
    // The whole run of TOP commands goes to the mail thread in one call, and
    // only the header block of each reply is read: the scan costs little more
    // than the transfer itself.
    ProgressThrottle throttle(*count, progress);
    int read = 0;
    // Scans mails 1..count. The callback returns false to stop the run early, and read keeps the
    // last number answered so a short reply can be spotted.
    const Status scanned = m_pop3.topEach(1, *count, 3, [&](int number, const Result<QByteArray> &reply) {
        read = number;
        const Result<mail::MailInfo> headers =
            reply ? mail::parseMailHeaders(*reply) : Result<mail::MailInfo>(reply.takeError());
        if (headers && isDiskSubject(headers->subject)) {
            DiskEntry entry;
            entry.fileName = headers->senderName;
            entry.directory = directoryOfSubject(headers->subject);
            // QList::value yields 0 when LIST returned fewer sizes than mails.
            entry.size = result.sizes.value(number - 1);
            entry.messageNumber = number;
            entry.date = headers->date;
            entry.uidl = unique ? uids->value(number - 1) : QString();
            entry.partHeader = headers->partHeader;
            result.index.append(entry);
        }
        throttle.report(number);
        if (stop.load()) {
            result.stopped = true;
            return false;
        }
        return true;
    });
    // A scan that failed, or that ended early without a stop request, discards the listing. A scan
    // that was stopped still returns its partial index and is recorded as this mailbox's listing.
    if (!scanned.ok() || (!result.stopped && read < *count)) {
        throttle.finish();
        return broken(scanned.ok() ? QStringLiteral("服务器没有回复全部邮件") : scanned.error());
    }
    gatherParts(result);
    m_serverHasUids = unique;
    // The numbers in this listing belong to the connection that is still open, which download and
    // remove rely on when ids are missing.
    m_fetchSessionOpen = true;
    m_fetchedMailbox = mailboxKey(account);
    return result;
}

SendResult DiskSession::send(const mail::MailAccount &account, const QString &directory, const QString &path)
{
    // Resolves the path to its bytes and display name first, so that a name which was not valid
    // UTF-8 can still be opened.
    return send(account, directory, localFileOf(path));
}

SendResult DiskSession::send(const mail::MailAccount &account, const QString &directory,
                             const LocalFile &file)
{
    if (account.useImap)
        return m_imap->send(account, securityFor(account), directory, file);
    // A file with no name is sent under NoFileName, and that is also the name returned on success.
    const QString name = file.isEmpty() ? NoFileName : file.name;
    // Clearing first keeps an attachment left from an earlier send off this mail, even if
    // preparation fails.
    m_smtp.clearAttachments();
    OutgoingFile outgoing;
    if (Status ready = prepareOutgoing(file, account, outgoing); !ready)
        return ready.takeError();
    m_smtp.setSecurity(securityFor(account));
    if (Status in =
            m_smtp.connect(account.smtpServer, account.smtpPort, account.login, account.password, WaitMs);
        !in)
        return failure(SendOutcome::ConnectFailed, in.error());
    // The file's name is only ever the display name: the address after the
    // last "<" is the account's, whatever brackets the name holds.
    const QString sender = name + QStringLiteral(" <") + account.address + QStringLiteral(">");
    // sendPayload calls back once per mail. attach may be empty, in which case the mail goes out
    // with no attachment. Every mail is addressed from and to the account's own address, with the
    // directory in its subject after DiskMarker.
    const Status sent =
        sendPayload(outgoing.path, name, account.diskPartSize,
                    [&](const QString &attach, const QList<QByteArray> &extraHeaders) -> Status {
                        m_smtp.clearAttachments();
                        if (!attach.isEmpty()) {
                            if (Status added = m_smtp.addAttachmentFile(attach); !added)
                                return failure(SendOutcome::Unreadable, added.error());
                        }
                        m_smtp.setExtraHeaders(extraHeaders);
                        Status one = m_smtp.send(DiskMarker + directory, DiskMailBody, account.address,
                                                 sender, account.address);
                        // The file must not ride along on a later mail of the process.
                        m_smtp.clearAttachments();
                        if (!one)
                            return failure(SendOutcome::SendFailed, one.error());
                        return success();
                    });
    if (!sent)
        return sent.takeError();
    return name;
}

// Refuses entries added since the fetch, and entries with no id on a server that has ids. Without
// ids the listed number is trusted as is. With ids, uids ["x","y","z"] and uidl "y" give 2, while
// "y" appearing twice is refused because no single mail is meant.
Result<int> DiskSession::locate(const DiskEntry &entry, const QStringList &uids)
{
    if (entry.sinceFetch || (m_serverHasUids && entry.uidl.isEmpty()))
        return Error{NotYetListedText};
    if (!m_serverHasUids)
        return entry.messageNumber;
    const qsizetype found = uids.indexOf(entry.uidl);
    if (found < 0)
        return Error{GoneText};
    if (uids.indexOf(entry.uidl, found + 1) >= 0)
        return Error{QStringLiteral("服务器给多封邮件同一个标识(UIDL) %1, 无法确定是哪一封").arg(entry.uidl)};
    return int(found + 1);
}

Status DiskSession::isListedMail(int number, const DiskEntry &entry)
{
    // One TOP and no more in flight, read as the scan read it.
    Result<mail::MailInfo> headers = Error{QString()};
    // Asks for one header block with no body lines. The callback returns false after the first
    // reply, so no further TOP follows.
    const Status asked = m_pop3.topEach(number, number, 0, [&](int, const Result<QByteArray> &reply) {
        headers = reply ? mail::parseMailHeaders(*reply) : Result<mail::MailInfo>(reply.takeError());
        return false;
    });
    if (!asked)
        return asked;
    ORVO_TRY_STATUS(headers);
    // The mail must still carry a disk subject with the same directory and the same sender name as
    // the listed entry. A different mail under the same number is refused.
    if (!isDiskSubject(headers->subject) || directoryOfSubject(headers->subject) != entry.directory ||
        headers->senderName != entry.fileName)
        return failure(ChangedText);
    return success();
}

// Checks run in this order: listed at all, same mailbox, a size the temporary folder can hold,
// then a usable session. No mail is fetched until all of them pass.
DownloadResult DiskSession::download(const mail::MailAccount &account, const DiskEntry &entry,
                                     qint64 listedSize, const QString &savePath,
                                     const std::atomic<bool> &cancel,
                                     const std::function<void(qint64, qint64)> &progress)
{
    if (account.useImap)
        return m_imap->download(account, securityFor(account), entry, listedSize, savePath, cancel, progress);
    auto refuse = [](DownloadOutcome outcome, const QString &error) -> DownloadResult {
        return failure(outcome, error);
    };
    if (entry.sinceFetch || (m_serverHasUids && entry.uidl.isEmpty()))
        return refuse(DownloadOutcome::NotYetListed, NotYetListedText);
    if (Status same = sameMailbox(account); !same)
        return refuse(DownloadOutcome::Refused, same.error());
    // The temporary folder must hold the whole file before anything is fetched.
    if (const Result<qint64> bound = retrievalBound(listedSize); !bound)
        return refuse(DownloadOutcome::Refused, bound.error());
    // Without unique ids only the fetch session's numbers mean anything.
    const bool keepSession = !m_serverHasUids && m_fetchSessionOpen && m_pop3.isConnected();
    if (!m_serverHasUids && !keepSession)
        return refuse(DownloadOutcome::Gone, StaleText);
    if (!keepSession) {
        if (Status in = login(account, WaitMs); !in)
            return refuse(DownloadOutcome::LoginFailed, in.error());
    }
    const Result<QStringList> uids = m_serverHasUids ? sessionUids() : Result<QStringList>(QStringList());
    if (!uids)
        return refuse(DownloadOutcome::TransferFailed, uids.error());
    const qint64 total = totalMailSize(entry, listedSize);
    return receiveFile(entry, savePath, account.diskPassphrase,
                       [&](const DiskEntry &one, qint64 doneBefore) -> Result<mail::MailInfo> {
                           const Result<int> number = locate(one, *uids);
                           if (!number)
                               return failure(number.error() == GoneText ? DownloadOutcome::Gone
                                                                         : DownloadOutcome::Refused,
                                              number.error());
                           // A single-mail file is bounded by the size the caller listed, and each
                           // part mail by its own listed size.
                           const qint64 oneSize = entry.partMails.isEmpty() ? listedSize : one.size;
                           const Result<qint64> oneBound = retrievalBound(oneSize);
                           if (!oneBound)
                               return failure(DownloadOutcome::Refused, oneBound.error());
                           qint64 received = doneBefore;
                           // Only message data bytes count. They add to the bytes of earlier
                           // parts, so progress runs over the whole file. A cancel calls quit,
                           // which cuts the current RETR short.
                           m_pop3.setProgressCallback([&](int kind, int, qint64 bytes) {
                               if (kind != mail::Pop3Client::ProgressMessageData)
                                   return;
                               received += bytes;
                               if (progress)
                                   progress(received, total);
                               if (cancel.load())
                                   m_pop3.quit();
                           });
                           Result<mail::MailInfo> mail = m_pop3.retr(*number, *oneBound);
                           // The callback captures the local received counter by reference, so it
                           // is removed before this frame ends.
                           m_pop3.setProgressCallback({});
                           // Cancellation is checked before the transfer result, so a retrieval
                           // broken by quit is reported as Cancelled and not as a transfer
                           // failure.
                           if (cancel.load())
                               return failure(DownloadOutcome::Cancelled, QString());
                           if (!mail)
                               return failure(DownloadOutcome::TransferFailed, mail.error());
                           return checkedMail(std::move(*mail), one);
                       });
}

Status DiskSession::deleteMails(const DiskEntry &entry, const QStringList &uids)
{
    // Each mail of the entry is located, checked and marked in turn. The first failure returns at
    // once, and mails already marked stay marked.
    for (const DiskEntry &one : mailsOf(entry)) {
        const Result<int> number = locate(one, uids);
        if (!number) {
            // The outcome is chosen by comparing the error text with the shared texts that locate
            // returns.
            const DeletionOutcome why = number.error() == GoneText           ? DeletionOutcome::Gone
                                        : number.error() == NotYetListedText ? DeletionOutcome::NotYetListed
                                                                             : DeletionOutcome::Refused;
            return failure(why, number.error());
        }
        // The number must still hold the listed mail: an id or a number is
        // only as good as the server that gave it.
        if (Status listed = isListedMail(*number, one); !listed)
            return failure(DeletionOutcome::Refused, listed.error());
        if (Status gone = m_pop3.dele(*number); !gone)
            return failure(DeletionOutcome::Refused, gone.error());
    }
    return success();
}

// Uses the same mailbox and session rules as download. It needs the ids or numbers of one
// connection for the whole batch, because DELE marks only stick through that connection's commit.
DeleteResult DiskSession::remove(const mail::MailAccount &account, const QList<DiskEntry> &entries,
                                 const std::function<void(const DiskEntry &)> &deleted)
{
    if (account.useImap)
        return m_imap->remove(account, securityFor(account), entries, deleted);
    DeleteResult result;
    if (Status same = sameMailbox(account); !same) {
        result.status = failure(DeletionOutcome::Refused, same.error());
        return result;
    }
    const bool keepSession = !m_serverHasUids && m_fetchSessionOpen && m_pop3.isConnected();
    if (!m_serverHasUids && !keepSession) {
        result.status = failure(DeletionOutcome::Gone, StaleText);
        return result;
    }
    if (!keepSession) {
        if (Status in = login(account, WaitMs); !in) {
            result.status = failure(DeletionOutcome::LoginFailed, in.error());
            return result;
        }
    }
    Result<QStringList> uids = m_serverHasUids ? sessionUids() : Result<QStringList>(QStringList());
    if (!uids) {
        result.status = failure(DeletionOutcome::Refused, uids.error());
        return result;
    }
    QList<DiskEntry> accepted;
    // Stops at the first entry that cannot be deleted. Only entries whose mails were all marked
    // are passed to deleted and counted.
    for (const DiskEntry &entry : entries) {
        if (Status gone = deleteMails(entry, *uids); !gone) {
            result.status = gone;
            break;
        }
        accepted << entry;
        if (deleted)
            deleted(entry);
    }
    // The server removes marked mails only when the session ends with QUIT;
    // ending it now keeps the deletions whatever happens to the connection
    // later (a cancelled download drops it). Without unique ids this ends the
    // numbers of the fetch session too: the list must be fetched again.
    m_fetchSessionOpen = false;
    // With nothing accepted and unique ids, the connection is ended. Without ids the fetch session
    // stays usable only if its connection is still open.
    if (accepted.isEmpty()) {
        if (m_serverHasUids)
            m_pop3.quit();
        else
            m_fetchSessionOpen = m_pop3.isConnected();
        return result;
    }
    // When the commit fails, the status is NotCommitted and result.deleted stays 0, although
    // deleted was already called for each accepted entry.
    if (Status committed = m_pop3.commit(); !committed) {
        result.status = failure(DeletionOutcome::NotCommitted, committed.error());
        return result;
    }
    result.deleted = int(accepted.size());
    return result;
}

} // namespace orvo::netdisk
