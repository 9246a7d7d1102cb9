/*
 * Runs SmtpSender against a scripted FakeServer that sends replies and expects commands in a fixed
 * order, then checks the sender's Status results, the server's recorded mismatches and lines, and
 * the raw DATA bytes. Helper functions build reusable step lists: a greeting, EHLO and AUTH PLAIN
 * login, and one accepted mail with two recipients. operator+ chains these into one script per
 * server. The tests cover several mails over one connection with dot-stuffing, RSET after a
 * refused recipient, errors and time-outs for broken or slow replies, input checks made before any
 * command, the AUTH LOGIN fallback, SMTPUTF8 for non-ASCII recipients, and a cancel from another
 * thread.
 */
#include "core/gbk.h"
#include "fakeserver.h"
#include "mail/mailinfo.h"
#include "mail/smtpsender.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <thread>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::mail;
using test::FakeServer;
using Steps = std::vector<FakeServer::Step>;

namespace {

// Takes the left script by value, appends the right one and returns the copy, so tests can write
// loginSteps() + acceptOneMail() + ... in the order the server plays the steps.
Steps operator+(Steps a, const Steps &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Steps loginSteps()
{
    // The server offers both LOGIN and PLAIN, and the script expects PLAIN. The PLAIN credential
    // is base64 of NUL, login, NUL, password. The explicit length 6 keeps the embedded NUL bytes,
    // which a C-string constructor would stop at.
    return {FakeServer::send("220 fake ESMTP\r\n"), FakeServer::expect("EHLO [127.0.0.1]"),
            FakeServer::send("250-fake\r\n250-PIPELINING\r\n250 AUTH LOGIN PLAIN\r\n"),
            FakeServer::expect("AUTH PLAIN " + QByteArray("\0me\0pw", 6).toBase64()),
            FakeServer::send("235 2.7.0 ok\r\n")};
}

Steps acceptOneMail()
{
    // The two RCPT steps match the two addresses that sendOne's recipient text yields. readData
    // consumes the message up to its end-of-data line before the final 250 is sent.
    return {FakeServer::expect("MAIL FROM:<me@example.com>"),
            FakeServer::send("250 ok\r\n"),
            FakeServer::expect("RCPT TO:<a@example.com>"),
            FakeServer::send("250 ok\r\n"),
            FakeServer::expect("RCPT TO:<b@example.com>"),
            FakeServer::send("250 ok\r\n"),
            FakeServer::expect("DATA"),
            FakeServer::send("354 go on\r\n"),
            FakeServer::readData(),
            FakeServer::send("250 queued\r\n")};
}

// The 3000 ms default is only a ceiling here; the error-case test passes 400 ms so that its 3000
// ms pauses must end in a time-out.
Status connectTo(SmtpSender &sender, const FakeServer &server, int timeoutMs = 3000)
{
    return sender.connect(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("me"),
                          QStringLiteral("pw"), timeoutMs);
}

Status sendOne(SmtpSender &sender)
{
    // The recipient text has padding, both ';' and ',' separators and a trailing comma, yet the
    // script expects exactly a and b, so empty pieces are dropped. MAIL FROM uses the bare last
    // argument. The body starts with '.' to force dot-stuffing and uses a bare \n.
    return sender.send(QStringLiteral("主题"), QStringLiteral(".hidden line\nsecond"),
                       QStringLiteral(" a@example.com ; b@example.com,"),
                       QStringLiteral("名字 <me@example.com>"), QStringLiteral("me@example.com"));
}

} // namespace

TEST(SmtpFakeTest, ManyMailsOverOneConnectionWithDotStuffing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("点.txt"));
    // The attachment content starts with dots and contains a doubled dot, and its file name is
    // non-ASCII, so both must survive the round trip byte for byte.
    test::writeBytes(path, ".dot\r\n..two\r\n");
    // Two accepted mails, then QUIT, all on one login: the second send must reuse the open
    // connection.
    FakeServer server(loginSteps() + acceptOneMail() + acceptOneMail() +
                      Steps{FakeServer::expect("QUIT"), FakeServer::send("221 bye\r\n")});
    SmtpSender sender;
    ASSERT_TRUE(connectTo(sender, server).ok()) << sender.errorText().toStdString();
    ASSERT_TRUE(sender.addAttachmentFile(path).ok());
    ASSERT_TRUE(sendOne(sender).ok()) << sender.errorText().toStdString();
    ASSERT_TRUE(sendOne(sender).ok()) << sender.errorText().toStdString();
    // The attachment list survives a send, which is why the second mail carries the same file.
    EXPECT_EQ(sender.attachments(), QStringList{path}) << "a send keeps the attachment list";
    sender.quit();
    EXPECT_TRUE(server.mismatches().isEmpty()) << server.mismatches().join('\n').constData();

