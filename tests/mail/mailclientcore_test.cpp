#include "mail/mailclientcore.h"

#include <gtest/gtest.h>

using namespace orvo::mail;

// Both protocols list keywords one a line (CAPA, EHLO); a keyword is the
// line's first word, in any case, never a word further on.
TEST(MailExchange, OffersOnlyTheFirstWordOfAKeywordLine)
{
    struct Case {
        const char *name;
        QList<QByteArray> lines;
        QByteArray keyword;
        bool offered;
    };
    const Case cases[] = {
        {"listed", {"USER", "STLS", "PIPELINING"}, "STLS", true},
        {"lower case", {"starttls"}, "STARTTLS", true},
        {"with arguments", {"SASL PLAIN LOGIN"}, "SASL", true},
        {"only an argument", {"SASL STLS"}, "STLS", false},
        {"a longer word", {"STLSX"}, "STLS", false},
        {"nothing listed", {}, "STLS", false},
    };
    std::atomic<bool> cancel{false};
    for (const Case &c : cases) {
        MailExchange exchange(MailSecurity{}, &cancel, 1000);
        exchange.keywords = c.lines;
        EXPECT_EQ(exchange.offers(c.keyword), c.offered) << c.name;
        EXPECT_EQ(exchange.canStartTls(c.keyword), c.offered) << c.name << " (not encrypted)";
    }
}

TEST(MailExchange, SaslPlainResponseHasNoAuthorizationIdentity)
{
    EXPECT_EQ(QByteArray::fromBase64(saslPlainResponse("me", "pw")), QByteArray("\0me\0pw", 6));
    EXPECT_EQ(saslPlainResponse("", ""), QByteArray("AAA="));
}
