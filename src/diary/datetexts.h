#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The texts the diary makes of dates.
namespace orvo::diary {

inline constexpr char16_t TitlePattern[] = u"%y 年 %m 月 %d 日";
inline constexpr char16_t MonthPattern[] = u"%y年%m月";
inline constexpr char16_t DayPattern[] = u"%y年%m月%d日";
inline constexpr char16_t DayNodePattern[] = u"%d 日";
inline constexpr char16_t YearPattern[] = u"%y";

// Replaces "%y", "%m" and "%d" by the year, month and day, without leading zeros.
QString formatDate(const QString &pattern, QDate date);

// "星期" and the weekday as a Chinese numeral, Sunday "星期日".
QString weekdayText(QDate date);

// The title line: "2008 年 2 月 14 日", ten spaces, "星期四".
QString titleText(QDate date);

// Texts of the month tree's nodes: "2 月", "14 日".
QString monthNodeText(int month);
QString dayNodeText(int day);

// The search result text of an entry, "2008-02-14", and the date it names
// (nothing for a text that names no valid date).
QString resultText(QDate date);
std::optional<QDate> dateOfResultText(const QString &text);

} // namespace orvo::diary