    // The wire carries the body base64-encoded; undo the stuffing and parse.
    const QByteArray wire = server.data();
    // This cuts at the first end-of-data marker, keeping the CRLF of the last line (+2), then
    // undoes the dot-stuffing. For example, the body line ".hidden line" goes over the wire as
    // "..hidden line" and is turned back here before parseMail.
    const QByteArray firstMail = wire.left(wire.indexOf("\r\n.\r\n") + 2).replace("\r\n..", "\r\n.");
    Result<MailInfo> parsed = parseMail(firstMail);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->subject, QStringLiteral("主题"));
    EXPECT_EQ(parsed->senderName, QStringLiteral("名字"));
    // The bare \n given to send comes back as CRLF.
    EXPECT_EQ(parsed->body, QStringLiteral(".hidden line\r\nsecond"));
    ASSERT_EQ(parsed->attachmentCount(), 1);
    EXPECT_EQ(parsed->attachments[0].fileName(), QStringLiteral("点.txt"));
    EXPECT_EQ(parsed->attachments[0].bytes().value(), ".dot\r\n..two\r\n");
}

// The script answers the first RCPT with 550 and never expects the second RCPT, so the sender
// stops at the first refusal and sends RSET. The second sendOne then needs a full, clean
// transaction on the same connection.
TEST(SmtpFakeTest, RefusedRecipientFailsTheSendAndResetsTheTransaction)
{
    FakeServer server(loginSteps() +
                      Steps{FakeServer::expect("MAIL FROM"), FakeServer::send("250 ok\r\n"),
                            FakeServer::expect("RCPT TO:<a@example.com>"),
                            FakeServer::send("550 5.1.1 no such user\r\n"), FakeServer::expect("RSET"),
                            FakeServer::send("250 reset\r\n")} +
                      acceptOneMail());
    SmtpSender sender;
    ASSERT_TRUE(connectTo(sender, server).ok());
    Status refused = sendOne(sender);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(QStringLiteral("no such user"))) << refused.error().toStdString();
    EXPECT_TRUE(sendOne(sender).ok()) << sender.errorText().toStdString();
    EXPECT_TRUE(server.mismatches().isEmpty()) << server.mismatches().join('\n').constData();
}

TEST(SmtpFakeTest, BadRepliesAndBadInputEndInAnError)
{
    // failsAtConnect says whether connect or the following send should fail. expectedError is a
    // UTF-8 fragment that must appear in the error text.
    struct Case {
        const char *name;
        Steps script;
        bool failsAtConnect;
        const char *expectedError;
    };
    // "over-long reply" sends 50000 bytes of a continuation line with no line end, so the reader
    // must give up on length rather than wait. "reply codes mixed" continues with 250- and then
    // ends with 354, which the sender must reject.
    const std::vector<Case> cases = {
        {"garbage greeting", {FakeServer::send("hello?\r\n")}, true, "无法识别"},
        {"refusing greeting", {FakeServer::send("554 go away\r\n")}, true, "554"},
        {"over-long reply", {FakeServer::send("220-" + QByteArray(50000, 'x'))}, true, "过长"},
        {"silent", {FakeServer::pause(3000)}, true, "超时"},
        {"wrong password",
         {FakeServer::send("220 x\r\n"), FakeServer::expect("EHLO"),
          FakeServer::send("250-x\r\n250 AUTH PLAIN\r\n"), FakeServer::expect("AUTH"),
          FakeServer::send("535 5.7.8 bad credentials\r\n")},
         true,
         "bad credentials"},
        {"silent after the data",
         loginSteps() + Steps{FakeServer::expect("MAIL"), FakeServer::send("250 ok\r\n"),
                              FakeServer::expect("RCPT"), FakeServer::send("250 ok\r\n"),
                              FakeServer::expect("RCPT"), FakeServer::send("250 ok\r\n"),
                              FakeServer::expect("DATA"), FakeServer::send("354 go\r\n"),
                              FakeServer::readData(), FakeServer::pause(3000)},
         false, "超时"},
        {"reply codes mixed in one reply",
         loginSteps() + Steps{FakeServer::expect("MAIL"), FakeServer::send("250-ok\r\n354 what\r\n")}, false,
         "无法识别"},
        // Each byte in time, the whole never: the time-out bounds the reply.
        {"trickled greeting",
         {FakeServer::trickle("220 " + QByteArray(40, 'g') + "\r\n", 100)},
         true,
         "超时"},
        {"trickled reply lines",
         loginSteps() + Steps{FakeServer::expect("MAIL"),
                              FakeServer::trickle("250-a\r\n250-b\r\n250-c\r\n250-d\r\n250 e\r\n", 150)},
         false, "超时"},
    };
    // Each case gets its own server and sender, so no state carries over from one case to the
    // next.
    for (const Case &c : cases) {
        FakeServer server(c.script);
        SmtpSender sender;
        QElapsedTimer timer;
        timer.start();
        // The 400 ms time-out is shorter than every pause and trickle in the table, so each slow
        // case must fail rather than finish.
        Status connected = connectTo(sender, server, 400);
        EXPECT_EQ(connected.ok(), !c.failsAtConnect)
            << c.name << ": " << (connected.ok() ? std::string() : connected.error().toStdString());
        // When connect already failed, its status is checked as the result, so the same assertions
        // cover both phases.
        Status result = connected.ok() ? sendOne(sender) : connected;
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_TRUE(result.error().contains(QString::fromUtf8(c.expectedError)))
            << c.name << ": " << result.error().toStdString();
        // In the trickled cases each byte arrives within 400 ms but the whole reply does not. A
        // time-out that restarted on every byte would run past this 2500 ms bound.
        EXPECT_LT(timer.elapsed(), 2500) << c.name << ": the time-out bounds each exchange";
    }
}

