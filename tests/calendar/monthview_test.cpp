/*
 * Tests the pure layout and value functions behind the calendar's month view, date boxes and
 * clock. LayoutMonthGrid is checked for button positions, hidden days in short months, weekend and
 * selection colours and the selection frame. The date-box tests step the year, month and day texts
 * with the arrows, clamp the day after a month or year change, and fall back to the last valid
 * date when the texts form none. DrawClockFace is checked for hand end points, pen widths, the
 * hour-hand colour and the digital text.
 */
#include "calendar/clockface.h"
#include "calendar/dateboxes.h"
#include "calendar/monthgrid.h"

#include "printers.h"

#include <gtest/gtest.h>

using namespace orvo::calendar;

namespace {

const DayButtonLook &button(const MonthGridLayout &grid, int day)
{
    // Buttons are stored in day order, so day n is at index n - 1.
    return grid.buttons[day - 1];
}

int visibleCount(const MonthGridLayout &grid)
{
    int n = 0;
    for (const auto &b : grid.buttons)
        n += b.visible ? 1 : 0;
    return n;
}

} // namespace

TEST(LayoutMonthGrid, ThirtyOneDayMonthStartingOnSaturdayUsesSixRows)
{
    // Columns are 56 pixels apart starting at x 2, rows 45 pixels apart starting at y 29. Day 1
    // falls in column 6 (x 338), and day 30 is 35 cells from the first cell, giving row 5, column
    // 0, so y is 29 + 5 * 45 = 254.
    const MonthGridLayout grid = LayoutMonthGrid(QDate(2022, 1, 10)); // 1 January 2022 is a Saturday
    EXPECT_EQ(button(grid, 1).position, QPoint(338, 29));
    EXPECT_EQ(button(grid, 2).position, QPoint(2, 74));
    EXPECT_EQ(button(grid, 30).position, QPoint(2, 254));
    EXPECT_EQ(button(grid, 31).position, QPoint(58, 254));
    EXPECT_EQ(visibleCount(grid), 31);
}

TEST(LayoutMonthGrid, ColumnsRunFromSundayToSaturday)
{
    const MonthGridLayout grid = LayoutMonthGrid(QDate(2023, 1, 1)); // 1 January 2023 is a Sunday
    const int xs[] = {2, 58, 114, 170, 226, 282, 338};
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(button(grid, day).position, QPoint(xs[day - 1], 29)) << "day " << day;
    EXPECT_EQ(button(grid, 8).position, QPoint(2, 74));
}

TEST(LayoutMonthGrid, FebruaryHidesTheDaysItLacks)
{
    struct Case {
        QDate date;
        int days;
    };
    // 2100 and 2000 cover the century rule: 2100 is not a leap year, 2000 is.
    for (const Case c : {Case{QDate(2023, 2, 1), 28}, Case{QDate(2024, 2, 1), 29},
                         Case{QDate(2100, 2, 1), 28}, Case{QDate(2000, 2, 1), 29}}) {
        const MonthGridLayout grid = LayoutMonthGrid(c.date);
        for (int day = 28; day <= 31; ++day)
            EXPECT_EQ(button(grid, day).visible, day <= c.days)
                << qPrintable(c.date.toString(Qt::ISODate)) << " day " << day;
    }
}

TEST(LayoutMonthGrid, WeekendsAreRedAndTheSelectedDayDarkRedOnOrangeInItsFrame)
{
    const MonthGridLayout grid = LayoutMonthGrid(QDate(2022, 1, 15)); // a Saturday
    const DayButtonLook &saturday = button(grid, 8), &sunday = button(grid, 9), &monday = button(grid, 10);
    for (const auto *b : {&saturday, &sunday}) {
        EXPECT_EQ(b->idleText, WeekendRed) << "day " << b->day;
        EXPECT_EQ(b->hoverText, WeekendRed);
        EXPECT_EQ(b->focusText, WeekendRed);
        EXPECT_EQ(b->idleBackground, White);
    }
    EXPECT_EQ(monday.idleText, Black);
    EXPECT_EQ(monday.focusBackground, White);

    const DayButtonLook &selected = button(grid, 15);
    EXPECT_TRUE(selected.selected);
    EXPECT_EQ(selected.idleText, SelectedText);
    EXPECT_EQ(selected.focusText, SelectedText);
    EXPECT_EQ(selected.hoverText, WeekendRed) << "the mouse-over colour stays the weekday's";
    EXPECT_EQ(selected.idleBackground, SelectedBackground);
    EXPECT_EQ(selected.focusBackground, SelectedBackground);
    // Day 15 is 20 cells after the first cell, in row 2, column 6, which by the spacing above puts
    // its button at (338, 119); the expected frame sits one pixel up and to the left of that.
    EXPECT_EQ(grid.framePosition, QPoint(337, 118));
    EXPECT_FALSE(button(grid, 14).selected);
}

