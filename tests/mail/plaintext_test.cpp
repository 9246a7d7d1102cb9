// Without TLS nothing may go to a host outside loopback unless the account
// allows plain text: a server that offers no STARTTLS/STLS (or had it
// stripped on the way) gets neither the password nor a mail.
#include "fakeserver.h"
#include "mail/pop3client.h"
#include "mail/smtpsender.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::mail;
using test::FakeServer;

namespace {

// An address of this machine outside loopback, or empty when it has none.
QString outsideAddress()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    return {};
}

} // namespace

TEST(PlainText, NoPasswordOrMailGoesUnencryptedOutsideLoopbackUnlessAllowed)
{
    const QString host = outsideAddress();
    if (host.isEmpty())
        GTEST_SKIP() << "no address outside loopback";

    // SMTP without STARTTLS and without AUTH: the mail itself must not go.
    const std::vector<FakeServer::Step> smtp = {
        FakeServer::send("220 fake ESMTP\r\n"), FakeServer::expect("EHLO"), FakeServer::send("250 fake\r\n"),
        FakeServer::expect("MAIL FROM"), FakeServer::send("250 ok\r\n")};
    FakeServer smtpServer(smtp, 1, true);
    SmtpSender sender;
    EXPECT_FALSE(
        sender.connect(host, smtpServer.port(), QStringLiteral("me"), QStringLiteral("pw"), 1500).ok());
    EXPECT_FALSE(sender
                     .send(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("a@b.c"),
                           QStringLiteral("a@b.c"), QStringLiteral("a@b.c"))
                     .ok());
    for (const QByteArray &line : smtpServer.lines())
        EXPECT_FALSE(line.startsWith("MAIL FROM")) << line.constData();

    // POP3 without STLS: the password is not sent.
    const std::vector<FakeServer::Step> pop3 = {FakeServer::send("+OK fake\r\n"),
                                                FakeServer::expect("CAPA"),
                                                FakeServer::send("+OK\r\nUSER\r\n.\r\n"),
                                                FakeServer::expect("USER"),
                                                FakeServer::send("+OK\r\n"),
                                                FakeServer::expect("PASS")};
    FakeServer popServer(pop3, 1, true);
    Pop3Client client;
    EXPECT_FALSE(
        client.connect(host, popServer.port(), QStringLiteral("me"), QStringLiteral("pw"), 1500, 1).ok());
    for (const QByteArray &line : popServer.lines())
        EXPECT_FALSE(line.startsWith("PASS")) << line.constData();

    // Allowed for the account: the mail goes.
    FakeServer allowedServer(smtp, 1, true);
    MailSecurity plain;
    plain.allowPlainPassword = true;
    SmtpSender allowed;
    allowed.setSecurity(plain);
    EXPECT_TRUE(
        allowed.connect(host, allowedServer.port(), QStringLiteral("me"), QStringLiteral("pw"), 1500).ok());
}
