/*
 * Builds the one-line description of a day from its Gregorian date, lunar date, zodiac animal and
 * solar term.
 */
#include "calendar/lunarline.h"

#include "calendar/lunarcalendar.h"

namespace orvo::calendar {

QString FormatLunarLine(const QDate &date)
{
    const auto lunar = LunarCalendar::toLunar(date);
    // Out of range, the lunar fields fall back to zeros and "not leap", and the animal and term
    // stay empty; the Gregorian part is always filled.
    const LunarDate l = lunar.valueOr(LunarDate{});
    const QString animal = lunar ? LunarCalendar::zodiac(l.year) : QString();
    QString line = QStringLiteral("[%1] [%2年%3月%4日]  [农历]:%5-%6-%7  [闰月]:%8")
                       .arg(animal)
                       .arg(date.year())
                       .arg(date.month())
                       .arg(date.day())
                       .arg(l.year)
                       .arg(l.month)
                       .arg(l.day)
                       .arg(l.leap ? QStringLiteral("真") : QStringLiteral("假"));
    const QString term = lunar ? LunarCalendar::solarTerm(date) : QString();
    if (!term.isEmpty())
        line += QStringLiteral("  [节气]:") + term;
    return line;
}

} // namespace orvo::calendar
