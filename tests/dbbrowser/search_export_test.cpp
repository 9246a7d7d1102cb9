// Searching a field for a keyword, and the export text of records.
#include "dbbrowser/recordset.h"
#include "sample_table.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

namespace orvo::dbbrowser::test {
namespace {

TEST(Search, KeywordsAreLiteralCaseBlindAndNullNeverMatches)
{
    // Rows 0 to 6 cover %, _ and [x], both kinds of quote, upper case, a null at row 5 and an
    // empty text at row 6.
    const auto table = sampleTable({QStringLiteral("北京大学"), QStringLiteral("100%纯"),
                                    QStringLiteral("a_b"), QStringLiteral("O'Brien \"Q\""),
                                    QStringLiteral("ABC [x]"), std::nullopt, QStringLiteral("")});
    const struct {
        QString keyword;
        std::vector<int> rows;
    } cases[] = {
        {QStringLiteral("北京"), {0}}, {QStringLiteral("%"), {1}},  {QStringLiteral("_"), {2}},
        {QStringLiteral("'"), {3}},    {QStringLiteral("\""), {3}}, {QStringLiteral("[x]"), {4}},
        {QStringLiteral("abc"), {4}},  {QStringLiteral("zz"), {}},  {QString(), {0, 1, 2, 3, 4, 6}},
    };
    // Keywords match literally and ignore case: % and _ find only the rows that contain them, abc
    // finds ABC, and a null keyword finds every row except the null row 5, including the empty row
    // 6.
    for (const auto &c : cases)
        EXPECT_EQ(findRows(*table, 0, c.keyword), c.rows) << c.keyword.toStdString();
    // The integer field is searched through its text, and only row 6 holds 7.
    EXPECT_EQ(findRows(*table, 1, QStringLiteral("7")), std::vector<int>{6});
    // A field index past the table's two fields finds nothing.
    EXPECT_TRUE(findRows(*table, 5, QString()).empty());
}

QByteArray expectedFile(const char *name)
{
    // Expected exports are files in the source tree, so any change to the export text must update
    // them byte for byte.
    return orvo::test::readBytes(orvo::test::sourceDir() + QStringLiteral("/tests/dbbrowser/data/") +
                                 QLatin1String(name));
}

TEST(Export, TextIsByteExact)
{
    const auto table = sampleTable({QStringLiteral("张三 北京"), std::nullopt, QStringLiteral("Smith")});
    const RecordSet all(table);
    EXPECT_EQ(exportRecords(all, {0, 1, 2}), expectedFile("export_all.txt"));
    EXPECT_EQ(exportRecords(all, {1}), expectedFile("export_single.txt"));
    // A view of found rows numbers its own rows.
    const RecordSet found(table, {2});
    // Row 0 of this view is table row 2, so the Smith record is exported as the view's first row.
    EXPECT_EQ(exportRecords(found, {0}), expectedFile("export_found.txt"));
    // An empty view with no rows chosen exports nothing at all.
    EXPECT_TRUE(exportRecords(RecordSet(table, {}), {}).isEmpty());
}

} // namespace
} // namespace orvo::dbbrowser::test
