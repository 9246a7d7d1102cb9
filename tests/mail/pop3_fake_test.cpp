#include "core/gbk.h"
#include "fakeserver.h"
#include "mail/pop3client.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::mail;
using test::FakeServer;
using Steps = std::vector<FakeServer::Step>;

namespace {

// Greeting and USER/PASS log-in of a server without CAPA.
Steps loginSteps()
{
    return {FakeServer::send("+OK fake ready\r\n"),
            FakeServer::expect("CAPA"),
            FakeServer::send("-ERR no CAPA\r\n"),
            FakeServer::expect("USER bob"),
            FakeServer::send("+OK\r\n"),
            FakeServer::expect("PASS secret"),
            FakeServer::send("+OK logged in\r\n")};
}

Steps operator+(Steps a, const Steps &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Status connectTo(Pop3Client &client, const FakeServer &server, int timeoutMs = 3000, int tries = 1)
{
    return client.connect(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("bob"),
                          QStringLiteral("secret"), timeoutMs, tries);
}

QByteArray topReply(const QString &subject)
{
    return "+OK\r\nSubject: =?gb2312?B?" + gbk::encode(subject).toBase64() + "?=\r\nFrom: \"=?gb2312?B?" +
           gbk::encode(QStringLiteral("镕.txt")).toBase64() +
           "?=\" <me@example.com>\r\nDate: Tue, 05 Mar 2024 09:07:00 +0800\r\n\r\nline\r\n.\r\n";
}

int leftoverTempFiles()
{
    return int(QDir(QDir::tempPath()).entryList({QStringLiteral("orvo-mail-*")}, QDir::Files).size());
}

} // namespace

TEST(Pop3FakeTest, SessionCommandsAndReplies)
{
    const QByteArray message = "Subject: whole\r\n\r\nfirst\r\n..starts with a dot\r\n.\r\n";
    FakeServer server(loginSteps() +
                      Steps{FakeServer::expect("STAT"), FakeServer::send("+OK 2 320\r\n"),
                            FakeServer::expect("LIST"),
                            FakeServer::send("+OK 2 messages\r\n1 120\r\n2 200\r\n.\r\n"),
                            FakeServer::expect("TOP 1 3"), FakeServer::send(topReply(QStringLiteral("主题"))),
                            FakeServer::expect("RETR 2"), FakeServer::send("+OK\r\n" + message),
                            FakeServer::expect("DELE 2"), FakeServer::send("+OK marked\r\n"),
                            FakeServer::expect("DELE 9"), FakeServer::send("-ERR no such message\r\n"),
                            FakeServer::expect("QUIT"), FakeServer::send("+OK bye\r\n")});
    Pop3Client client;
    qint64 progressBytes = 0;
    client.setProgressCallback([&](int kind, int number, qint64 bytes) {
        EXPECT_EQ(kind, Pop3Client::ProgressMessageData);
        EXPECT_EQ(number, 2);
        progressBytes += bytes;
    });
    ASSERT_TRUE(connectTo(client, server).ok()) << client.errorText().toStdString();
    EXPECT_EQ(client.stat().valueOr(-1), 2);
    EXPECT_EQ(client.listSizes(2).valueOr({}), (QList<qint64>{120, 200}));
    Result<MailInfo> top = client.top(1, 3);
    ASSERT_TRUE(top.ok()) << top.error().toStdString();
    EXPECT_EQ(top->subject, QStringLiteral("主题"));
    EXPECT_EQ(top->senderName, QStringLiteral("镕.txt"));
    EXPECT_EQ(top->date, QDateTime(QDate(2024, 3, 5), QTime(1, 7), Qt::UTC));
    Result<MailInfo> whole = client.retr(2);
    ASSERT_TRUE(whole.ok()) << whole.error().toStdString();
    EXPECT_EQ(whole->body, QStringLiteral("first\r\n.starts with a dot\r\n"));
    EXPECT_EQ(progressBytes, message.size() - 4); // unstuffed, without the end line
    EXPECT_TRUE(client.dele(2).ok());
    Status refused = client.dele(9);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(client.errorText().contains(QStringLiteral("no such message")))
        << client.errorText().toStdString();
    EXPECT_TRUE(client.isConnected()) << "a refusal keeps the session";
    client.quit();
    EXPECT_FALSE(client.isConnected());
    EXPECT_TRUE(server.mismatches().isEmpty()) << server.mismatches().join('\n').constData();
    EXPECT_EQ(server.lines().last(), "QUIT");
}

TEST(Pop3FakeTest, BadServerRepliesEndInAnErrorWithinTheTimeout)
{
    struct Case {
        const char *name;
        Steps script;
        std::function<Status(Pop3Client &)> action;
        const char *expectedError;
        bool keepsSession = false;
    };
    auto list = [](Pop3Client &c) {
        return Status(c.listSizes(2).ok() ? success() : failure(c.errorText()));
    };
    auto listOf = [](int count) {
        return [count](Pop3Client &c) {
            return Status(c.listSizes(count).ok() ? success() : failure(c.errorText()));
        };
    };
    auto uidlOf = [](int count) {
        return [count](Pop3Client &c) {
            return Status(c.uidl(count).ok() ? success() : failure(c.errorText()));
        };
    };
    auto retr = [](Pop3Client &c) { return Status(c.retr(1).ok() ? success() : failure(c.errorText())); };
    const Steps sizeOfOne = {FakeServer::expect("LIST 1"), FakeServer::send("+OK 1 100000\r\n")};
    Steps overlong =
        loginSteps() + sizeOfOne + Steps{FakeServer::expect("RETR 1"), FakeServer::send("+OK\r\n")};
    for (int i = 0; i < 4; ++i) // 256 KiB for a message listed at 100,000 bytes
        overlong.push_back(FakeServer::send(QByteArray(64 * 1024 - 2, 'b') + "\r\n"));
    overlong.push_back(FakeServer::pause(3000));
    auto top = [](Pop3Client &c) { return Status(c.top(1, 3).ok() ? success() : failure(c.errorText())); };
    Steps endless = loginSteps() + Steps{FakeServer::expect("TOP 1 3"), FakeServer::send("+OK\r\n")};
    for (int i = 0; i < 6; ++i)
        endless.push_back(FakeServer::send(QByteArray(1 << 20, 'h') + "\r\n"));
    endless.push_back(FakeServer::pause(3000));
    auto stat = [](Pop3Client &c) { return Status(c.stat().ok() ? success() : failure(c.errorText())); };
    const std::vector<Case> cases = {
        {"garbage greeting", {FakeServer::send("HELLO THERE\r\n")}, nullptr, "无法识别"},
        {"over-long greeting", {FakeServer::send("+OK " + QByteArray(100000, 'x'))}, nullptr, "过长"},
        {"silent server", {FakeServer::pause(3000)}, nullptr, "超时"},
        {"closed at once", {FakeServer::close()}, nullptr, "关闭"},
        {"list cut short",
         loginSteps() +
             Steps{FakeServer::expect("LIST"), FakeServer::send("+OK\r\n1 100\r\n"), FakeServer::close()},
         list, "关闭"},
        {"retr closed mid-message",
         loginSteps() + sizeOfOne +
             Steps{FakeServer::expect("RETR 1"), FakeServer::send("+OK\r\nSubject: x\r\n\r\npart"),
                   FakeServer::close()},
         retr, "关闭"},
        {"retr stalls",
         loginSteps() + sizeOfOne +
             Steps{FakeServer::expect("RETR 1"), FakeServer::send("+OK\r\nSubject: x\r\n"),
                   FakeServer::pause(3000)},
         retr, "超时"},
        {"endless headers", endless, top, "过长"},
        {"garbage status",
         loginSteps() + Steps{FakeServer::expect("STAT"), FakeServer::send("\x01\x02 what\r\n")}, stat,
         "无法识别"},
        {"unreadable count",
         loginSteps() + Steps{FakeServer::expect("STAT"), FakeServer::send("+OK lots\r\n")}, stat, "邮件数",
         true},
        {"count of two billion",
         loginSteps() + Steps{FakeServer::expect("STAT"), FakeServer::send("+OK 2000000000 0\r\n")}, stat,
         "不合理", true},
        {"negative count", loginSteps() + Steps{FakeServer::expect("STAT"), FakeServer::send("+OK -3 0\r\n")},
         stat, "不合理", true},
        {"list asked for two billion", loginSteps(), listOf(2000000000), "不合理", true},
        {"list shorter than the count",
         loginSteps() + Steps{FakeServer::expect("LIST"), FakeServer::send("+OK\r\n1 10\r\n2 20\r\n.\r\n")},
         listOf(500000), "少于", true},
        {"uidl shorter than the count",
         loginSteps() + Steps{FakeServer::expect("UIDL"), FakeServer::send("+OK\r\n1 aa\r\n.\r\n")},
         uidlOf(3), "少于", true},
        {"unreadable size of one message",
         loginSteps() + Steps{FakeServer::expect("LIST 1"), FakeServer::send("+OK many\r\n")}, retr, "大小",
         true},
        {"retr longer than listed", overlong, retr, "超过"},
        // Each byte in time, the whole never: the time-out bounds the exchange.
        {"trickled greeting",
         {FakeServer::trickle("+OK " + QByteArray(40, 'g') + "\r\n", 100)},
         nullptr,
         "超时"},
        {"trickled status",
         loginSteps() + Steps{FakeServer::expect("STAT"), FakeServer::trickle("+OK 2 320 and more\r\n", 150)},
         stat, "超时"},
        {"trickled list",
         loginSteps() + Steps{FakeServer::expect("LIST"), FakeServer::send("+OK\r\n"),
                              FakeServer::trickle("1 100\r\n2 200\r\n3 300\r\n.\r\n", 150)},
         list, "超时"},
        {"list line beyond any size",
         loginSteps() + Steps{FakeServer::expect("LIST"),
                              FakeServer::send("+OK\r\n1 " + QByteArray(100000, '7') + "\r\n2 20\r\n.\r\n")},
         list, "过长"},
        {"uidl id beyond any id",
         loginSteps() + Steps{FakeServer::expect("UIDL"),
                              FakeServer::send("+OK\r\n1 " + QByteArray(100000, 'u') + "\r\n.\r\n")},
         uidlOf(1), "过长"},
    };
    // A temporary directory of this test's own: other mail tests running at the
    // same time create and remove their files in the shared one.
    QTemporaryDir ownTemp;
    const QByteArray sharedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", ownTemp.path().toLocal8Bit());
    const int tempFilesBefore = leftoverTempFiles();
    for (const Case &c : cases) {
        FakeServer server(c.script);
        Pop3Client client;
        QElapsedTimer timer;
        timer.start();
        Status result = connectTo(client, server, 400);
        if (c.action && result.ok())
            result = c.action(client);
        EXPECT_FALSE(result.ok()) << c.name;
        if (!result.ok()) {
            EXPECT_TRUE(result.error().contains(QString::fromUtf8(c.expectedError)))
                << c.name << ": " << result.error().toStdString();
        }
        EXPECT_LT(timer.elapsed(), 2500) << c.name << ": the time-out bounds each wait";
        EXPECT_EQ(client.errorText(), result.ok() ? QString() : result.error()) << c.name;
        if (c.action) {
            EXPECT_EQ(client.isConnected(), c.keepsSession)
                << c.name << ": a broken reply stream ends the session";
        }
    }
    EXPECT_EQ(leftoverTempFiles(), tempFilesBefore) << "a failed retr leaves no temporary file";
    if (sharedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", sharedTemp);
}

TEST(Pop3FakeTest, TriesRepeatTheLogInButNotARefusedPassword)
{
    {
        FakeServer server({FakeServer::close()}, 3);
        Pop3Client client;
        EXPECT_FALSE(connectTo(client, server, 1000, 3).ok());
        EXPECT_EQ(server.accepted(), 3);
    }
    {
        FakeServer server({FakeServer::send("+OK\r\n"), FakeServer::expect("CAPA"),
                           FakeServer::send("-ERR\r\n"), FakeServer::expect("USER"),
                           FakeServer::send("+OK\r\n"), FakeServer::expect("PASS"),
                           FakeServer::send("-ERR [AUTH] Authentication failed.\r\n")},
                          3);
        Pop3Client client;
        Status result = connectTo(client, server, 1000, 3);
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().contains(QStringLiteral("Authentication failed")))
            << result.error().toStdString();
        EXPECT_EQ(server.accepted(), 1);
    }
}

TEST(Pop3FakeTest, HeaderScanKeepsTopCommandsInFlight)
{
    // The server reads all three TOP commands before it answers the first:
    // a client sending one command at a time would wait here until time-out.
    FakeServer server(
        {FakeServer::send("+OK\r\n"), FakeServer::expect("CAPA"),
         FakeServer::send("+OK\r\nUSER\r\nTOP\r\nPIPELINING\r\n.\r\n"), FakeServer::expect("USER bob"),
         FakeServer::send("+OK\r\n"), FakeServer::expect("PASS secret"), FakeServer::send("+OK\r\n"),
         FakeServer::expect("STAT"), FakeServer::send("+OK 3 999\r\n"), FakeServer::expect("TOP 1 3"),
         FakeServer::expect("TOP 2 3"), FakeServer::expect("TOP 3 3"),
         FakeServer::send(topReply(QStringLiteral("一")) + topReply(QStringLiteral("二")) + "-ERR gone\r\n"),
         FakeServer::expect("DELE 1"), FakeServer::send("+OK\r\n")});
    Pop3Client client;
    ASSERT_TRUE(connectTo(client, server, 1500).ok()) << client.errorText().toStdString();
    ASSERT_EQ(client.stat().valueOr(0), 3);
    EXPECT_EQ(client.top(1, 3).valueOr({}).subject, QStringLiteral("一"));
    EXPECT_EQ(client.top(2, 3).valueOr({}).subject, QStringLiteral("二"));
    EXPECT_FALSE(client.top(3, 3).ok());
    EXPECT_TRUE(client.dele(1).ok()) << client.errorText().toStdString();
    EXPECT_TRUE(server.mismatches().isEmpty()) << server.mismatches().join('\n').constData();
}

TEST(Pop3FakeTest, TopEachScansInOneCallSkipsRefusalsAndStopsWhenAsked)
{
    const Steps pipelinedTops = {FakeServer::expect("TOP 1 3"), FakeServer::expect("TOP 2 3"),
                                 FakeServer::expect("TOP 3 3")};
    const QByteArray replies =
        topReply(QStringLiteral("一")) + "-ERR gone\r\n" + topReply(QStringLiteral("三"));
    FakeServer server(Steps{FakeServer::send("+OK\r\n"), FakeServer::expect("CAPA"),
                            FakeServer::send("+OK\r\nUSER\r\nPIPELINING\r\n.\r\n"),
                            FakeServer::expect("USER bob"), FakeServer::send("+OK\r\n"),
                            FakeServer::expect("PASS secret"), FakeServer::send("+OK\r\n"),
                            FakeServer::expect("STAT"), FakeServer::send("+OK 3 999\r\n")} +
                      pipelinedTops + Steps{FakeServer::send(replies)} + pipelinedTops +
                      Steps{FakeServer::send(replies), FakeServer::expect("DELE 1"),
                            FakeServer::send("+OK\r\n"), FakeServer::close()});
    Pop3Client client;
    ASSERT_TRUE(connectTo(client, server, 1500).ok()) << client.errorText().toStdString();
    ASSERT_EQ(client.stat().valueOr(0), 3);

    QStringList seen;
    auto record = [&](int number, const Result<QByteArray> &reply) {
        seen << QStringLiteral("%1:%2").arg(number).arg(reply ? parseMailHeaders(*reply).valueOr({}).subject
                                                              : QStringLiteral("refused"));
        return true;
    };
    // All replies arrive after all three commands: one command at a time would time out.
    ASSERT_TRUE(client.topEach(1, 3, 3, record).ok()) << client.errorText().toStdString();
    EXPECT_EQ(seen,
              QStringList({QStringLiteral("1:一"), QStringLiteral("2:refused"), QStringLiteral("3:三")}));

    int calls = 0;
    ASSERT_TRUE(client.topEach(1, 3, 3, [&](int, const Result<QByteArray> &) { return ++calls < 1; }).ok());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(client.dele(1).ok()) << "the dropped replies are read first: "
                                     << client.errorText().toStdString();
    EXPECT_FALSE(client.topEach(2, 3, 3, [](int, const Result<QByteArray> &) { return true; }).ok())
        << "a closed connection ends the run with an error";
    EXPECT_TRUE(server.mismatches().isEmpty()) << server.mismatches().join('\n').constData();
}

TEST(Pop3FakeTest, QuitFromTheProgressCallbackCutsTheTransferOff)
{
    Steps script = loginSteps() + Steps{FakeServer::expect("DELE 1"), FakeServer::send("+OK\r\n"),
                                        FakeServer::expect("LIST 2"), FakeServer::send("+OK 2 3300000\r\n"),
                                        FakeServer::expect("RETR 2"), FakeServer::send("+OK\r\n")};
    for (int i = 0; i < 50; ++i) {
        script.push_back(FakeServer::send(QByteArray(64 * 1024, 'a') + "\r\n"));
        script.push_back(FakeServer::pause(20));
    }
    FakeServer server(script);
    Pop3Client client;
    int pieces = 0;
    client.setProgressCallback([&](int, int, qint64) {
        if (++pieces == 1)
            client.quit();
    });
    ASSERT_TRUE(connectTo(client, server).ok());
    ASSERT_TRUE(client.dele(1).ok());
    Result<MailInfo> cut = client.retr(2);
    EXPECT_FALSE(cut.ok());
    EXPECT_EQ(pieces, 1);
    EXPECT_FALSE(client.isConnected());
    EXPECT_FALSE(server.lines().contains("QUIT")) << "no QUIT: the deletion is not committed";
}

TEST(Pop3FakeTest, SaslLoginWhenCapaOffersOnlyLogin)
{
    FakeServer server(
        {FakeServer::send("+OK\r\n"), FakeServer::expect("CAPA"),
         FakeServer::send("+OK\r\nSASL LOGIN\r\nTOP\r\n.\r\n"), FakeServer::expect("AUTH LOGIN"),
         FakeServer::send("+ VXNlcm5hbWU6\r\n"), FakeServer::expect(QByteArray("bob").toBase64()),
         FakeServer::send("+ UGFzc3dvcmQ6\r\n"), FakeServer::expect(QByteArray("secret").toBase64()),
         FakeServer::send("+OK welcome\r\n"), FakeServer::expect("STAT"), FakeServer::send("+OK 0 0\r\n")});
    Pop3Client client;
    ASSERT_TRUE(connectTo(client, server).ok()) << client.errorText().toStdString();
    EXPECT_EQ(client.stat().valueOr(-1), 0);
    EXPECT_TRUE(server.mismatches().isEmpty()) << server.mismatches().join('\n').constData();
}

TEST(Pop3FakeTest, SizesAtTheTopOfTheRangeStillAllowTheMessage)
{
    const QByteArray message = "Subject: small\r\n\r\nbody\r\n.\r\n";
    FakeServer server(
        loginSteps() +
        Steps{FakeServer::expect("LIST"),
              FakeServer::send("+OK\r\n1 9223372036854775807\r\n2 9223372036854775000\r\n.\r\n"),
              FakeServer::expect("RETR 1"), FakeServer::send("+OK\r\n" + message),
              FakeServer::expect("RETR 2"), FakeServer::send("+OK\r\n" + message)});
    Pop3Client client;
    ASSERT_TRUE(connectTo(client, server).ok()) << client.errorText().toStdString();
    ASSERT_EQ(client.listSizes(2).valueOr({}).size(), 2);
    for (int number : {1, 2}) {
        Result<MailInfo> whole = client.retr(number);
        ASSERT_TRUE(whole.ok()) << number << ": " << whole.error().toStdString();
        EXPECT_EQ(whole->subject, QStringLiteral("small"));
    }
}
