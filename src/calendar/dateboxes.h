#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace orvo::calendar {

// The texts of the year, month and day boxes of the calendar.
struct DateBoxTexts {
    QString year, month, day;
};

// The date the boxes form, or nothing when they form none: a text that is not
// a plain number, month 13, day 30 of February, year 0.
std::optional<QDate> DateFromBoxes(const DateBoxTexts &boxes);

// The boxes of a date: plain numbers without leading zeros.
DateBoxTexts BoxesOf(const QDate &date);

// The date the calendar shows. While the boxes form no valid date (a text
// being typed, letters, day 31 in a short month) it keeps the last valid one.
class DateSelection {
public:
    explicit DateSelection(const QDate &initial) : m_date(initial) {}
    // Reads the boxes after a change and gives the date to show.
    QDate update(const DateBoxTexts &boxes);
    QDate date() const { return m_date; }

private:
    QDate m_date;
};

// After the month or the year box changed: the day to write into the day box
// when the day lies past the end of the month the boxes now name (31 May ->
// June gives 30; 29 February 2024 -> 2025 gives 28). Nothing when the day
// fits or the boxes name no month.
std::optional<QString> ClampedDayText(const DateBoxTexts &boxes);

// The stepping rule of the arrow buttons: the box's number plus the step;
// with a maximum other than 0, above the maximum gives the minimum and below
// the minimum the maximum. The new text of the box.
QString StepDateBox(const QString &boxText, int step, int maximum, int minimum);

enum class DateBox { Year, Month, Day };
enum class DateArrow { PreviousYear, NextYear, PreviousMonth, NextMonth, PreviousDay, NextDay };

struct ArrowStep {
    DateBox box;
    int step;
    int maximum; // 0: no bound
    int minimum;
};

// What an arrow button steps; the day arrows wrap within the selected month.
ArrowStep ArrowStepFor(DateArrow arrow, const QDate &selected);

} // namespace orvo::calendar
