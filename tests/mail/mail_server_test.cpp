// Against the real test servers started by scripts/test-services.sh: Dovecot
// for POP3 and aiosmtpd for SMTP, delivering into the same Maildir.
#include "core/atomicfile.h"
#include "core/gbk.h"
#include "mail/mimecompose.h"
#include "mail/pop3client.h"
#include "mail/smtpsender.h"
#include "support/testenv.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace orvo;
using namespace orvo::mail;

namespace {

// This suite's own mailbox; other suites use other users of the list.
const QString SuiteUser = QStringLiteral("orvo1");
// The timeout in milliseconds given to every POP3 and SMTP connect below.
constexpr int TimeoutMs = 15000;

// Connection settings for the test servers. uid is -1 when no mailbox owner was given, and
// security carries the test CA certificates.
struct Services {
    QString host;
    int pop3 = 0, pop3s = 0, smtp = 0, smtps = 0;
    QString password, domain, mailRoot;
    int uid = -1;
    MailSecurity security;

    QString address() const { return SuiteUser + QLatin1Char('@') + domain; }
    QString maildir() const { return mailRoot + QLatin1Char('/') + SuiteUser + QStringLiteral("/Maildir"); }
};

// Returns nothing and fills problem when a required variable is empty, the CA file gives no bytes,
// or the suite's Maildir is missing. ORVO_TEST_MAIL_UID alone is optional.
std::optional<Services> servicesFromEnvironment(QString &problem)
{
    const char *names[] = {"ORVO_TEST_MAIL_HOST",   "ORVO_TEST_POP3_PORT",  "ORVO_TEST_POP3S_PORT",
                           "ORVO_TEST_SMTP_PORT",   "ORVO_TEST_SMTPS_PORT", "ORVO_TEST_MAIL_PASSWORD",
                           "ORVO_TEST_MAIL_DOMAIN", "ORVO_TEST_MAIL_ROOT",  "ORVO_TEST_CA_CERT"};
    for (const char *name : names) {
        if (qEnvironmentVariableIsEmpty(name)) {
            problem =
                QStringLiteral("%1 is not set: the mail test services are not running. Start them with "
                               "'scripts/test-services.sh start DIR' and load 'set -a; . DIR/env; set +a' "
                               "before ctest (./test does this).")
                    .arg(QLatin1String(name));
            return std::nullopt;
        }
    }
    Services s;
    s.host = qEnvironmentVariable("ORVO_TEST_MAIL_HOST");
    s.pop3 = qEnvironmentVariableIntValue("ORVO_TEST_POP3_PORT");
    s.pop3s = qEnvironmentVariableIntValue("ORVO_TEST_POP3S_PORT");
    s.smtp = qEnvironmentVariableIntValue("ORVO_TEST_SMTP_PORT");
    s.smtps = qEnvironmentVariableIntValue("ORVO_TEST_SMTPS_PORT");
    s.password = qEnvironmentVariable("ORVO_TEST_MAIL_PASSWORD");
    s.domain = qEnvironmentVariable("ORVO_TEST_MAIL_DOMAIN");
    s.mailRoot = qEnvironmentVariable("ORVO_TEST_MAIL_ROOT");
    bool haveUid = false;
    // haveUid stays false when the variable is unset or not a number, and then uid is reset to -1
    // so deliver skips chown.
    s.uid = qEnvironmentVariableIntValue("ORVO_TEST_MAIL_UID", &haveUid);
    if (!haveUid)
        s.uid = -1;
    // valueOr({}) turns a read failure into empty bytes, so one isEmpty check covers both a
    // missing file and an empty one.
    s.security.extraCaCertificates = readWholeFile(qEnvironmentVariable("ORVO_TEST_CA_CERT")).valueOr({});
    if (s.security.extraCaCertificates.isEmpty()) {
        problem = QStringLiteral("ORVO_TEST_CA_CERT names no readable certificate");
        return std::nullopt;
    }
    if (!QDir(s.maildir()).exists()) {
        problem =
            QStringLiteral("the Maildir %1 does not exist; restart the mail test services").arg(s.maildir());
        return std::nullopt;
    }
    return s;
}

} // namespace

