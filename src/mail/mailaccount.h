#pragma once

#include "mail/mailsecurity.h"

#include <QString>

namespace orvo::mail {

// The mailbox account every network operation of the process uses: filled at
// log-in (network disk or mail sender), kept after the windows close. The
// password lives only here, in memory.
struct MailAccount {
    QString address;    // "邮箱"
    QString login;      // "登陆帐号"
    QString password;   // typed at log-in
    QString smtpServer; // "发送服务器"
    int smtpPort = 0;   // "发送端口" as a number
    QString pop3Server; // "接收服务器"
    int pop3Port = 0;   // "接收端口" as a number
    // The user allowed this account's password and mails to travel without
    // TLS to a host outside loopback.
    bool allowPlainText = false;
    // The receiving server speaks IMAP ("接收服务器" and "接收端口" name it),
    // and the disk keeps its mails in imapFolder there, stored with APPEND.
    // Chosen per account outside the table, as the plain-text permission.
    bool useImap = false;
    QString imapFolder; // empty: DefaultImapFolder
    static inline const QString DefaultImapFolder = QStringLiteral("Orvo");
    // The disk's files are sealed with this passphrase before they leave the
    // machine (empty: sent as they are); kept in memory only, like the password.
    QString diskPassphrase;
    bool encryptDisk = false;
    // Files larger than this go as numbered part mails; 0 sends every file whole.
    qint64 diskPartSize = 0;
    QString diskFolder() const
    {
        return imapFolder.trimmed().isEmpty() ? DefaultImapFolder : imapFolder.trimmed();
    }

    // How the clients must protect connections for this account.
    MailSecurity security() const;
};

// The account of the process. Safe from any thread: readers get a copy, so a
// new log-in never changes an account a running job already holds.
MailAccount currentMailAccount();
void setCurrentMailAccount(const MailAccount &account);

// A port typed as text: the number it begins with, 0 when none or out of range.
int portFromText(const QString &text);

} // namespace orvo::mail
