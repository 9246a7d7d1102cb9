/*
 * Tests the batch-send helpers that need no server: recipient splitting, local recipient refusal,
 * and the status, summary and failure texts. It also tests BatchSend's retry rule against
 * FakeServer, which plays one script per accepted connection, in order. The shared step lists are
 * LogIn, Accept for a one-recipient mail, and Quit. refuseMailWith answers MAIL FROM with a given
 * reply and then expects RSET.
 */
#include "mailer/batchsend.h"

#include "../mail/fakeserver.h"

#include <gtest/gtest.h>

using namespace orvo::mailer;
using orvo::test::FakeServer;
using Steps = std::vector<FakeServer::Step>;

namespace {

Steps operator+(Steps a, const Steps &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Steps LogIn = {FakeServer::send("220 fake\r\n"), FakeServer::expect("EHLO"),
                     FakeServer::send("250-fake\r\n250 AUTH PLAIN\r\n"), FakeServer::expect("AUTH PLAIN"),
                     FakeServer::send("235 ok\r\n")};
const Steps Accept = {FakeServer::expect("MAIL FROM"), FakeServer::send("250 ok\r\n"),
                      FakeServer::expect("RCPT TO"),   FakeServer::send("250 ok\r\n"),
                      FakeServer::expect("DATA"),      FakeServer::send("354 go on\r\n"),
                      FakeServer::readData(),          FakeServer::send("250 queued\r\n")};
const Steps Quit = {FakeServer::expect("QUIT"), FakeServer::send("221 bye\r\n")};

Steps refuseMailWith(const QByteArray &reply)
{
    return {FakeServer::expect("MAIL FROM"), FakeServer::send(reply), FakeServer::expect("RSET"),
            FakeServer::send("250 reset\r\n")};
}

} // namespace

TEST(BatchSendTexts, RecipientSplitAndRefusals)
{
    struct Case {
        QString text;
        QStringList elements;
    };
    const Case cases[] = {
        {"a@x.cn", {"a@x.cn"}},      {"a@x.cn;b@y.cn", {"a@x.cn", "b@y.cn"}},
        {"a@x.cn;", {"a@x.cn", ""}}, {"a@x.cn;;b@y.cn", {"a@x.cn", "", "b@y.cn"}},
        {" a@x.cn ", {" a@x.cn "}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecipientArray(c.text), c.elements) << c.text.toStdString();

    for (const char *bad : {"", "   ", "no-at-sign", "Bob <b@y.cn>", "a@x.cn\r\nRCPT TO:<c@z.cn>",
                            "a@x.cn,b@y.cn", "a b@x.cn", "张 <z@x.cn>"})
        EXPECT_FALSE(recipientRefusal(QString::fromUtf8(bad)).isEmpty()) << bad;
    // Beyond ASCII the sender decides, by what the server offers.
    for (const char *good : {"a@x.cn", " a@x.cn ", "first.last+tag@sub.x.cn", "张@x.cn"})
        EXPECT_TRUE(recipientRefusal(QString::fromUtf8(good)).isEmpty()) << good;
}

TEST(BatchSendTexts, StatusAndSummary)
{
    EXPECT_EQ(batchStatusText(12, 3, 2),
              QStringLiteral("[邮件发送信息]  总发送邮件:12封   已发送邮件:3封   成功发送:2封"));
    EXPECT_EQ(batchSummaryQuestion(5, 4),
              QStringLiteral(
                  "\r\n\r\n  您是否要关闭dede?\r\n\r\n\r\n\r\n邮件发送信息\r\n---------------------------"
                  "----------\r\n    总发送邮件:5封\r\n    发送成功的邮件:4封\r\n\r\n"));
    // Each failure becomes "recipient: error", and the lines are joined with \n. An empty
    // recipient still keeps its ": " prefix.
    EXPECT_EQ(failureDetails({{"a@x.cn", "550 no"}, {"", "收件人为空"}}),
              QStringLiteral("a@x.cn: 550 no\n: 收件人为空"));
}

// A mail that failed for a temporary reason before any of it was handed over
// is tried again on a fresh connection, once, also right after a reconnect;
// a refusal or a mail that may have arrived is never sent again.
TEST(BatchSendRetries, TemporaryFailuresGetOneMoreTryOnAFreshConnection)
{
    // connections holds one script per connection the server accepts. mailsHandedOver counts the
    // end-of-data markers across all of them.
    struct Case {
        const char *name;
        std::vector<Steps> connections;
        int recipients;
        int successes;
        int mailsHandedOver; // DATA ends the server saw
    };
    // The connection closes as soon as MAIL FROM arrives, with no reply, so no part of the mail
    // has been handed over yet.
    const Steps dropAtMail = {FakeServer::expect("MAIL FROM"), FakeServer::close()};
    // In "4xx right after a reconnect", the second mail loses its first connection at MAIL and
    // gets 452 on the second. It still succeeds on the third, so the retry is also given right
    // after a reconnect.
    const std::vector<Case> cases = {
        {"4xx on a connection in use",
         {LogIn + refuseMailWith("451 busy\r\n") + Quit, LogIn + Accept + Quit},
         1,
         1,
         1},
        {"4xx right after a reconnect",
         {LogIn + Accept + dropAtMail, LogIn + refuseMailWith("452 later\r\n") + Quit, LogIn + Accept + Quit},
         2,
         2,
         2},
        {"421 greeting at the reconnect",
         {LogIn + Accept + dropAtMail,
          {FakeServer::send("421 too many connections\r\n")},
          LogIn + Accept + Quit},
         2,
         2,
         2},
        {"a second temporary failure ends it",
         {LogIn + refuseMailWith("451 busy\r\n") + Quit, LogIn + refuseMailWith("451 busy\r\n") + Quit},
         1,
         0,
         0},
        {"5xx is final", {LogIn + refuseMailWith("550 no\r\n") + Quit}, 1, 0, 0},
        {"dropped after the mail was handed over",
         {LogIn + Steps{FakeServer::expect("MAIL FROM"), FakeServer::send("250 ok\r\n"),
                        FakeServer::expect("RCPT TO"), FakeServer::send("250 ok\r\n"),
                        FakeServer::expect("DATA"), FakeServer::send("354 go on\r\n"), FakeServer::readData(),
                        FakeServer::close()},
          LogIn + Accept + Quit},
         1,
         0,
         1},
    };
    for (const Case &c : cases) {
        // One FakeServer serves every connection in the case, taking the scripts in order.
        FakeServer server(c.connections);
        SenderAccount account;
        account.address = QStringLiteral("me@example.com");
        account.login = QStringLiteral("me");
        account.password = QStringLiteral("pw");
        account.smtpServer = QStringLiteral("127.0.0.1");
        account.smtpPort = server.port();
        QStringList recipients;
        for (int i = 0; i < c.recipients; ++i)
            recipients << QStringLiteral("r%1@example.com").arg(i);
        BatchSend batch(account, {QStringLiteral("s"), QStringLiteral("b"), {}}, recipients);
        const BatchSummary summary = batch.run();
        EXPECT_TRUE(summary.logIn.ok()) << c.name << ": " << summary.logIn.error().toStdString();
        EXPECT_EQ(summary.successes, c.successes)
            << c.name << ": " << failureDetails(summary.failures).toStdString();
        // Each "\r\n.\r\n" in the recorded data is one mail that reached the end of DATA. In the
        // last case this shows the mail went over once and was not sent again.
        EXPECT_EQ(int(server.data().count("\r\n.\r\n")), c.mailsHandedOver) << c.name;
        EXPECT_TRUE(server.mismatches().isEmpty())
            << c.name << ": " << server.mismatches().join('\n').constData();
    }
}
