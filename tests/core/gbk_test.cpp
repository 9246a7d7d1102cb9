#include "core/gbk.h"

#include <gtest/gtest.h>

using namespace orvo;

TEST(Gbk, EncodesGbkCharactersAsTwoBytesAndKeepsOthers)
{
    EXPECT_EQ(gbk::encode(QStringLiteral("中文")), QByteArray("\xD6\xD0\xCE\xC4"));
    EXPECT_EQ(gbk::encode(QStringLiteral("镕")), QByteArray("\xE9\x46")); // GBK-only, outside GB2312
    const QString emoji = QString::fromUtf8("a\xF0\x9F\x98\x80"); // U+1F600, not in GBK
    const QByteArray bytes = gbk::encode(emoji);
    EXPECT_EQ(bytes.size(), 5);
    EXPECT_EQ(gbk::decode(bytes), emoji);
}

TEST(Gbk, DecodesInvalidBytesAsReplacementCharacters)
{
    EXPECT_EQ(gbk::decode(QByteArray("A\xFF" "B")), QString::fromUtf8("A\xEF\xBF\xBD" "B"));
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
