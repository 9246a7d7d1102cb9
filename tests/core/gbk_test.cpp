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

// One code of each area of the table, both ways, the same on every system.
TEST(Gbk, ReadsAndWritesACodeOfEachArea)
{
    const struct {
        const char *bytes;
        char32_t codePoint;
    } cases[] = {
        {"\x81\x40", 0x4E02},           // first GBK pair
        {"\xA6\xD9", 0xFE10},           // vertical form where older tables read private use
        {"\xFE\x51", 0x20087},          // pair read as a supplementary character
        {"\x81\x30\x81\x30", 0x0080},   // first four-byte code
        {"\x84\x31\xA4\x39", 0xFFFF},   // last four-byte BMP code
        {"\x90\x30\x81\x30", 0x10000},  // first supplementary
        {"\xE3\x32\x9A\x35", 0x10FFFF}, // last supplementary
    };
    for (const auto &c : cases) {
        const QString text = QStringLiteral("a") + QString::fromUcs4(&c.codePoint, 1);
        EXPECT_EQ(gbk::decode(QByteArray("a") + c.bytes), text) << int(c.codePoint);
        EXPECT_EQ(gbk::encode(text), QByteArray("a") + c.bytes) << int(c.codePoint);
    }
}

// Rejected sequences give U+FFFD for their first byte and are read on from
// the next; a few readings do not write back the same bytes.
TEST(Gbk, DecodesSequencesThatDoNotWriteBackTheSame)
{
    const struct {
        const char *bytes;
        const char16_t *text;
    } cases[] = {
        {"\x81\x7F", u"\uFFFD\x7F"},             // no pair ends in DEL
        {"\x81\x30", u"\uFFFD0"},                // four bytes cut short
        {"\x82\x35\x90\x37", u"\uFFFD5\uFFFD7"}, // a gap in the four-byte BMP codes
        {"\x84\x31\xA5\x30", u"\uFFFD1\uFFFD0"}, // past the last BMP code
        {"\xE3\x32\x9A\x36", u"\uFFFD2\uFFFD6"}, // past U+10FFFF
        {"\x84\x31\x95\x33\x41", u"A"},          // a byte-order mark opening the text is dropped
        {"A\x84\x31\x95\x33", u"A\uFEFF"},       // anywhere else it stays
        {"\x81\x35\xF4\x37", u"\uE7C7"},         // written back as its GBK pair A8BC
    };
    for (const auto &c : cases)
        EXPECT_EQ(gbk::decode(c.bytes), QString::fromUtf16(c.text))
            << QByteArray(c.bytes).toHex().constData();
    EXPECT_EQ(gbk::encode(QString(QChar(0xD800)) + QChar(0xDC00) + QChar(0xDC00) + 'a'),
              QByteArray("\x90\x30\x81\x30?a")); // a lone surrogate is written as '?'
}
