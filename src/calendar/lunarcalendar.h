#pragma once

#include "core/result.h"

#include <QDate>
#include <QString>

namespace orvo::calendar {

// A date of the Chinese lunar calendar. The year is the number of the
// Gregorian year in which the lunar year begins.
struct LunarDate {
    int year = 0;
    int month = 0; // 1 to 12
    int day = 0;   // 1 to 30
    bool leap = false;

    friend bool operator==(const LunarDate &, const LunarDate &) = default;
};

// The Chinese lunar calendar for the Gregorian dates 1901-01-01 to
// 2100-12-31, from compact tables of month lengths, leap months and
// solar-term days (see tools/make_lunar_table.py). Dates outside that range
// are refused.
class LunarCalendar {
public:
    static QDate firstDate();
    static QDate lastDate();

    static Result<LunarDate> toLunar(const QDate &date);
    // The Gregorian date of a lunar date within the range.
    static Result<QDate> toSolar(const LunarDate &lunar);

    // The one-character animal of a lunar year: "鼠" for 1900, 1912, ...
    static QString zodiac(int lunarYear);
    // The animal of the lunar year the date falls in.
    static Result<QString> zodiacOf(const QDate &date);

    // The name of the solar term falling on the day ("小寒" ... "冬至"), empty
    // when none does or the date is outside the range.
    static QString solarTerm(const QDate &date);
    static QString solarTerm(const LunarDate &lunar);
};

} // namespace orvo::calendar
