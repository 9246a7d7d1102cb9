#include "core/gbk.h"

#include <gtest/gtest.h>

using namespace orvo;

TEST(Gbk, EncodesGbkCharactersAsTwoBytesAndKeepsOthers)
{
    EXPECT_EQ(gbk::encode(QStringLiteral("中文")), QByteArray("\xD6\xD0\xCE\xC4"));
    EXPECT_EQ(gbk::encode(QStringLiteral("镕")), QByteArray("\xE9\x46")); // GBK-only, outside GB2312
    const QString emoji = QString::fromUtf8("a\xF0\x9F\x98\x80");         // U+1F600, not in GBK
    const QByteArray bytes = gbk::encode(emoji);
    EXPECT_EQ(bytes.size(), 5);
    EXPECT_EQ(gbk::decode(bytes), emoji);
}

TEST(Gbk, DecodesInvalidBytesAsReplacementCharacters)
{
    EXPECT_EQ(gbk::decode(QByteArray("A\xFF"
                                     "B")),
              QString::fromUtf8("A\xEF\xBF\xBD"
                                "B"));
    EXPECT_EQ(gbk::decode(QByteArray("\xD6")), QString::fromUtf8("\xEF\xBF\xBD")); // cut after a lead byte
    EXPECT_EQ(gbk::decode(QByteArray()), QString());
}

TEST(Gbk, CountsAndCutsEncodedBytesAtCharacters)
{
    EXPECT_EQ(gbk::byteLength(QStringLiteral("a中b")), 4);
    EXPECT_EQ(gbk::leftBytes(QStringLiteral("a中b"), 2), QStringLiteral("a"));
    EXPECT_EQ(gbk::leftBytes(QStringLiteral("a中b"), 3), QStringLiteral("a中"));
    EXPECT_EQ(gbk::truncateBytes(QByteArray("\xD6\xD0\xCE\xC4"), 3), QByteArray("\xD6\xD0"));
}

// Every GBK pair this codec reads goes back to the same two bytes, and so does
// the private-use character older GBK tables (code page 936) read it as: a mail
// subject decoded elsewhere must not come back as "?".
TEST(Gbk, EveryGbkPairRoundTrips)
{
    int pairs = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const QByteArray bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const QString text = gbk::decode(bytes);
            if (text.contains(QChar::ReplacementCharacter))
                continue;
            ++pairs;
            ASSERT_EQ(gbk::encode(text), bytes) << bytes.toHex().constData();
        }
    }
    EXPECT_GE(pairs, 21886); // GBK's characters
}

TEST(Gbk, OlderPrivateUseReadingsEncodeToTheirPairs)
{
    const struct {
        char16_t unicode;
        const char *bytes;
    } cases[] = {{0xE78D, "\xA6\xD9"}, {0xE78F, "\xA6\xDB"}, {0xE796, "\xA6\xF3"},
                 {0xE7C7, "\xA8\xBC"}, {0xE81E, "\xFE\x59"}, {0xE864, "\xFE\xA0"}};
    for (const auto &c : cases) {
        const QString text = QStringLiteral("a") + QChar(c.unicode) + QStringLiteral("中");
        EXPECT_EQ(gbk::encode(text), QByteArray("a") + c.bytes + "\xD6\xD0") << int(c.unicode);
    }
}