// SetUp fails the test when the servers are not configured, and empties the mailbox so each test
// starts from zero messages.
class MailServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString problem;
        std::optional<Services> found = servicesFromEnvironment(problem);
        ASSERT_TRUE(found.has_value()) << problem.toStdString();
        s = *found;
        emptyMailbox();
    }

    void emptyMailbox()
    {
        // Only new and cur are cleared: a finished delivery sits in one of them, while tmp holds
        // only files being written.
        for (const char *sub : {"new", "cur"}) {
            QDir dir(s.maildir() + QLatin1Char('/') + QLatin1String(sub));
            for (const QString &name : dir.entryList(QDir::Files))
                dir.remove(name);
        }
    }

    // Puts a mail straight into the Maildir, as a delivery would.
    void deliver(const QByteArray &mail)
    {
        // The counter is static, so names stay unique across tests in one process. It is
        // zero-padded to 8 digits so name order follows delivery order: 00000009 sorts before
        // 00000010.
        static int counter = 0;
        // Dovecot numbers new mails in the order of their file names.
        const QString name = QStringLiteral("%1.T%2_%3.orvo-test")
                                 .arg(QDateTime::currentSecsSinceEpoch())
                                 .arg(::getpid())
                                 .arg(++counter, 8, 10, QLatin1Char('0'));
        // The mail is written under tmp and then renamed into new, so the server never lists a
        // half-written file.
        const QString temporary = s.maildir() + QStringLiteral("/tmp/") + name;
        test::writeBytes(temporary, mail);
#ifndef _WIN32
        // The mail goes to the mailbox's user, as a delivery would. Windows has
        // no such owners: under Wine the server reads the file as it is.
        if (s.uid >= 0)
            (void)::chown(QFile::encodeName(temporary).constData(), uid_t(s.uid), gid_t(s.uid));
#endif
        ASSERT_TRUE(QFile::rename(temporary, s.maildir() + QStringLiteral("/new/") + name));
    }

    Status connectPop3(Pop3Client &client, bool implicitTls = false)
    {
        // A copy is changed, so the implicit-TLS choice of one call does not stick in s.security
        // for the next.
        MailSecurity security = s.security;
        security.implicitTls = implicitTls;
        client.setSecurity(security);
        // Implicit TLS goes to the POP3S port, and anything else to the plain port.
        return client.connect(s.host, implicitTls ? s.pop3s : s.pop3, SuiteUser, s.password, TimeoutMs, 1);
    }

    Status connectSmtp(SmtpSender &sender, bool implicitTls = false)
    {
        MailSecurity security = s.security;
        security.implicitTls = implicitTls;
        sender.setSecurity(security);
        return sender.connect(s.host, implicitTls ? s.smtps : s.smtp, SuiteUser, s.password, TimeoutMs);
    }

    // The file's name becomes the attachment name in the sent mail, so tests pick names to check
    // on reading back.
    QString addFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        test::writeBytes(path, bytes);
        return path;
    }

    // Counts messages over a fresh connection and gives -1 when STAT fails. It deletes nothing, so
    // how its session ends changes no count.
    int messageCount()
    {
        Pop3Client client;
        EXPECT_TRUE(connectPop3(client).ok()) << client.errorText().toStdString();
        return client.stat().valueOr(-1);
    }

    Services s;
    QTemporaryDir m_files;
};

