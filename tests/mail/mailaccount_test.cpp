/*
 * Checks how port text becomes a number, and that the current account is handed out as a copy: a
 * value already read keeps its fields after another thread sets a new account.
 */
#include "mail/mailaccount.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvo::mail;

TEST(MailAccount, PortTextBecomesTheNumberItBeginsWith)
{
    const struct {
        const char *text;
        int port;
    } cases[] = {{"110", 110}, {" 25", 25}, {"995abc", 995}, {"abc", 0}, {"", 0}, {"-5", 0}, {"70000", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(portFromText(QString::fromUtf8(c.text)), c.port) << c.text;
}

TEST(MailAccount, ReadersGetACopyThatLaterLoginsDoNotChange)
{
    MailAccount first;
    first.address = QStringLiteral("a@example.org");
    first.password = QStringLiteral("secret");
    setCurrentMailAccount(first);
    const MailAccount held = currentMailAccount();

    MailAccount second = first;
    second.address = QStringLiteral("b@example.org");
    std::thread writer([&] { setCurrentMailAccount(second); });
    writer.join();

    EXPECT_EQ(held.address, QStringLiteral("a@example.org"));
    EXPECT_EQ(currentMailAccount().address, QStringLiteral("b@example.org"));
    EXPECT_FALSE(currentMailAccount().security().allowPlainPassword);
}
