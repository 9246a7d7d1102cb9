#pragma once

#include "mail/imapsession.h"
#include "mail/mailinfo.h"
#include "netdisk/disksession.h"

#include <memory>

namespace orvo::netdisk {

// The disk in a folder of an IMAP mailbox: the same operations as over POP3,
// with the mails found by their UIDs in the folder of the last fetch. A scan
// is one search for the disk marker and one fetch of the header fields and
// sizes of all hits; files are stored with APPEND (no SMTP); deleting flags
// and expunges exactly the chosen mails by UID, never other clients' mails.
// A folder whose UIDVALIDITY changed since the fetch is refused: its UIDs
// name other mails now, and the list must be fetched again.
class ImapDisk {
public:
    static constexpr int WaitMs = 60000;

    FetchResult fetch(const mail::MailAccount &account, const mail::MailSecurity &security,
                      const std::atomic<bool> &stop,
                      const std::function<void(int done, int total)> &progress);
    SendResult send(const mail::MailAccount &account, const mail::MailSecurity &security,
                    const QString &directory, const LocalFile &file);
    DownloadResult download(const mail::MailAccount &account, const mail::MailSecurity &security,
                            const DiskEntry &entry, qint64 listedSize, const QString &savePath,
                            const std::atomic<bool> &cancel,
                            const std::function<void(qint64 received, qint64 total)> &progress);
    DeleteResult remove(const mail::MailAccount &account, const mail::MailSecurity &security,
                        const QList<DiskEntry> &entries,
                        const std::function<void(const DiskEntry &)> &deleted);

    // The header fields a scan reads of every hit.
    static const QByteArray ScanItems;

private:
    struct Opened {
        std::unique_ptr<mail::ImapSession> session;
        mail::ImapFolder folder;
    };
    // Logs in and opens the disk's folder (made when create and missing).
    Result<Opened> open(const mail::MailAccount &account, const mail::MailSecurity &security,
                        const std::atomic<bool> *cancel, bool create);
    // Stores one mail of an upload in the disk's folder; its error's code is a SendOutcome.
    static Status appendMail(mail::ImapSession &session, const mail::MailAccount &account,
                             const QString &directory, const QString &name, const QString &attachPath,
                             const QList<QByteArray> &extraHeaders);
    // One listed mail of a download, checked, received into a temporary file.
    Result<mail::MailInfo> fetchMail(mail::ImapSession &session, const DiskEntry &entry, qint64 listedSize,
                                     const std::atomic<bool> &cancel,
                                     const std::function<void(qint64)> &progress);
    // The folder is still the one listed (same account, same UIDVALIDITY).
    Status sameFolder(const mail::MailAccount &account) const;
    // The entry's UID still holds its mail (marker, directory and name).
    Status isListedMail(mail::ImapSession &session, const DiskEntry &entry);

    QString m_fetchedMailbox;
    qint64 m_uidValidity = 0;
};

} // namespace orvo::netdisk
