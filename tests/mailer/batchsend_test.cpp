#include "mailer/batchsend.h"

#include <gtest/gtest.h>

using namespace orvo::mailer;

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
                            "a@x.cn,b@y.cn", "a b@x.cn", "张@x.cn"})
        EXPECT_FALSE(recipientRefusal(QString::fromUtf8(bad)).isEmpty()) << bad;
    for (const char *good : {"a@x.cn", " a@x.cn ", "first.last+tag@sub.x.cn"})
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
    EXPECT_EQ(failureDetails({{"a@x.cn", "550 no"}, {"", "收件人为空"}}),
              QStringLiteral("a@x.cn: 550 no\n: 收件人为空"));
}
