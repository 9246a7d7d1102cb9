/*
 * Tests two text helpers. ReplaceAll replaces every occurrence, ignoring case for ASCII letters
 * only. It scans left to right without rescanning inserted text, and returns the text unchanged
 * when find is empty. leadingNumber skips leading blanks, reads an optional sign and digits, and
 * gives 0 when there is no number.
 */
#include "core/text.h"

#include <gtest/gtest.h>

using orvo::ReplaceAll;

struct ReplaceCase {
    const char *text, *find, *replacement, *expected;
};

class ReplaceAllTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, Replaces)
{
    const auto &c = GetParam();
    EXPECT_EQ(
        ReplaceAll(QString::fromUtf8(c.text), QString::fromUtf8(c.find), QString::fromUtf8(c.replacement)),
        QString::fromUtf8(c.expected))
        << "text=" << c.text << " find=" << c.find;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAllTest,
                         testing::Values(ReplaceCase{"a  b", " ", "_", "a__b"},       // adjacent blanks
                                         ReplaceCase{"ABC abc", "b", "x", "AxC axc"}, // ASCII case ignored
                                         ReplaceCase{"aa", "a", "aa", "aaaa"}, // replacement is not rescanned
                                         ReplaceCase{"text", "", "x", "text"}, // empty find
                                         ReplaceCase{"", "a", "b", ""},
                                         ReplaceCase{"我的 文档", " ", "_", "我的_文档"}, // GBK text around
                                         ReplaceCase{"中文中", "中", "", "文"},
                                         ReplaceCase{"ÄäA", "a", "o", "Ääo"})); // only ASCII letters fold

TEST(LeadingNumber, ReadsTheNumberATextBeginsWith)
{
    EXPECT_EQ(orvo::leadingNumber(QStringLiteral("123abc")), 123);
    EXPECT_EQ(orvo::leadingNumber(QStringLiteral("  -5")), -5);
    EXPECT_EQ(orvo::leadingNumber(QStringLiteral("abc")), 0);
    EXPECT_EQ(orvo::leadingNumber(QString()), 0);
}