TEST(DateBoxes, ArrowsStepAndWrapAsTheButtonsDo)
{
    struct Case {
        const char *what;
        DateArrow arrow;
        QDate selected;
        const char *box;
        const char *expected;
    };
    const Case cases[] = {
        {"month 12 forward", DateArrow::NextMonth, QDate(2024, 12, 5), "12", "1"},
        {"month 1 back", DateArrow::PreviousMonth, QDate(2024, 1, 5), "1", "12"},
        {"day 31 forward", DateArrow::NextDay, QDate(2024, 1, 31), "31", "1"},
        {"day 1 back in February", DateArrow::PreviousDay, QDate(2023, 2, 1), "1", "28"},
        {"year back", DateArrow::PreviousYear, QDate(2024, 1, 1), "2024", "2023"},
        {"year forward", DateArrow::NextYear, QDate(2100, 1, 1), "2100", "2101"},
    };
    for (const Case &c : cases) {
        // ArrowStepFor supplies the step and the bounds for the box; going past either bound wraps
        // to the other, so month 12 forward gives 1, and day 1 back in February 2023 gives 28
        // because the day's bound is that month's length. Year 2100 forward gives 2101, so that
        // bound lies beyond the date range used here.
        const ArrowStep s = ArrowStepFor(c.arrow, c.selected);
        EXPECT_EQ(StepDateBox(QString::fromUtf8(c.box), s.step, s.maximum, s.minimum),
                  QString::fromUtf8(c.expected))
            << c.what;
    }
}

TEST(DateBoxes, MonthStepFromThe31stClampsTheDay)
{
    for (const int year : {2023, 2024}) {
        DateSelection selection(QDate(year, 3, 31));
        DateBoxTexts boxes = BoxesOf(selection.date());
        const ArrowStep s = ArrowStepFor(DateArrow::PreviousMonth, selection.date());
        boxes.month = StepDateBox(boxes.month, s.step, s.maximum, s.minimum);
        // Stepping March 31 back gives February 31, which is no date, so ClampedDayText must
        // supply the month's last day: 28 in 2023, 29 in 2024.
        const auto clamped = ClampedDayText(boxes);
        ASSERT_TRUE(clamped.has_value());
        boxes.day = *clamped;
        EXPECT_EQ(selection.update(boxes), QDate(year, 2, QDate(year, 2, 1).daysInMonth()));
    }
}

TEST(DateBoxes, YearStepFrom29FebruaryLandsOnThe28th)
{
    EXPECT_EQ(ClampedDayText({"2025", "2", "29"}), QStringLiteral("28"));
    // nullopt both when the day already fits (29 February 2028 exists) and when no month can be
    // formed (month 13).
    EXPECT_EQ(ClampedDayText({"2028", "2", "29"}), std::nullopt);
    EXPECT_EQ(ClampedDayText({"2025", "13", "31"}), std::nullopt);
}

TEST(DateBoxes, TextsThatFormNoDateKeepTheLastValidDate)
{
    const QDate last(2024, 5, 28);
    const DateBoxTexts invalid[] = {{"2024", "13", "1"}, {"2024", "0", "1"},  {"2024", "2", "30"},
                                    {"abc", "5", "1"},   {"", "5", "1"},      {"2024", "5", ""},
                                    {"0", "5", "1"},     {"2024", "5x", "1"}, {"-2024", "5", "1"}};
    for (const DateBoxTexts &boxes : invalid) {
        DateSelection selection(last);
        EXPECT_EQ(selection.update(boxes), last)
            << qPrintable(boxes.year + u'-' + boxes.month + u'-' + boxes.day);
    }
    DateSelection selection(last);
    // Surrounding spaces are accepted, unlike the letters, empty texts, zero and sign in the cases
    // above.
    EXPECT_EQ(selection.update({" 2025", "6 ", "30"}), QDate(2025, 6, 30));
}

TEST(ClockFace, HandsUseTheFactor628AndCutEndPoints)
{
    struct Case {
        QTime time;
        int hourPosition;
        QPoint hour, minute, second;
    };
    const Case cases[] = {
        // 3:30 - two marks past 3 o'clock; the minute hand's 141.99... is cut to 141.
        {QTime(3, 30, 0), 2, {130, 102}, {96, 141}, {96, 35}},
        {QTime(12, 0, 0), 45, {95, 60}, {96, 48}, {96, 35}},
        {QTime(3, 0, 0), 0, {131, 95}, {96, 48}, {96, 35}},
    };
    for (const Case &c : cases) {
        const ClockFace face = DrawClockFace(c.time);
        const QString at = c.time.toString();
        // The expected positions agree with counting minute marks from the 3 o'clock mark: 3:00
        // gives 0, 3:30 gives 2, 12:00 gives 45.
        EXPECT_EQ(HourHandPosition(c.time), c.hourPosition) << qPrintable(at);
        EXPECT_EQ(face.hour.end, c.hour) << qPrintable(at);
        EXPECT_EQ(face.minute.end, c.minute) << qPrintable(at);
        EXPECT_EQ(face.second.end, c.second) << qPrintable(at);
    }
    const ClockFace face = DrawClockFace(QTime(9, 5, 7));
    EXPECT_EQ(face.digitalTime, QStringLiteral("09 : 05 : 07"));
    EXPECT_EQ(face.hour.penWidth, 3);
    EXPECT_EQ(face.hour.colour, (Rgb{0, 0, 255}));
    EXPECT_EQ(face.minute.penWidth, 2);
    EXPECT_EQ(face.second.penWidth, 1);
}
