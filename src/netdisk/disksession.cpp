#include "netdisk/disksession.h"

#include "mail/pop3client.h"
#include "mail/smtpsender.h"

#include <QFileInfo>

namespace orvo::netdisk {

namespace {

const QString GoneText = QStringLiteral("邮件已不在邮箱中");

// Passes scan progress on when the percentage moves, and always for the first
// and the last message: a progress bar shows nothing finer, and the callback
// runs on the mail thread between replies.
class ProgressThrottle {
public:
    ProgressThrottle(int total, const std::function<void(int, int)> &progress)
        : m_total(total), m_progress(progress)
    {
    }

    void report(int done)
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

    // Reports the end of a run that broke off before the last message.
    void finish()
    {
        if (m_progress && m_done < m_total)
            m_progress(m_total, m_total);
    }

private:
    int m_total;
    const std::function<void(int, int)> &m_progress;
    int m_percent = -1;
    int m_done = 0;
};

} // namespace

mail::MailSecurity DiskSession::securityFor(const mail::MailAccount &account) const
{
    mail::MailSecurity security = account.security();
    security.extraCaCertificates = m_extraCa;
    return security;
}

Status DiskSession::login(const mail::MailAccount &account, int waitMs)
{
    m_pop3.setSecurity(securityFor(account));
    m_fetchSessionOpen = false;
    return m_pop3.connect(account.pop3Server, account.pop3Port, account.login, account.password, waitMs,
                          Tries);
}

Result<QStringList> DiskSession::sessionUids()
{
    Result<int> count = m_pop3.stat();
    if (!count)
        return Error{count.error()};
    return m_pop3.uidl(*count);
}

FetchResult DiskSession::fetch(const mail::MailAccount &account, const std::atomic<bool> &stop,
                               const std::function<void(int, int)> &progress)
{
    FetchResult result;
    if (Status in = login(account, WaitMs); !in) {
        result.outcome = FetchResult::LoginFailed;
        result.error = in.error();
        return result;
    }
    Result<int> count = m_pop3.stat();
    if (!count) {
        result.outcome = FetchResult::StatFailed;
        result.error = count.error();
        return result;
    }
    result.messageCount = *count;
    result.sizes = m_pop3.listSizes(*count).valueOr(QList<qint64>(*count, 0));
    Result<QStringList> uids = m_pop3.uidl(*count);
    m_serverHasUids = uids.ok();
    m_fetchSessionOpen = true;
    // The whole run of TOP commands goes to the mail thread in one call, and
    // only the header block of each reply is read: the scan costs little more
    // than the transfer itself.
    ProgressThrottle throttle(*count, progress);
    m_pop3.topEach(1, *count, 3, [&](int number, const Result<QByteArray> &reply) {
        const Result<mail::MailInfo> headers =
            reply ? mail::parseMailHeaders(*reply) : Result<mail::MailInfo>(Error{reply.error()});
        if (headers && isDiskSubject(headers->subject)) {
            DiskEntry entry;
            entry.fileName = headers->senderName;
            entry.directory = directoryOfSubject(headers->subject);
            entry.size = result.sizes.value(number - 1);
            entry.messageNumber = number;
            entry.date = headers->date;
            entry.uidl = uids ? uids->value(number - 1) : QString();
            result.index.append(entry);
        }
        throttle.report(number);
        if (stop.load()) {
            result.stopped = true;
            return false;
        }
        return true;
    });
    // A broken connection ends the run early; the bar still reaches its end.
    if (!result.stopped)
        throttle.finish();
    return result;
}

SendResult DiskSession::send(const mail::MailAccount &account, const QString &directory, const QString &path)
{
    SendResult result;
    result.name = path.isEmpty() ? NoFileName : nameOfPath(path);
    m_smtp.clearAttachments();
    if (!path.isEmpty()) {
        if (Status attached = m_smtp.addAttachmentFile(path); !attached) {
            result.outcome = SendResult::Unreadable;
            result.error = attached.error();
            return result;
        }
    }
    m_smtp.setSecurity(securityFor(account));
    if (Status in =
            m_smtp.connect(account.smtpServer, account.smtpPort, account.login, account.password, WaitMs);
        !in) {
        result.outcome = SendResult::ConnectFailed;
        result.error = in.error();
        return result;
    }
    const QString sender = result.name + QStringLiteral("<") + account.address + QStringLiteral(">");
    Status sent = m_smtp.send(DiskMarker + directory, DiskMailBody, account.address, sender, account.address);
    // The file must not ride along on a later mail of the process.
    m_smtp.clearAttachments();
    if (!sent) {
        result.outcome = SendResult::SendFailed;
        result.error = sent.error();
    }
    return result;
}

Result<int> DiskSession::locate(const DiskEntry &entry, const QStringList &uids)
{
    if (!m_serverHasUids)
        return entry.messageNumber;
    if (entry.uidl.isEmpty())
        return 0; // uploaded since the last fetch: not known in any session yet
    return int(uids.indexOf(entry.uidl) + 1);
}

DownloadResult DiskSession::download(const mail::MailAccount &account, const DiskEntry &entry,
                                     qint64 listedSize, const QString &savePath,
                                     const std::atomic<bool> &cancel,
                                     const std::function<void(qint64, qint64)> &progress)
{
    DownloadResult result;
    // Without unique ids only the fetch session's numbers mean anything.
    const bool keepSession = !m_serverHasUids && m_fetchSessionOpen && m_pop3.isConnected();
    if (!keepSession) {
        if (Status in = login(account, WaitMs); !in) {
            result.outcome = DownloadResult::LoginFailed;
            result.error = in.error();
            return result;
        }
    }
    if (!m_serverHasUids && !keepSession) {
        result.outcome = DownloadResult::Gone;
        return result;
    }
    const Result<QStringList> uids = m_serverHasUids ? sessionUids() : Result<QStringList>(QStringList());
    const int number = uids ? locate(entry, *uids).valueOr(0) : 0;
    if (number <= 0) {
        result.outcome = DownloadResult::Gone;
        result.error = uids ? GoneText : uids.error();
        return result;
    }
    qint64 total = listedSize;
    if (Result<QList<qint64>> sizes = m_pop3.listSizes(number); sizes && !sizes->isEmpty())
        total = sizes->value(number - 1, listedSize);
    qint64 received = 0;
    m_pop3.setProgressCallback([&](int kind, int, qint64 bytes) {
        if (kind != mail::Pop3Client::ProgressMessageData)
            return;
        received += bytes;
        if (progress)
            progress(received, total);
        if (cancel.load())
            m_pop3.quit();
    });
    Result<mail::MailInfo> mail = m_pop3.retr(number);
    m_pop3.setProgressCallback({});
    if (cancel.load()) {
        result.outcome = DownloadResult::Cancelled;
        return result;
    }
    if (!mail || !isDiskSubject(mail->subject)) {
        result.outcome = DownloadResult::NotDiskMail;
        result.error = mail ? QString() : mail.error();
        return result;
    }
    if (mail->attachments.isEmpty()) {
        result.outcome = DownloadResult::NoAttachment;
        return result;
    }
    if (Status saved = mail->attachments.first().saveTo(savePath); !saved) {
        result.outcome = DownloadResult::WriteFailed;
        result.error = saved.error();
    }
    return result;
}

DeleteResult DiskSession::remove(const mail::MailAccount &account, const QList<DiskEntry> &entries,
                                 const std::function<void(const DiskEntry &)> &deleted)
{
    DeleteResult result;
    const bool keepSession = !m_serverHasUids && m_fetchSessionOpen && m_pop3.isConnected();
    if (!keepSession) {
        if (Status in = login(account, WaitMs); !in) {
            result.outcome = DeleteResult::LoginFailed;
            result.error = in.error();
            return result;
        }
    }
    Result<QStringList> uids = m_serverHasUids ? sessionUids() : Result<QStringList>(QStringList());
    if (!uids) {
        result.outcome = DeleteResult::Refused;
        result.error = uids.error();
        return result;
    }
    for (const DiskEntry &entry : entries) {
        const int number = (m_serverHasUids || keepSession) ? locate(entry, *uids).valueOr(0) : 0;
        if (number <= 0) {
            result.outcome = DeleteResult::Gone;
            result.error = GoneText;
            break;
        }
        if (Status gone = m_pop3.dele(number); !gone) {
            result.outcome = DeleteResult::Refused;
            result.error = gone.error();
            break;
        }
        ++result.deleted;
        if (deleted)
            deleted(entry);
    }
    // The server removes marked mails only when the session ends with QUIT;
    // ending it now keeps the deletions when the program is closed later.
    // Without unique ids the fetch session's numbers are still needed.
    if (m_serverHasUids)
        m_pop3.quit();
    return result;
}

} // namespace orvo::netdisk
