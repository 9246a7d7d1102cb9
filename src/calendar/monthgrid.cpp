/*
 * Lays out the month grid as plain data, with no widgets. Each day of the month gets a visible,
 * coloured button placed by weekday column and row, and the date's own day is marked selected and
 * framed.
 */
#include "calendar/monthgrid.h"

namespace orvo::calendar {
namespace {

int columnX(int weekday)
{
    const int w = DayButtonSize.width();
    // Sunday sits at x 2; each other column is a 55-pixel button plus a 1-pixel gap, so Monday (2)
    // is at 58 and Saturday (7) at 338.
    return weekday == 1 ? 2 : weekday + (weekday - 1) * w + 1;
}

void colour(DayButtonLook &b, int weekday)
{
    const Rgb text = (weekday == 1 || weekday == 7) ? WeekendRed : Black;
    b.idleText = b.hoverText = b.focusText = text;
    b.idleBackground = b.focusBackground = White;
}

void markSelected(DayButtonLook &b)
{
    b.selected = true;
    b.idleText = b.focusText = SelectedText;
    b.idleBackground = b.focusBackground = SelectedBackground;
}

} // namespace

int WeekdaySundayFirst(const QDate &date)
{
    // Qt counts Monday 1 to Sunday 7; % 7 + 1 turns Sunday into 1, Monday into 2 and Saturday into
    // 7.
    return date.dayOfWeek() % 7 + 1;
}

MonthGridLayout LayoutMonthGrid(const QDate &date)
{
    MonthGridLayout grid;
    int y = GridTop;
    for (int i = 1; i <= DayButtonCount; ++i) {
        DayButtonLook &b = grid.buttons[i - 1];
        b.day = i;
        b.caption = QString::number(i);
        if (i > date.daysInMonth())
            continue;
        const int weekday = WeekdaySundayFirst(QDate(date.year(), date.month(), i));
        b.visible = true;
        colour(b, weekday);
        b.position = QPoint(columnX(weekday), y);
        if (weekday == 7)
            y += DayButtonSize.height() + 1;
        if (i == date.day()) {
            markSelected(b);
            grid.framePosition = b.position - QPoint(1, 1);
        }
    }
    return grid;
}

} // namespace orvo::calendar
