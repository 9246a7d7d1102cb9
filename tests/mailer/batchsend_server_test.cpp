// The batch send against the project's SMTP test server (scripts/test-services.sh),
// read back from the recipients' Maildirs.
#include "mailer/batchsend.h"

#include "core/atomicfile.h"
#include "dropproxy.h"
#include "mail/mailinfo.h"
#include "support/testenv.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::mailer;

namespace {

// This suite's own mailboxes; other suites use other users of the list.
const QString Sender = QStringLiteral("orvo7");
// Each recipient's Maildir is emptied in SetUp and counted after a run. Sharing these users with
// another suite would break those counts.
const QStringList Recipients = {QStringLiteral("orvo8"), QStringLiteral("orvo9")};

// Builds a deterministic byte pattern. i*131 cycles through all 256 byte values, and the i/251
// term shifts that cycle every 251 bytes. For example, i=1 gives 131, i=2 gives 6, and i=251 gives
// 113+1=114. A dropped or repeated block therefore does not compare equal.
QByteArray patternBytes(qsizetype size)
{
    // Left uninitialized because the loop writes every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xff);
    return bytes;
}

class BatchSendServerTest : public testing::Test {
protected:
    // Each test starts from empty Maildirs for all three users, so the file counts in the tests
    // come from that run alone.
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before its body runs. Only these three variables are
        // required; the domain, host and password are read as empty strings when they are unset.
        for (const char *name : {"ORVO_TEST_SMTP_PORT", "ORVO_TEST_MAIL_ROOT", "ORVO_TEST_CA_CERT"})
            ASSERT_FALSE(qEnvironmentVariableIsEmpty(name))
                << name << " is not set: start scripts/test-services.sh and load its env (./test does)";
        m_domain = qEnvironmentVariable("ORVO_TEST_MAIL_DOMAIN");
        m_root = qEnvironmentVariable("ORVO_TEST_MAIL_ROOT");
        m_account.address = address(Sender);
        m_account.login = Sender;
        m_account.password = qEnvironmentVariable("ORVO_TEST_MAIL_PASSWORD");
        m_account.smtpServer = qEnvironmentVariable("ORVO_TEST_MAIL_HOST");
        m_account.smtpPort = qEnvironmentVariableIntValue("ORVO_TEST_SMTP_PORT");
        // If the CA file cannot be read, no extra certificate is added and the TLS handshake
        // decides.
        m_account.security.extraCaCertificates =
            readWholeFile(qEnvironmentVariable("ORVO_TEST_CA_CERT")).valueOr({});
        for (const QString &user : Recipients + QStringList{Sender})
            for (const QString &name : mailFiles(user))
                QFile::remove(name);
    }

    QString address(const QString &user) const { return user + QLatin1Char('@') + m_domain; }

    // Returns the mail files in the user's Maildir "new" and "cur" folders, sorted by name within
    // each folder.
    QStringList mailFiles(const QString &user) const
    {
        QStringList files;
        for (const char *sub : {"new", "cur"}) {
            const QDir dir(m_root + QLatin1Char('/') + user + QStringLiteral("/Maildir/") +
                           QLatin1String(sub));
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
                files << dir.filePath(name);
        }
        return files;
    }

    // Writes into the fixture's own temporary directory, which lives as long as the test.
    QString attachment(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        test::writeBytes(path, bytes);
        return path;
    }

    // progress records every (total, sent, ok) triple in the order the signal was emitted.
    struct Run {
        BatchSummary summary;
        QList<QList<int>> progress;
    };
    // The account is taken by value and moved into BatchSend. The lambda writes into run by
    // reference, which holds because batch.run() returns only when the batch is done.
    Run send(const BatchMail &mail, const QString &recipientText, SenderAccount account)
    {
        Run run;
        BatchSend batch(std::move(account), mail, RecipientArray(recipientText));
        QObject::connect(&batch, &BatchSend::progress, [&](int total, int sent, int ok) {
            run.progress.append({total, sent, ok});
        });
        run.summary = batch.run();
        return run;
    }
    Run send(const BatchMail &mail, const QString &recipientText)
    {
        return send(mail, recipientText, m_account);
    }

    SenderAccount m_account;
    QString m_domain;
    QString m_root;
    QTemporaryDir m_files;
};

} // namespace

