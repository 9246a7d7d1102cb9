/*
 * Reads the mail test servers' settings from environment variables and changes a test user's
 * Maildir directly, the way another mail program would. mailServices checks that every required
 * variable is set and that the Maildir exists, and returns a ready MailServices or the reason it
 * could not. The members then work on that Maildir: deliver writes into tmp and renames into new,
 * emptyMailbox and mailFiles cover new and cur, and emptyAndRenumber also deletes the server's own
 * files. The account is a POP3 account; imapAccount derives the IMAP variant from it.
 */
#include "mailservices.h"

#include "core/atomicfile.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace orvo::test {

std::optional<MailServices> mailServices(const QString &user, QString &problem)
{
    // Each of these variables must be set and non-empty. The first one missing stops the check and
    // is the one named in the problem text.
    for (const char *name :
         {"ORVO_TEST_MAIL_HOST", "ORVO_TEST_POP3_PORT", "ORVO_TEST_SMTP_PORT", "ORVO_TEST_MAIL_PASSWORD",
          "ORVO_TEST_MAIL_DOMAIN", "ORVO_TEST_MAIL_ROOT", "ORVO_TEST_CA_CERT", "ORVO_TEST_IMAP_PORT"}) {
        if (qEnvironmentVariableIsEmpty(name)) {
            problem = QStringLiteral("%1 is not set: start scripts/test-services.sh and load its env")
                          .arg(QLatin1String(name));
            return std::nullopt;
        }
    }
    MailServices s;
    s.user = user;
    const QString host = qEnvironmentVariable("ORVO_TEST_MAIL_HOST");
    s.account.address = user + QLatin1Char('@') + qEnvironmentVariable("ORVO_TEST_MAIL_DOMAIN");
    s.account.login = user;
    s.account.password = qEnvironmentVariable("ORVO_TEST_MAIL_PASSWORD");
    s.account.smtpServer = host;
    s.account.smtpPort = qEnvironmentVariableIntValue("ORVO_TEST_SMTP_PORT");
    s.account.pop3Server = host;
    s.account.pop3Port = qEnvironmentVariableIntValue("ORVO_TEST_POP3_PORT");
    s.imapPort = qEnvironmentVariableIntValue("ORVO_TEST_IMAP_PORT");
    // If the CA file cannot be read, ca stays empty and the failure is not reported.
    s.ca = readWholeFile(qEnvironmentVariable("ORVO_TEST_CA_CERT")).valueOr({});
    // For example, a mail root of /srv/mail and user orvo5 give /srv/mail/orvo5/Maildir.
    s.maildir =
        qEnvironmentVariable("ORVO_TEST_MAIL_ROOT") + QLatin1Char('/') + user + QStringLiteral("/Maildir");
    // The uid variable is optional. If it is unset or not a number, uid stays -1 and deliver skips
    // the chown.
    bool haveUid = false;
    s.uid = qEnvironmentVariableIntValue("ORVO_TEST_MAIL_UID", &haveUid);
    if (!haveUid)
        s.uid = -1;
    if (!QDir(s.maildir).exists()) {
        problem = QStringLiteral("the Maildir %1 does not exist").arg(s.maildir);
        return std::nullopt;
    }
    return s;
}

// The IMAP port is stored in pop3Port, so the receive port of the copy is the IMAP port. The
// server, login and password are the same as for POP3.
mail::MailAccount MailServices::imapAccount(const QString &folder) const
{
    mail::MailAccount imap = account;
    imap.useImap = true;
    imap.pop3Port = imapPort;
    imap.imapFolder = folder;
    return imap;
}

void MailServices::emptyMailbox() const
{
    for (const char *sub : {"new", "cur"}) {
        QDir dir(maildir + QLatin1Char('/') + QLatin1String(sub));
        for (const QString &name : dir.entryList(QDir::Files))
            dir.remove(name);
    }
}

// The counter is static, so it is shared by every MailServices in the process. Together with the
// seconds and the pid, it keeps names unique within one second. For example, the third delivery
// has the suffix _00000003.
void MailServices::deliver(const QByteArray &mail) const
{
    static int counter = 0;
    // Dovecot numbers new mails in the order of their file names.
    const QString name = QStringLiteral("%1.T%2_%3.orvo-test")
                             .arg(QDateTime::currentSecsSinceEpoch())
                             .arg(::getpid())
                             .arg(++counter, 8, 10, QLatin1Char('0'));
    // The file is written in full under tmp and only then renamed into new, so the server never
    // lists a half-written mail.
    const QString temporary = maildir + QStringLiteral("/tmp/") + name;
    writeBytes(temporary, mail);
#ifndef _WIN32
    // The mail goes to the mailbox's user, as a delivery would. Windows has
    // no such owners: under Wine the server reads the file as it is.
    if (uid >= 0)
        (void)::chown(QFile::encodeName(temporary).constData(), uid_t(uid), gid_t(uid));
#endif
    QFile::rename(temporary, maildir + QStringLiteral("/new/") + name);
}

void MailServices::emptyAndRenumber() const
{
    // The mail files are removed first. Deleting the server's files that match the pattern is
    // what, per the header, restarts its numbering at 1.
    emptyMailbox();
    QDir dir(maildir);
    for (const QString &name : dir.entryList({QStringLiteral("dovecot*")}, QDir::Files))
        dir.remove(name);
}

QStringList MailServices::mailFiles() const
{
    QStringList files;
    // The order is cur, then new, each sorted by name. The result holds full paths.
    for (const char *sub : {"cur", "new"}) {
        QDir dir(maildir + QLatin1Char('/') + QLatin1String(sub));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    return files;
}

int MailServices::removeMailsContaining(const QByteArray &text) const
{
    int removed = 0;
    // Each file is read whole. A mail counts only if it holds the text and its removal succeeded.
    for (const QString &file : mailFiles())
        if (readBytes(file).contains(text) && QFile::remove(file))
            ++removed;
    return removed;
}

} // namespace orvo::test
