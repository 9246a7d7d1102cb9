// The text of each kind of value, as the grid, the record panel and the export
// show it.
#include "dbbrowser/valuetext.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace orvo::dbbrowser {
namespace {

// One value of one kind: the kind decides which of integer, real or text is read, and expected is
// its shown text, null for a null value.
struct Case {
    FieldKind kind;
    qint64 integer;
    double real;
    const char *text;
    bool null;
    QString expected;
};

// Every typed vector gets the case's value, so only the field kind decides which one valueText
// reads.
TableData oneValue(const Case &c)
{
    TableData table;
    table.fields = {FieldInfo{QStringLiteral("f"), c.kind}};
    table.columns.resize(1);
    table.columns[0].ints = {c.integer};
    table.columns[0].reals = {c.real};
    table.columns[0].texts = {QString::fromUtf8(c.text)};
    table.columns[0].nulls = {quint8(c.null)};
    table.rows = 1;
    return table;
}

TEST(ValueText, EveryKindHasItsText)
{
    // Currency texts follow the system locale's decimal point and negative sign, while the real
    // kinds below use a fixed dot.
    const QString point = QLocale::system().decimalPoint();
    // Currency is stored in ten-thousandths, so 21124800 reads 2112.48 and 1 reads 0.0001; dates
    // count days from 1899-12-30, so -1.25 goes one day back and then six hours forward, and
    // 39492.99999999 rounds to the next midnight; singles show four decimals and doubles eight.
    const Case cases[] = {
        {FieldKind::Integer, 42, 0, "", false, QStringLiteral("42")},
        {FieldKind::Integer, -2147483648LL, 0, "", false, QStringLiteral("-2147483648")},
        {FieldKind::Single, 0, 0.30871940f, "", false, QStringLiteral("0.3087")},
        {FieldKind::Double, 0, 727.5636800328681, "", false, QStringLiteral("727.56368003")},
        {FieldKind::Double, 0, -0.5, "", false, QStringLiteral("-0.50000000")},
        {FieldKind::Currency, 21124800, 0, "", false, QStringLiteral("2112") + point + QStringLiteral("48")},
        {FieldKind::Currency, -10000, 0, "", false, QLocale::system().negativeSign() + QStringLiteral("1")},
        {FieldKind::Currency, 1, 0, "", false, QStringLiteral("0") + point + QStringLiteral("0001")},
        {FieldKind::DateTime, 0, 39492.395833333336, "", false, QStringLiteral("2008-02-14 09:30:00")},
        {FieldKind::DateTime, 0, 0.0, "", false, QStringLiteral("1899-12-30 00:00:00")},
        {FieldKind::DateTime, 0, -1.25, "", false, QStringLiteral("1899-12-29 06:00:00")},
        {FieldKind::DateTime, 0, 39492.99999999, "", false, QStringLiteral("2008-02-15 00:00:00")},
        {FieldKind::YesNo, 1, 0, "", false, QStringLiteral("TRUE")},
        {FieldKind::YesNo, 0, 0, "", false, QStringLiteral("FALSE")},
        {FieldKind::Text, 0, 0, "中文 text", false, QStringLiteral("中文 text")},
        {FieldKind::Binary, 0, 0, "", false, QStringLiteral("[BLOB]")},
        {FieldKind::Other, 0, 0, "", false, QStringLiteral("UN_KNOW")},
        {FieldKind::Integer, 7, 0, "", true, QString()},
        {FieldKind::Text, 0, 0, "", true, QString()},
    };
    // Each case builds its own table, and its expected text doubles as the failure message.
    for (const Case &c : cases)
        EXPECT_EQ(valueText(oneValue(c), 0, 0), c.expected) << c.expected.toStdString();
}

} // namespace
} // namespace orvo::dbbrowser