TEST_F(MailServerTest, SentMailsReadBackWithTopAndRetr)
{
    // Every line starts with a dot, alternately one and two, so dot-stuffing must be added on
    // sending and removed on RETR without touching the data.
    QByteArray dotted;
    for (int i = 0; i < 3000; ++i)
        dotted += (i % 2 ? "." : "..") + QByteArray::number(i) + "\r\n";
    // The attachments are empty, one byte, the dotted lines, and 1 MiB of random bytes, each
    // paired with the file name at the same index.
    const QList<QByteArray> contents = {QByteArray(), QByteArray("x"), dotted, test::randomBytes(1 << 20, 5)};
    const QStringList names = {QStringLiteral("空.txt"), QStringLiteral("one"), QStringLiteral("点 (1).txt"),
                               QStringLiteral("镕基数据.bin")};
    const QString subject = QStringLiteral("#:::$-Card-Farnwick-Plumo-Soft:::#我的图片");
    const QString directory = QStringLiteral("#:::$-Card-Farnwick-Plumo-Soft:::#新目录 镕");

    // The same round trip runs once upgraded by STARTTLS and STLS, and once over implicit TLS,
    // each time from an empty mailbox.
    for (bool implicitTls : {false, true}) {
        SCOPED_TRACE(implicitTls ? "implicit TLS" : "STARTTLS / STLS");
        emptyMailbox();
        SmtpSender sender;
        ASSERT_TRUE(connectSmtp(sender, implicitTls).ok()) << sender.errorText().toStdString();
        for (qsizetype i = 0; i < contents.size(); ++i) {
            // Attachments persist on the sender between sends, so they are cleared first and each
            // mail carries exactly one.
            sender.clearAttachments();
            ASSERT_TRUE(sender.addAttachmentFile(addFile(names[i], contents[i])).ok());
            Status sent =
                sender.send(subject, QStringLiteral("此邮件为 Plumo riRe 所调用!"), s.address(),
                            names[i] + QStringLiteral(" <") + s.address() + QLatin1Char('>'), s.address());
            ASSERT_TRUE(sent.ok()) << sent.error().toStdString();
        }
        sender.clearAttachments();
        // The fifth mail has no attachment, a directory subject and a sender name of only ".".
        ASSERT_TRUE(sender
                        .send(directory, QStringLiteral("此邮件为 Plumo riRe 所调用!"), s.address(),
                              QStringLiteral(".<") + s.address() + QLatin1Char('>'), s.address())
                        .ok())
            << sender.errorText().toStdString();
        sender.quit();

        Pop3Client client;
        ASSERT_TRUE(connectPop3(client, implicitTls).ok()) << client.errorText().toStdString();
        const int count = client.stat().valueOr(-1);
        // Four attachment mails plus the directory mail.
        ASSERT_EQ(count, 5);
        const QList<qint64> sizes = client.listSizes(count).valueOr({});
        ASSERT_EQ(sizes.size(), 5);
        // Base64 grows data by 4/3, so the message holding the 1 MiB file must exceed 1398101
        // bytes.
        EXPECT_GT(sizes[3], (1 << 20) * 4 / 3) << "the size of the whole message";
        for (int number = 1; number <= 4; ++number) {
            // TOP with 3 lines returns the headers, so subject, sender and date come from the
            // header scan alone.
            Result<MailInfo> top = client.top(number, 3);
            ASSERT_TRUE(top.ok()) << top.error().toStdString();
            EXPECT_EQ(top->subject, subject);
            EXPECT_EQ(top->senderName, names[number - 1]);
            EXPECT_EQ(top->senderAddress, s.address());
            // The date is the send time, so it must lie within ten minutes of now.
            EXPECT_LT(qAbs(top->date.secsTo(QDateTime::currentDateTime())), 600);
        }
        Result<MailInfo> directoryMail = client.top(5, 3);
        ASSERT_TRUE(directoryMail.ok());
        EXPECT_EQ(directoryMail->subject, directory);
        EXPECT_EQ(directoryMail->senderName, QStringLiteral("."));
        // The callback outlives each retr below: what it counts must too.
        qint64 received = 0;
        client.setProgressCallback([&](int kind, int, qint64 bytes) {
            if (kind == Pop3Client::ProgressMessageData)
                received += bytes;
        });
        for (int number = 1; number <= 4; ++number) {
            received = 0;
            Result<MailInfo> whole = client.retr(number);
            ASSERT_TRUE(whole.ok()) << whole.error().toStdString();
            // The message-data progress must add up to exactly the size LIST reported for that
            // message.
            EXPECT_EQ(received, sizes[number - 1]);
            EXPECT_EQ(whole->body, QStringLiteral("此邮件为 Plumo riRe 所调用!"));
            ASSERT_EQ(whole->attachmentCount(), 1);
            EXPECT_EQ(whole->attachments[0].fileName(), names[number - 1]);
            EXPECT_TRUE(whole->attachments[0].bytes().value() == contents[number - 1])
                << "message " << number;
        }
        // The directory mail has no attachment to read back.
        EXPECT_EQ(client.retr(5).valueOr({}).attachmentCount(), 0);
        client.setProgressCallback({});
    }
}

