/*
 * Checks the lunar calendar against reference tables for every day from 1901-01-01 to 2100-12-31.
 * For each Gregorian day the expected lunar date is derived from a table of month starts, then
 * compared with toLunar, with solarTerm looked up both by the Gregorian and by the lunar date, and
 * with the round trip through toSolar. Named cases pin leap months, new-year eves and the zodiac
 * animal. Further tests check that out-of-range or nonexistent dates are refused and check the
 * one-line text FormatLunarLine builds.
 */
#include "calendar/lunarcalendar.h"
#include "calendar/lunarline.h"

#include "support/testenv.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

#include "printers.h"

#include <gtest/gtest.h>

using namespace orvo::calendar;

namespace {

// Renders a lunar date as year-month-day with a " leap" suffix, so that two dates compared through
// it must also agree on the leap flag, and a failure prints readably.
QString show(const LunarDate &d)
{
    return QStringLiteral("%1-%2-%3%4").arg(d.year).arg(d.month).arg(d.day).arg(d.leap ? " leap" : "");
}

// Returns an empty list when the file cannot be opened, so a missing data directory shows up as
// the size assertions in the day-by-day test failing rather than as a crash. SkipEmptyParts drops
// the blank entry after a trailing newline.
QStringList referenceRows(const QString &name)
{
    QFile file(orvo::test::sharedDir() + QStringLiteral("/testdata/lunar/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList rows = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    rows.removeFirst(); // header
    return rows;
}

struct MonthStart {
    QDate date;
    LunarDate first;
};

// The reference starts at lunar 1900's 12th month (1901-01-20). The days
// of 1901 before it lie in the 11th month, which began on 1900-12-22.
QList<MonthStart> monthStarts()
{
    // The hand-made first entry guarantees that starts[next - 1] exists for the first days of
    // 1901, which precede every month start in the file.
    QList<MonthStart> starts{{QDate(1900, 12, 22), {1900, 11, 1, false}}};
    for (const QString &row : referenceRows(QStringLiteral("hko_month_starts.csv"))) {
        const QStringList f = row.trimmed().split(u',');
        // Columns are the Gregorian date of the first day, the lunar year, the lunar month and a
        // leap flag written as "1".
        starts.append({QDate::fromString(f[0], Qt::ISODate), {f[1].toInt(), f[2].toInt(), 1, f[3] == u"1"}});
    }
    return starts;
}

QHash<QDate, QString> solarTerms()
{
    QHash<QDate, QString> terms;
    for (const QString &row : referenceRows(QStringLiteral("hko_solar_terms.csv"))) {
        const QStringList f = row.trimmed().split(u',');
        terms.insert(QDate::fromString(f[0], Qt::ISODate), f[1]);
    }
    return terms;
}

} // namespace

TEST(LunarCalendar, AgreesWithTheReferenceOnEveryDayOfTheRange)
{
    const QList<MonthStart> starts = monthStarts();
    const QHash<QDate, QString> terms = solarTerms();
    // Two hundred years give at least 2400 ordinary months, and leap months add more, so a smaller
    // count means the file was missing or cut short. 24 terms a year over 200 years gives exactly
    // 4800.
    ASSERT_GT(starts.size(), 2400) << "reference month starts not found under "
                                   << qPrintable(orvo::test::sharedDir());
    ASSERT_EQ(terms.size(), 4800);

    QStringList differences;
    // Days are visited in order, so next only moves forward; it ends one past the last month start
    // on or before d, and next - 1 is that month.
    int next = 1;
    for (QDate d = LunarCalendar::firstDate(); d <= LunarCalendar::lastDate(); d = d.addDays(1)) {
        while (next < starts.size() && starts[next].date <= d)
            ++next;
        const MonthStart &month = starts[next - 1];
        LunarDate expected = month.first;
        // For example 1901-01-01 is 10 days after 1900-12-22, so it is day 11 of the 11th month,
        // as the named case for the first day of the range also expects.
        expected.day = int(month.date.daysTo(d)) + 1;
        const auto lunar = LunarCalendar::toLunar(d);
        if (!lunar || *lunar != expected)
            differences << d.toString(Qt::ISODate) + QStringLiteral(": expected ") + show(expected) +
                               QStringLiteral(", saw ") + (lunar ? show(*lunar) : lunar.error());
        // A day with no term yields an empty string from the hash, so both solarTerm lookups must
        // also return an empty string on those days.
        const QString term = terms.value(d);
        const QString byDate = LunarCalendar::solarTerm(d), byLunar = LunarCalendar::solarTerm(expected);
        if (byDate != term || byLunar != term)
            differences << d.toString(Qt::ISODate) + QStringLiteral(": expected term '") + term +
                               QStringLiteral("', saw '") + byDate + QStringLiteral("' by date, '") +
                               byLunar + QStringLiteral("' by lunar date");
        const auto back = LunarCalendar::toSolar(expected);
        if (!back || *back != d)
            differences << d.toString(Qt::ISODate) + QStringLiteral(": lunar date does not convert back");
    }
    EXPECT_EQ(differences.size(), 0) << qPrintable(differences.mid(0, 20).join(u'\n'));
}

struct NamedDay {
    const char *what;
    QDate date;
    LunarDate lunar;
    const char *animal;
};

class LunarNamedDays : public testing::TestWithParam<NamedDay> {};

TEST_P(LunarNamedDays, Converts)
{
    const NamedDay &c = GetParam();
    const auto lunar = LunarCalendar::toLunar(c.date);
    ASSERT_TRUE(lunar.ok()) << c.what;
    EXPECT_EQ(show(*lunar), show(c.lunar)) << c.what;
    EXPECT_EQ(LunarCalendar::zodiacOf(c.date).valueOr({}), QString::fromUtf8(c.animal)) << c.what;
}

// The eve and spring festival of 2027 carry different animals, so the animal follows the lunar
// year rather than the Gregorian one; the leap cases include the first day after each leap month.
INSTANTIATE_TEST_SUITE_P(
    Cases, LunarNamedDays,
    testing::Values(NamedDay{"spring festival 2027", QDate(2027, 2, 6), {2027, 1, 1, false}, "羊"},
                    NamedDay{"eve of 2027", QDate(2027, 2, 5), {2026, 12, 29, false}, "马"},
                    NamedDay{"spring festival 2030", QDate(2030, 2, 3), {2030, 1, 1, false}, "狗"},
                    NamedDay{"leap 6th month 1987", QDate(1987, 7, 26), {1987, 6, 1, true}, "兔"},
                    NamedDay{"after leap 6th 1987", QDate(1987, 8, 24), {1987, 7, 1, false}, "兔"},
                    NamedDay{"leap 4th month 2020", QDate(2020, 5, 23), {2020, 4, 1, true}, "鼠"},
                    NamedDay{"eve of leap 4th 2020", QDate(2020, 5, 22), {2020, 4, 30, false}, "鼠"},
                    NamedDay{"leap 11th month 2033", QDate(2033, 12, 22), {2033, 11, 1, true}, "牛"},
                    NamedDay{"12th month after leap 11th", QDate(2034, 1, 20), {2033, 12, 1, false}, "牛"},
                    NamedDay{"first day of the range", QDate(1901, 1, 1), {1900, 11, 11, false}, "鼠"},
                    NamedDay{"last day of the range", QDate(2100, 12, 31), {2100, 12, 1, false}, "猴"}));

TEST(LunarCalendar, RefusesDatesOutsideItsRange)
{
    EXPECT_FALSE(LunarCalendar::toLunar(QDate(1900, 12, 31)).ok());
    EXPECT_FALSE(LunarCalendar::toLunar(QDate(2101, 1, 1)).ok());
    EXPECT_FALSE(LunarCalendar::toLunar(QDate()).ok());
    // solarTerm signals an out-of-range day with an empty string, not an error.
    EXPECT_TRUE(LunarCalendar::solarTerm(QDate(2101, 1, 5)).isEmpty());
    EXPECT_FALSE(LunarCalendar::toSolar({2021, 4, 1, true}).ok()) << "2021 has no leap 4th month";
    EXPECT_FALSE(LunarCalendar::toSolar({2020, 4, 31, false}).ok());
}

TEST(FormatLunarLine, DescribesTheDay)
{
    EXPECT_EQ(FormatLunarLine(QDate(2020, 5, 23)),
              QStringLiteral("[鼠] [2020年5月23日]  [农历]:2020-4-1  [闰月]:真"));
    // The animal is the lunar year's: 3 February 2021 still belongs to the year of the rat.
    EXPECT_EQ(FormatLunarLine(QDate(2021, 2, 3)),
              QStringLiteral("[鼠] [2021年2月3日]  [农历]:2020-12-22  [闰月]:假  [节气]:立春"));
    // Outside the range the line still appears, with an empty animal, a 0-0-0 lunar date and the
    // leap flag false; the term field appears only on days that have one.
    EXPECT_EQ(FormatLunarLine(QDate(1900, 12, 31)),
              QStringLiteral("[] [1900年12月31日]  [农历]:0-0-0  [闰月]:假"));
}
