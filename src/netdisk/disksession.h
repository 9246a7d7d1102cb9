#pragma once

#include "core/result.h"
#include "mail/mailaccount.h"
#include "netdisk/diskindex.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace orvo::mail {
class Pop3Client;
class SmtpSender;
} // namespace orvo::mail

namespace orvo::netdisk {

class ImapDisk;

// What a structure fetch read.
struct DiskListing {
    DiskIndex index;
    int messageCount = 0;
    QList<qint64> sizes; // element i - 1 for message i
    bool stopped = false;
    // Part mails of files not all of whose parts are there (an upload broke
    // off): not listed as files, offered for deletion.
    QList<DiskEntry> orphanedParts;
};

// Lists each file sent in parts as one entry once all its parts are there;
// the other part mails become orphaned parts.
void gatherParts(DiskListing &listing);

// The codes of fetch's errors; the first (0) is success. Broken: the
// connection failed before every mail was read; the partial list is not a
// picture of the disk and is not kept.
enum class FetchOutcome { Done, LoginFailed, StatFailed, Broken };
using FetchResult = Result<DiskListing>;

// The codes of send's errors; the first (0) is success.
enum class SendOutcome { Sent, Unreadable, ConnectFailed, SendFailed };
// The name the mail was sent under (the file's, or the one of a directory's
// mail), or an error whose code is a SendOutcome.
using SendResult = Result<QString>;

// The codes of download's errors; the first (0) is success, so that
// result.code<DownloadOutcome>() names every outcome.
// NotYetListed: uploaded since the last fetch. Refused: not fetched, for the
// reason in the error. TransferFailed: the retrieval broke off (network, size
// bound). Changed: the mail fetched is not the one listed.
enum class DownloadOutcome {
    Saved,
    LoginFailed,
    Cancelled,
    Gone,
    NotYetListed,
    Refused,
    TransferFailed,
    NotDiskMail,
    NoAttachment,
    WriteFailed,
    Undecryptable, // sealed, and no passphrase or the wrong one, or changed on the way
    PartsDamaged   // a part of a file sent in parts is missing, changed or out of place
};
using DownloadResult = Status;

// The codes of remove's errors; the first (0) is success. NotCommitted: the
// server did not confirm the end of the session, so none of the deletions it
// accepted took effect.
enum class DeletionOutcome { Done, LoginFailed, Refused, Gone, NotYetListed, NotCommitted };

// A run refused part way still commits the deletions the server accepted
// before the refusal: the count is kept beside the error, not instead of it.
struct DeleteResult {
    Status status = success(); // its error's code is a DeletionOutcome
    int deleted = 0;           // deletions carried out
};

// A local file to upload: opened by its path's bytes (core/pathbytes.h; on
// POSIX systems a name need not be valid UTF-8), shown and sent under its
// name.
struct LocalFile {
    QByteArray path;
    QString name;
    bool isEmpty() const { return path.isEmpty(); }
};
// The file at a path as the toolkit gives it. A name that is not valid UTF-8
// reaches the program with replacement characters; it is found again among
// the folder's entries by its bytes and named as its GBK bytes read.
LocalFile localFileOf(const QString &path);
// The name of file name bytes: UTF-8 when valid, GBK otherwise.
QString nameOfBytes(const QByteArray &bytes);

// The disk's network work, blocking; run it on a worker thread. The mails
// are found by their unique ids in whatever session is open, so a changed
// numbering (mails deleted, arrived, a new session) never makes an operation
// touch a mail other than the one chosen; servers without unique ids (or
// whose ids repeat) fall back to the numbers of the fetch session, and only
// while it is open. Every operation on listed mails works only on the
// mailbox of the last complete fetch, and checks the mail's headers before
// it deletes or saves anything.
class DiskSession {
public:
    static constexpr int WaitMs = 60000;
    static constexpr int Tries = 3;

    // Accounts that receive over IMAP keep the disk in a folder there (ImapDisk).
    DiskSession(mail::Pop3Client &pop3, mail::SmtpSender &smtp);
    ~DiskSession();

    // Logs in, reads every message's headers and keeps the disk mails; stops
    // at the message it is reading when stop is set. progress(done, total) is
    // called on the mail client's thread for the first and the last message
    // and whenever the percentage done changes.
    FetchResult fetch(const mail::MailAccount &account, const std::atomic<bool> &stop,
                      const std::function<void(int done, int total)> &progress);

    // Uploads the file at path into directory; an empty path sends the
    // directory's mail. The file is read piece by piece during the send.
    SendResult send(const mail::MailAccount &account, const QString &directory, const QString &path);
    SendResult send(const mail::MailAccount &account, const QString &directory, const LocalFile &file);

    // Fetches the entry's mail in a new session and saves its first
    // attachment at savePath (written beside it, then renamed into place).
    // listedSize is the size the fetch listed: the retrieval stops beyond it
    // (plus what servers add in line ends) and beyond the free space of the
    // temporary folder. progress(received, total) while the mail arrives.
    DownloadResult download(const mail::MailAccount &account, const DiskEntry &entry, qint64 listedSize,
                            const QString &savePath, const std::atomic<bool> &cancel,
                            const std::function<void(qint64 received, qint64 total)> &progress);

    // Deletes the entries' mails in order and commits the deletions with
    // QUIT; deleted(entry) after each one the server accepted (they take
    // effect only when the result says Done or names a later failure).
    DeleteResult remove(const mail::MailAccount &account, const QList<DiskEntry> &entries,
                        const std::function<void(const DiskEntry &)> &deleted);

    // Whether listed mails are found by unique ids; without them the numbers
    // of the fetch session are valid only until that session ends.
    bool serverHasUids() const { return m_serverHasUids; }
    bool fetchSessionOpen() const { return m_fetchSessionOpen; }
    // The mailbox an account names: server, port, login and address (and the
    // folder, over IMAP).
    static QString mailboxKey(const mail::MailAccount &account);
    // Certificates trusted beyond the system's (a private CA); the account
    // still decides whether plain text is allowed.
    void setTrustedCertificates(const QByteArray &pem) { m_extraCa = pem; }

private:
    Status login(const mail::MailAccount &account, int waitMs);
    // The message number of the entry in the open session; an empty result
    // when its mail is gone.
    Result<int> locate(const DiskEntry &entry, const QStringList &uids);
    Result<QStringList> sessionUids();
    // Marks the entry's mail (or all its part mails) deleted in the open
    // session; the error's code is a DeletionOutcome.
    Status deleteMails(const DiskEntry &entry, const QStringList &uids);
    // Refuses work for a mailbox other than the one last fetched.
    Status sameMailbox(const mail::MailAccount &account) const;
    // Whether message number holds the entry's mail (disk marker, directory
    // and name, read with TOP) in the open session.
    Status isListedMail(int number, const DiskEntry &entry);
    mail::MailSecurity securityFor(const mail::MailAccount &account) const;

    mail::Pop3Client &m_pop3;
    mail::SmtpSender &m_smtp;
    std::unique_ptr<ImapDisk> m_imap;
    bool m_serverHasUids = true;
    bool m_fetchSessionOpen = false;
    QString m_fetchedMailbox; // mailboxKey of the last complete fetch
    QByteArray m_extraCa;
};

} // namespace orvo::netdisk