// The attachments are a text file with non-UTF-8 bytes under a non-ASCII, spaced name and a
// 300000-byte binary. The body has a line holding only ".", which must survive dot-stuffing.
TEST_F(BatchSendServerTest, OneMailPerRecipientWithSubjectBodyAndAttachments)
{
    const QByteArray binary = patternBytes(300000);
    const BatchMail mail{QStringLiteral("群发测试 镕基"),
                         QStringLiteral("你好,\r\n这是正文。\r\n.\r\n第二段"),
                         {attachment(QStringLiteral("报告 1.txt"), "GBK \xC4\xDA\xC8\xDD\r\n"),
                          attachment(QStringLiteral("data.bin"), binary)}};
    const Run run =
        send(mail, address(Recipients[0]) + QLatin1Char(';') + address(Recipients[1]) + QLatin1Char(';'));

    ASSERT_TRUE(run.summary.logIn.ok()) << run.summary.logIn.error().toStdString();
    // RecipientArray keeps empty elements, so "a;b;" is three elements and the empty one becomes a
    // failure.
    EXPECT_EQ(run.summary.total, 3) << "the trailing ';' yields an empty last element";
    EXPECT_EQ(run.summary.successes, 2);
    ASSERT_EQ(run.summary.failures.size(), 1);
    EXPECT_EQ(run.summary.failures[0].recipient, QString());
    // Progress is emitted once per element. After the empty third element, sent becomes 3 while ok
    // stays at 2.
    EXPECT_EQ(run.progress, (QList<QList<int>>{{3, 1, 1}, {3, 2, 2}, {3, 3, 2}}));

    for (const QString &user : Recipients) {
        const QStringList files = mailFiles(user);
        ASSERT_EQ(files.size(), 1) << user.toStdString();
        const QByteArray raw = test::readBytes(files[0]);
        // The From header must be exactly the bare sender address, followed directly by a line
        // end.
        EXPECT_TRUE(raw.contains("\nFrom: " + address(Sender).toLatin1() + "\n"))
            << "no display name:\n"
            << raw.left(600).constData();
        Result<mail::MailInfo> info = mail::parseMail(raw);
        ASSERT_TRUE(info.ok()) << info.error().toStdString();
        EXPECT_EQ(info->subject, mail.subject);
        // trimmed() drops line breaks that the parser may leave at the end of the body.
        EXPECT_EQ(info->body.trimmed(), mail.body);
        EXPECT_EQ(info->to, address(user));
        ASSERT_EQ(info->attachmentCount(), 2);
        EXPECT_EQ(info->attachments[0].fileName(), QStringLiteral("报告 1.txt"));
        EXPECT_EQ(info->attachments[0].bytes().valueOr({}), QByteArray("GBK \xC4\xDA\xC8\xDD\r\n"));
        EXPECT_EQ(info->attachments[1].fileName(), QStringLiteral("data.bin"));
        EXPECT_TRUE(info->attachments[1].bytes().valueOr({}) == binary);
    }
    // The sender's own Maildir must stay empty: no copy goes to the sender.
    EXPECT_TRUE(mailFiles(Sender).isEmpty()) << "nothing goes to the sender itself";
}

TEST_F(BatchSendServerTest, RefusedAndUnusableRecipientsCountAsFailuresWhileTheRestIsDelivered)
{
    // Five elements: a plain address, a double-@ address, a display-name form, an address with an
    // injected RCPT line, and a space-padded address.
    const QString text =
        QStringList{address(Recipients[0]), QStringLiteral("x@y@z.cn"),
                    QStringLiteral("Bob <") + address(Recipients[1]) + QLatin1Char('>'),
                    address(Recipients[1]) + QStringLiteral("\r\nRCPT TO:<") + address(Sender) + '>',
                    QStringLiteral(" ") + address(Recipients[1]) + QStringLiteral(" ")}
            .join(QLatin1Char(';'));
    // Two of the five succeed: the first element and the padded bare address.
    const Run run = send({QStringLiteral("s"), QStringLiteral("b"), {}}, text);

    ASSERT_TRUE(run.summary.logIn.ok());
    EXPECT_EQ(run.summary.total, 5);
    EXPECT_EQ(run.summary.successes, 2);
    ASSERT_EQ(run.summary.failures.size(), 3);
    // The test expects the first failure to carry the server's 553 code, so the double-@ address
    // must pass the local check and be refused by the server itself.
    EXPECT_TRUE(run.summary.failures[0].error.contains(QStringLiteral("553")))
        << "the server's own answer: " << run.summary.failures[0].error.toStdString();
    EXPECT_EQ(mailFiles(Recipients[0]).size(), 1);
    // Recipients[1] appears three times, but only the padded bare form may be delivered.
    EXPECT_EQ(mailFiles(Recipients[1]).size(), 1) << "only the bare address was sent to";
    // Had the injected line been sent as a command, the sender's own Maildir would now hold a
    // mail.
    EXPECT_TRUE(mailFiles(Sender).isEmpty()) << "nothing smuggled in through a line break";
}

