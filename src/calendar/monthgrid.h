#pragma once

#include <QDate>
#include <QPoint>
#include <QSize>
#include <QString>

#include <array>

namespace orvo::calendar {

struct Rgb {
    int red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

inline constexpr Rgb White{255, 255, 255};
inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb WeekendRed{255, 0, 0};
inline constexpr Rgb SelectedText{128, 0, 0};
inline constexpr Rgb SelectedBackground{255, 128, 0};

inline constexpr int DayButtonCount = 31;
inline constexpr QSize DayButtonSize{55, 44};
inline constexpr int GridTop = 29; // the top of the first row in the canvas

// How one day button looks. Buttons past the month's end are hidden and keep
// everything else as it was.
struct DayButtonLook {
    int day = 0; // the button's tag, 1 to 31
    QString caption;
    bool visible = false;
    QPoint position;     // top left within the canvas
    Rgb idleText;        // text when idle
    Rgb hoverText;       // text with the mouse over it
    Rgb focusText;       // text with the focus
    Rgb idleBackground;  // background when idle
    Rgb focusBackground; // background with the focus
    bool selected = false;
};

// Everything the month grid shows for one date: the 31 day buttons (index 0
// is the form's own button, 1 to 30 its copies) and the frame behind the
// selected day.
struct MonthGridLayout {
    std::array<DayButtonLook, DayButtonCount> buttons;
    QPoint framePosition; // top left of the frame label
};

// The weekday of a date, 1 for Sunday to 7 for Saturday.
int WeekdaySundayFirst(const QDate &date);

// The grid for the month of the date, with the date's day selected.
MonthGridLayout LayoutMonthGrid(const QDate &date);

} // namespace orvo::calendar
