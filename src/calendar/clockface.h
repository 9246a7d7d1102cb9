#pragma once

#include "calendar/monthgrid.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QTime>

namespace orvo::calendar {

inline constexpr QPoint ClockCentre{96, 95};

struct ClockHand {
    QPoint end; // the hand runs from ClockCentre to here
    int penWidth = 1;
    Rgb colour;
};

// What the clock canvas shows at a time: three hands over a small hub, and
// the digital time below the canvas.
struct ClockFace {
    QString digitalTime;
    ClockHand hour, minute, second;
    QRect hub{94, 93, 4, 4}; // the hub's ellipse fills this, pen width 2, black
};

// "09 : 05 : 07" for 9:05:07.
QString DigitalTime(const QTime &time);

// The hour hand's place in minute marks, 15 marks before the 3 o'clock
// direction: at 12:00 it is 45 (up), at 3:00 0 (right), at 3:30 2. It moves
// one mark every 12 minutes.
int HourHandPosition(const QTime &time);

ClockFace DrawClockFace(const QTime &time);

} // namespace orvo::calendar
