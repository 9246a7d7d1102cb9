#include "calendar/clockface.h"

#include <cmath>

namespace orvo::calendar {
namespace {

// The dial is divided by 6.28, not 2 pi: the hands are drawn as they always
// were, a hair short of a full turn.
constexpr double TurnFactor = 6.28;

QString twoDigits(int n)
{
    return (QStringLiteral("0") + QString::number(n)).right(2);
}

QPoint handEnd(double marks, int length)
{
    const double a = marks * TurnFactor / 60.0;
    return {int(std::trunc(ClockCentre.x() + length * std::cos(a))),
            int(std::trunc(ClockCentre.y() + length * std::sin(a)))};
}

} // namespace

QString DigitalTime(const QTime &time)
{
    return twoDigits(time.hour()) + QStringLiteral(" : ") + twoDigits(time.minute()) + QStringLiteral(" : ") +
           twoDigits(time.second());
}

int HourHandPosition(const QTime &time)
{
    return int(std::trunc(time.hour() * 5 + time.minute() / 12.0 - 15));
}

ClockFace DrawClockFace(const QTime &time)
{
    ClockFace face;
    face.digitalTime = DigitalTime(time);
    face.hour = {handEnd(HourHandPosition(time), 35), 3, Rgb{0, 0, 255}};
    face.minute = {handEnd(time.minute() - 15, 47), 2, Black};
    face.second = {handEnd(time.second() - 15, 60), 1, Black};
    return face;
}

} // namespace orvo::calendar