// Every failure in this test must happen before MAIL is sent. The server script ends after login,
// so any transaction command would show up in lines().
TEST(SmtpFakeTest, AddressesAndAttachmentsAreCheckedBeforeAnythingIsSent)
{
    QTemporaryDir dir;
    FakeServer server(loginSteps());
    SmtpSender sender;
    ASSERT_TRUE(connectTo(sender, server).ok());
    // A path that does not exist is refused when added and is not kept in the list.
    EXPECT_FALSE(sender.addAttachmentFile(dir.filePath(QStringLiteral("missing"))).ok());
    EXPECT_TRUE(sender.attachments().isEmpty());
    const QString vanishing = dir.filePath(QStringLiteral("gone.bin"));
    test::writeBytes(vanishing, "x");
    ASSERT_TRUE(sender.addAttachmentFile(vanishing).ok());
    // The file is removed after it was accepted, so send must check the attachment again and fail
    // before writing anything.
    QFile::remove(vanishing);
    EXPECT_FALSE(sendOne(sender).ok());
    sender.clearAttachments();
    // A recipient text made only of separators and spaces yields no address and must be refused.
    EXPECT_FALSE(
        sender.send(QStringLiteral("s"), {}, QStringLiteral(" ; ,"), QStringLiteral("me@example.com"), {})
            .ok());
    // A CR LF inside an address would smuggle in an extra command line, so it is refused before
    // sending.
    EXPECT_FALSE(sender
                     .send(QStringLiteral("s"), {}, QStringLiteral("a@x>\r\nRSET"),
                           QStringLiteral("me@example.com"), {})
                     .ok());
    // A display name with empty angle brackets gives no sender address.
    EXPECT_FALSE(
        sender.send(QStringLiteral("s"), {}, QStringLiteral("a@x"), QStringLiteral("名字 <>"), {}).ok());
    const QList<QByteArray> lines = server.lines();
    EXPECT_FALSE(
        std::any_of(lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("MAIL"); }));
}

TEST(SmtpFakeTest, AuthLoginWhenPlainIsNotOffered)
{
    // Only the "AUTH=LOGIN" form is advertised, so the sender must use LOGIN. It answers each 334
    // prompt with base64 of the login and then of the password.
    FakeServer server({FakeServer::send("220 x\r\n"), FakeServer::expect("EHLO"),
                       FakeServer::send("250-x\r\n250 AUTH=LOGIN\r\n"), FakeServer::expect("AUTH LOGIN"),
                       FakeServer::send("334 VXNlcm5hbWU6\r\n"),
                       FakeServer::expect(QByteArray("me").toBase64()),
                       FakeServer::send("334 UGFzc3dvcmQ6\r\n"),
                       FakeServer::expect(QByteArray("pw").toBase64()), FakeServer::send("235 ok\r\n")});
    SmtpSender sender;
    EXPECT_TRUE(connectTo(sender, server).ok()) << sender.errorText().toStdString();
    EXPECT_TRUE(server.mismatches().isEmpty()) << server.mismatches().join('\n').constData();
}