TEST_F(MailServerTest, DeletionsAreCommittedByQuitAndRolledBackWhenTheConnectionDrops)
{
    // Each mail has a 100000-byte body, so the retr below is still transferring when its first
    // progress call arrives.
    for (int i = 1; i <= 4; ++i)
        deliver("Subject: mail " + QByteArray::number(i) + "\r\nFrom: a@b\r\n\r\n" + QByteArray(100000, 'z') +
                "\r\n");
    {
        Pop3Client dropped;
        ASSERT_TRUE(connectPop3(dropped).ok());
        ASSERT_EQ(dropped.stat().valueOr(0), 4);
        ASSERT_TRUE(dropped.dele(1).ok());
    } // destroyed without QUIT
    EXPECT_EQ(messageCount(), 4) << "a dropped connection rolls the deletion back";

    Pop3Client client;
    ASSERT_TRUE(connectPop3(client).ok());
    ASSERT_TRUE(client.dele(1).ok());
    // The server refuses a second DELE of a message already marked in this session.
    EXPECT_FALSE(client.dele(1).ok()) << "a message is deleted once per session";
    int pieces = 0;
    // The first progress call quits in the middle of the transfer, which cancels the retr, so it
    // fails and the client ends up disconnected.
    client.setProgressCallback([&](int, int, qint64) {
        if (++pieces == 1)
            client.quit();
    });
    EXPECT_FALSE(client.retr(2).ok());
    EXPECT_FALSE(client.isConnected());
    client.setProgressCallback({});
    EXPECT_EQ(messageCount(), 4) << "a cancelled retr drops the connection, undoing the deletion";

    ASSERT_TRUE(connectPop3(client).ok());
    ASSERT_TRUE(client.dele(1).ok());
    // Connecting again on a connected client first sends QUIT, committing the deletion, so the new
    // session sees 3 messages.
    ASSERT_TRUE(connectPop3(client).ok()) << "connect ends the open session with QUIT first";
    EXPECT_EQ(client.stat().valueOr(0), 3);
    // Numbers restart in the new session, so message 3 here is not the original third. After it
    // goes, 4 - 1 - 1 leaves 2.
    ASSERT_TRUE(client.dele(3).ok());
    client.quit();
    EXPECT_EQ(messageCount(), 2);
}

TEST_F(MailServerTest, UniqueIdsSurviveTheRenumberingAfterADeletion)
{
    for (int i = 1; i <= 3; ++i)
        deliver("Subject: mail " + QByteArray::number(i) + "\r\n\r\nbody\r\n");
    Pop3Client client;
    ASSERT_TRUE(connectPop3(client).ok());
    // UIDL gives one non-empty, distinct id per message.
    const QStringList ids = client.uidl(3).valueOr({});
    ASSERT_EQ(ids.size(), 3);
    EXPECT_FALSE(ids.contains(QString()));
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 3);
    ASSERT_TRUE(client.dele(1).ok());
    ASSERT_TRUE(connectPop3(client).ok());
    // After message 1 is deleted, the two remaining ids keep their values while their numbers drop
    // by one, so old message 2 is now number 1.
    EXPECT_EQ(client.uidl(2).valueOr({}), ids.mid(1));
    EXPECT_EQ(client.top(1, 0).valueOr({}).subject, QStringLiteral("mail 2"));
}

