/*
 * Turns the calendar's year, month and day box texts into dates and back, and holds the stepping
 * rules of the arrow buttons. A box counts only when it holds a plain number. Year and month are
 * read together as the first of a month, and both the full date check and the day clamp build on
 * that.
 */
#include "calendar/dateboxes.h"

#include "core/text.h"

namespace orvo::calendar {
namespace {

// A box's text as a plain number: digits only, blanks around allowed.
std::optional<int> plainNumber(const QString &text)
{
    const QString t = text.trimmed();
    // At most nine digits keeps toInt within int range, so "1234567890" is rejected instead of
    // overflowing.
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t.toInt();
}

std::optional<QDate> firstOfMonth(const DateBoxTexts &boxes)
{
    const auto year = plainNumber(boxes.year);
    const auto month = plainNumber(boxes.month);
    // Only years 1 to 9999 are accepted, so year 0 and five-digit years form no date.
    if (!year || !month || *year < 1 || *year > 9999 || *month < 1 || *month > 12)
        return std::nullopt;
    return QDate(*year, *month, 1);
}

} // namespace

std::optional<QDate> DateFromBoxes(const DateBoxTexts &boxes)
{
    const auto first = firstOfMonth(boxes);
    const auto day = plainNumber(boxes.day);
    // The day is checked against that month's length: 29 is valid in February 2024 but not in
    // February 2025.
    if (!first || !day || *day < 1 || *day > first->daysInMonth())
        return std::nullopt;
    return QDate(first->year(), first->month(), *day);
}

DateBoxTexts BoxesOf(const QDate &date)
{
    return {QString::number(date.year()), QString::number(date.month()), QString::number(date.day())};
}

QDate DateSelection::update(const DateBoxTexts &boxes)
{
    if (const auto date = DateFromBoxes(boxes))
        m_date = *date;
    return m_date;
}

std::optional<QString> ClampedDayText(const DateBoxTexts &boxes)
{
    const auto first = firstOfMonth(boxes);
    const auto day = plainNumber(boxes.day);
    if (!first || !day || *day <= first->daysInMonth())
        return std::nullopt;
    return QString::number(first->daysInMonth());
}

QString StepDateBox(const QString &boxText, int step, int maximum, int minimum)
{
    // The sum is held in 64 bits. With month "12", step +1, maximum 12 and minimum 1, the value 13
    // passes the maximum and wraps to "1". Year steps pass maximum 0 and are never bounded.
    qint64 value = leadingNumber(boxText) + step;
    if (maximum != 0) {
        if (value > maximum)
            value = minimum;
        else if (value < minimum)
            value = maximum;
    }
    return QString::number(value);
}

ArrowStep ArrowStepFor(DateArrow arrow, const QDate &selected)
{
    const int days = selected.daysInMonth();
    switch (arrow) {
    case DateArrow::PreviousYear:
        return {DateBox::Year, -1, 0, 0};
    case DateArrow::NextYear:
        return {DateBox::Year, +1, 0, 0};
    case DateArrow::PreviousMonth:
        return {DateBox::Month, -1, 12, 1};
    case DateArrow::NextMonth:
        return {DateBox::Month, +1, 12, 1};
    case DateArrow::PreviousDay:
        return {DateBox::Day, -1, days, 1};
    case DateArrow::NextDay:
        return {DateBox::Day, +1, days, 1};
    }
    // Reached only for a value outside the enumerators. A zero step with no bound adds nothing to
    // the day box's number.
    return {DateBox::Day, 0, 0, 0};
}

} // namespace orvo::calendar