TEST(SmtpFakeTest, RecipientsBeyondAsciiGoWholeWithSmtpUtf8OrNotAtAll)
{
    // Both the local part and the domain are non-ASCII, so the address cannot go out without
    // SMTPUTF8.
    const QString recipient = QStringLiteral("张三@例子.中国");
    struct Case {
        const char *name;
        QByteArray extensions;
        bool sent;
    };
    const Case cases[] = {
        {"offered", "250-fake\r\n250-SMTPUTF8\r\n250 AUTH PLAIN\r\n", true},
        {"not offered", "250-fake\r\n250 AUTH PLAIN\r\n", false},
    };
    for (const Case &c : cases) {
        Steps script = {FakeServer::send("220 fake\r\n"), FakeServer::expect("EHLO"),
                        FakeServer::send(c.extensions), FakeServer::expect("AUTH PLAIN"),
                        FakeServer::send("235 ok\r\n")};
        // When SMTPUTF8 is offered, MAIL FROM must carry the SMTPUTF8 parameter, and RCPT and the
        // To header carry the address as raw UTF-8, unchanged.
        if (c.sent)
            script = script + Steps{FakeServer::expect("MAIL FROM:<me@example.com> SMTPUTF8"),
                                    FakeServer::send("250 ok\r\n"),
                                    FakeServer::expect("RCPT TO:<" + recipient.toUtf8() + ">"),
                                    FakeServer::send("250 ok\r\n"),
                                    FakeServer::expect("DATA"),
                                    FakeServer::send("354 go on\r\n"),
                                    FakeServer::readData(),
                                    FakeServer::send("250 queued\r\n")};
        FakeServer server(script + Steps{FakeServer::expect("QUIT"), FakeServer::send("221 bye\r\n")});
        SmtpSender sender;
        ASSERT_TRUE(connectTo(sender, server).ok()) << c.name;
        const Status result = sender.send(QStringLiteral("s"), QStringLiteral("b"), recipient,
                                          QStringLiteral("me@example.com"), {});
        EXPECT_EQ(result.ok(), c.sent) << c.name << ": " << sender.errorText().toStdString();
        if (c.sent) {
            EXPECT_TRUE(server.data().contains("To: " + recipient.toUtf8() + "\r\n")) << c.name;
        } else {
            // When SMTPUTF8 is not offered, the refusal names the extension and is marked as not
            // temporary, since another try would meet the same server.
            EXPECT_TRUE(result.error().contains(QStringLiteral("SMTPUTF8"))) << result.error().toStdString();
            EXPECT_FALSE(sender.lastSendWasTemporary()) << "another connection would not change it";
        }
        sender.quit();
        EXPECT_TRUE(server.mismatches().isEmpty())
            << c.name << ": " << server.mismatches().join('\n').constData();
        // MAIL appears exactly when the mail was sent, which proves the refusal came before any
        // transaction command.
        const QList<QByteArray> lines = server.lines();
        EXPECT_EQ(
            std::any_of(lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("MAIL"); }),
            c.sent)
            << c.name << ": a refused recipient is refused before any command";
    }
}

TEST(SmtpFakeTest, CancelEndsAWaitingSendAtOnce)
{
    // The server goes silent for 20 s after MAIL, and the time-out is 20 s as well, so only cancel
    // can end the send within the 5000 ms bound.
    FakeServer server(loginSteps() + Steps{FakeServer::expect("MAIL"), FakeServer::pause(20000)});
    SmtpSender sender;
    ASSERT_TRUE(connectTo(sender, server, 20000).ok());
    // cancel() is called from a second thread while sendOne blocks on this one. The 200 ms sleep
    // lets the send reach its wait first.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sender.cancel();
    });
    QElapsedTimer timer;
    timer.start();
    const Status result = sendOne(sender);
    // The thread is joined before any assertion so it never outlives sender.
    canceller.join();
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().contains(QStringLiteral("取消"))) << result.error().toStdString();
    EXPECT_LT(timer.elapsed(), 5000);
    // A cancelled send counts as final, and the connection is closed afterwards.
    EXPECT_FALSE(sender.lastSendWasTemporary()) << "a cancel is not tried again";
    EXPECT_FALSE(sender.isConnected());
}
