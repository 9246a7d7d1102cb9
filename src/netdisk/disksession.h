#pragma once

#include "core/result.h"
#include "mail/mailaccount.h"
#include "netdisk/diskindex.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

namespace orvo::mail {
class Pop3Client;
class SmtpSender;
} // namespace orvo::mail

namespace orvo::netdisk {

// What a structure fetch read.
struct FetchResult {
    enum Outcome { LoginFailed, StatFailed, Done };
    Outcome outcome = Done;
    QString error;
    DiskIndex index;
    int messageCount = 0;
    QList<qint64> sizes; // element i - 1 for message i
    bool stopped = false;
};

struct SendResult {
    enum Outcome { Unreadable, ConnectFailed, SendFailed, Sent };
    Outcome outcome = Sent;
    QString error;
    QString name;
};

struct DownloadResult {
    enum Outcome { LoginFailed, Cancelled, Gone, NotDiskMail, NoAttachment, WriteFailed, Saved };
    Outcome outcome = Saved;
    QString error;
};

struct DeleteResult {
    enum Outcome { LoginFailed, Refused, Gone, Done };
    Outcome outcome = Done;
    QString error;
    int deleted = 0;
};

// The disk's network work, blocking; run it on a worker thread. The mails
// are found by their unique ids in whatever session is open, so a changed
// numbering (mails deleted, arrived, a new session) never makes an operation
// touch a mail other than the one chosen; servers without unique ids fall
// back to the numbers of the fetch session, and only while it is open.
class DiskSession {
public:
    static constexpr int WaitMs = 60000;
    static constexpr int Tries = 3;

    DiskSession(mail::Pop3Client &pop3, mail::SmtpSender &smtp) : m_pop3(pop3), m_smtp(smtp) {}

    // Logs in, reads every message's headers and keeps the disk mails; stops
    // at the message it is reading when stop is set. progress(done, total) is
    // called on the mail client's thread for the first and the last message
    // and whenever the percentage done changes.
    FetchResult fetch(const mail::MailAccount &account, const std::atomic<bool> &stop,
                      const std::function<void(int done, int total)> &progress);

    // Uploads the file at path into directory; an empty path sends the
    // directory's mail. The file is read piece by piece during the send.
    SendResult send(const mail::MailAccount &account, const QString &directory, const QString &path);

    // Fetches the entry's mail in a new session and saves its first
    // attachment at savePath (written beside it, then renamed into place).
    // progress(received, total) while the mail arrives.
    DownloadResult download(const mail::MailAccount &account, const DiskEntry &entry, qint64 listedSize,
                            const QString &savePath, const std::atomic<bool> &cancel,
                            const std::function<void(qint64 received, qint64 total)> &progress);

    // Deletes the entries' mails in order and commits the deletions;
    // deleted(entry) after each one the server accepted.
    DeleteResult remove(const mail::MailAccount &account, const QList<DiskEntry> &entries,
                        const std::function<void(const DiskEntry &)> &deleted);

    bool serverHasUids() const { return m_serverHasUids; }
    // Certificates trusted beyond the system's (a private CA); the account
    // still decides whether plain text is allowed.
    void setTrustedCertificates(const QByteArray &pem) { m_extraCa = pem; }

private:
    Status login(const mail::MailAccount &account, int waitMs);
    // The message number of the entry in the open session; an empty result
    // when its mail is gone.
    Result<int> locate(const DiskEntry &entry, const QStringList &uids);
    Result<QStringList> sessionUids();
    mail::MailSecurity securityFor(const mail::MailAccount &account) const;

    mail::Pop3Client &m_pop3;
    mail::SmtpSender &m_smtp;
    bool m_serverHasUids = true;
    bool m_fetchSessionOpen = false;
    QByteArray m_extraCa;
};

} // namespace orvo::netdisk
