#pragma once

// The mail test servers started by scripts/test-services.sh, as the disk
// tests use them: one test user's account and its Maildir.
#include "mail/mailaccount.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvo::test {

struct MailServices {
    QString user;
    mail::MailAccount account;
    QByteArray ca; // PEM
    QString maildir;
    int uid = -1;
    int imapPort = 0;

    // The account with the disk in a folder over IMAP (STARTTLS port).
    mail::MailAccount imapAccount(const QString &folder) const;

    // Empties the user's mailbox.
    void emptyMailbox() const;
    // Empties it and makes the server number its mails from 1 again (the
    // UIDLs of the mailboxes that use those numbers start over).
    void emptyAndRenumber() const;
    // Puts a mail straight into the Maildir, as another program's delivery would.
    void deliver(const QByteArray &mail) const;
    // The mail files of the mailbox.
    QStringList mailFiles() const;
    // Removes the mails holding the text, as another client would.
    int removeMailsContaining(const QByteArray &text) const;
};

// The services for a user, or nullopt with the reason in problem.
std::optional<MailServices> mailServices(const QString &user, QString &problem);

} // namespace orvo::test