// A POP3 session sees the mailbox as it was at login: mail sent over SMTP meanwhile shows up only
// after a new connect.
TEST_F(MailServerTest, MailDeliveredDuringASessionAppearsAfterTheNextConnect)
{
    deliver("Subject: first\r\n\r\nbody\r\n");
    Pop3Client client;
    ASSERT_TRUE(connectPop3(client).ok());
    ASSERT_EQ(client.stat().valueOr(0), 1);
    SmtpSender sender;
    ASSERT_TRUE(connectSmtp(sender).ok()) << sender.errorText().toStdString();
    ASSERT_TRUE(sender.send(QStringLiteral("second"), {}, s.address(), s.address(), s.address()).ok());
    // The count is still 1 and message 2 does not exist until the client reconnects.
    EXPECT_EQ(client.stat().valueOr(0), 1);
    EXPECT_FALSE(client.top(2, 3).ok());
    ASSERT_TRUE(connectPop3(client).ok());
    EXPECT_EQ(client.stat().valueOr(0), 2);
    EXPECT_EQ(client.top(2, 3).valueOr({}).subject, QStringLiteral("second"));
}

TEST_F(MailServerTest, PipelinedHeaderScanMatchesOneCommandAtATime)
{
    // 150 mails with base64 gb2312 subjects and numbered sender names, so a reply paired with the
    // wrong request shows up as a wrong subject.
    for (int i = 1; i <= 150; ++i)
        deliver("Subject: =?gb2312?B?" + gbk::encode(QStringLiteral("第%1封").arg(i)).toBase64() +
                "?=\r\nFrom: \"n" + QByteArray::number(i) + "\" <a@b>\r\n\r\n1\r\n2\r\n3\r\n4\r\n");
    // The same scan runs with pipelining and without, and both must read every mail in order.
    for (bool pipelining : {true, false}) {
        Pop3Client client;
        client.setPipelining(pipelining);
        ASSERT_TRUE(connectPop3(client).ok());
        const int count = client.stat().valueOr(0);
        ASSERT_EQ(count, 150);
        for (int i = 1; i <= count; ++i) {
            if (i == 100) {
                // The DELE is sent while a pipelined scan may still be running. Message 7 was read
                // before this point, and the mark changes no numbers within the session.
                ASSERT_TRUE(client.dele(7).ok()) << "another command in the middle of a scan";
            }
            Result<MailInfo> top = client.top(i, 3);
            ASSERT_TRUE(top.ok()) << top.error().toStdString();
            ASSERT_EQ(top->subject, QStringLiteral("第%1封").arg(i));
            ASSERT_EQ(top->senderName, QStringLiteral("n%1").arg(i));
        }
    }
}

// The first checks use a default-constructed security with no test CA, so certificate verification
// must fail on each port.
TEST_F(MailServerTest, CertificatesAndPasswordsAreChecked)
{
    Pop3Client pop3;
    SmtpSender smtp;
#ifndef _WIN32
    // Windows trusts only its own store, and the test stage puts the test
    // authority there for every program: there it cannot be left out.
    EXPECT_FALSE(pop3.connect(s.host, s.pop3, SuiteUser, s.password, TimeoutMs, 1).ok())
        << "without the test CA the server's certificate is not trusted";
    // The error text must contain the marker word the client uses for a TLS failure.
    EXPECT_TRUE(pop3.errorText().contains(QStringLiteral("加密"))) << pop3.errorText().toStdString();
    EXPECT_FALSE(smtp.connect(s.host, s.smtp, SuiteUser, s.password, TimeoutMs).ok())
        << "STARTTLS without the CA";
    MailSecurity implicitWithoutCa;
    implicitWithoutCa.implicitTls = true;
    smtp.setSecurity(implicitWithoutCa);
    EXPECT_FALSE(smtp.connect(s.host, s.smtps, SuiteUser, s.password, TimeoutMs).ok())
        << "TLS without the CA";
    EXPECT_TRUE(smtp.errorText().contains(QStringLiteral("加密"))) << smtp.errorText().toStdString();
#endif
    // With the CA in place, connecting with a wrong password must still fail.
    pop3.setSecurity(s.security);
    EXPECT_FALSE(pop3.connect(s.host, s.pop3, SuiteUser, QStringLiteral("wrong"), TimeoutMs, 3).ok());
    smtp.setSecurity(s.security);
    EXPECT_FALSE(smtp.connect(s.host, s.smtp, SuiteUser, QStringLiteral("wrong"), TimeoutMs).ok());
    // Sending after a failed connect must fail rather than send anything.
    EXPECT_FALSE(smtp.send(QStringLiteral("x"), {}, s.address(), s.address(), {}).ok());
}