TEST_F(BatchSendServerTest, AnUnreadableAttachmentSendsNothing)
{
    const QString gone = attachment(QStringLiteral("gone.bin"), "x");
    QFile::remove(gone);
    const Run run = send({QStringLiteral("s"), QStringLiteral("b"), {gone}},
                         address(Recipients[0]) + QLatin1Char(';') + address(Recipients[1]));
    EXPECT_EQ(run.summary.successes, 0);
    ASSERT_EQ(run.summary.failures.size(), 2);
    // Each recipient fails with an error that names the missing path, and nothing is delivered.
    EXPECT_TRUE(run.summary.failures[0].error.contains(gone)) << run.summary.failures[0].error.toStdString();
    EXPECT_TRUE(mailFiles(Recipients[0]).isEmpty());
    EXPECT_TRUE(mailFiles(Recipients[1]).isEmpty());
}

TEST_F(BatchSendServerTest, LogInFailureSendsNothing)
{
    SenderAccount wrongPassword = m_account;
    wrongPassword.password = QStringLiteral("wrong");
    SenderAccount noServer = m_account;
    // Nothing is expected to listen on port 1, so this account fails at connect rather than at
    // authentication.
    noServer.smtpPort = 1;
    for (const SenderAccount &account : {wrongPassword, noServer}) {
        const Run run = send({QStringLiteral("s"), QStringLiteral("b"), {}}, address(Recipients[0]), account);
        EXPECT_FALSE(run.summary.logIn.ok());
        EXPECT_FALSE(run.summary.logIn.error().isEmpty());
        EXPECT_EQ(run.summary.successes, 0);
        // When login fails, no progress signal is emitted.
        EXPECT_TRUE(run.progress.isEmpty());
    }
    EXPECT_TRUE(mailFiles(Recipients[0]).isEmpty());
}

// The same batch runs twice through DropProxy, once with a 421 before the close and once with a
// silent close.
TEST_F(BatchSendServerTest, ConnectionDroppedMidBatchIsReconnectedWithoutLosingOrRepeatingRecipients)
{
    for (bool reply421 : {true, false}) {
        SCOPED_TRACE(reply421 ? "421 then close" : "silent close");
        // SetUp runs only once per test by itself, so it is called again here to empty the
        // Maildirs before each pass.
        SetUp();
        test::DropProxy proxy(m_account.smtpPort, 2, reply421);
        SenderAccount viaProxy = m_account;
        viaProxy.smtpPort = proxy.port();
        QStringList recipients;
        // i%2 sends indexes 0, 2 and 4 to Recipients[0] and indexes 1 and 3 to Recipients[1],
        // which gives the 3 and 2 files checked below.
        for (int i = 0; i < 5; ++i)
            recipients << address(Recipients[i % 2]);
        const Run run =
            send({QStringLiteral("s"), QStringLiteral("b"), {}}, recipients.join(QLatin1Char(';')), viaProxy);

        ASSERT_TRUE(run.summary.logIn.ok()) << run.summary.logIn.error().toStdString();
        EXPECT_EQ(run.summary.successes, 5);
        EXPECT_TRUE(run.summary.failures.isEmpty()) << run.summary.failures.value(0).error.toStdString();
        // Five mails through the proxy must take exactly three connections, and each mail must
        // still land once.
        EXPECT_EQ(proxy.connections(), 3);
        EXPECT_EQ(mailFiles(Recipients[0]).size(), 3);
        EXPECT_EQ(mailFiles(Recipients[1]).size(), 2);
    }
}
