/*
 * Converts Gregorian dates to Chinese lunar dates and back, and names the zodiac animal and solar
 * term of a day, all from packed per-year words in the included tables. Each lunar year's word
 * yields its new-year day, its leap month and the 29- or 30-day length of each month slot. toLunar
 * walks those slots forward from the new-year day, and toSolar adds them up to the wanted slot.
 * Both check the covered range first, which keeps the table indexing in bounds.
 */
#include "calendar/lunarcalendar.h"

#include <array>
#include <cstdint>

namespace orvo::calendar {
namespace {

#include "calendar/lunartable.inc"

constexpr int RangeFirstYear = 1901;
constexpr int RangeLastYear = 2100;

const std::array<const char16_t *, 24> TermNames = {u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰", u"春分",
                                                    u"清明", u"谷雨", u"立夏", u"小满", u"芒种", u"夏至",
                                                    u"小暑", u"大暑", u"立秋", u"处暑", u"白露", u"秋分",
                                                    u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至"};

const std::array<const char16_t *, 12> Animals = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                                  u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};

// One lunar year of the table.
struct YearInfo {
    // Bits 0 to 3 hold the leap month (0 for none), bit 4 plus the slot is set for a 30-day slot,
    // and bits 17 and up hold the new year's day within its Gregorian year, counted from 1.
    std::uint32_t word;

    int leapMonth() const { return int(word & 0xF); }
    int monthCount() const { return leapMonth() ? 13 : 12; }
    int slotLength(int slot) const { return (word >> (4 + slot)) & 1 ? 30 : 29; }
    // The slot (0-based position in the year) of a month.
    int slotOf(int month, bool leap) const
    {
        const int lm = leapMonth();
        return month - 1 + ((lm && (month > lm || (month == lm && leap))) ? 1 : 0);
    }
    LunarDate dateAt(int year, int slot, int day) const
    {
        const int lm = leapMonth();
        // With leap month 4, slots 0 to 3 are months 1 to 4, slot 4 is leap month 4 and slot 5 is
        // month 5; slotOf maps back the same way, so leap month 4 gives 3 + 1 = 4.
        if (lm == 0 || slot < lm)
            return {year, slot + 1, day, false};
        return {year, slot == lm ? lm : slot, day, slot == lm};
    }
};

YearInfo yearInfo(int lunarYear)
{
    // The year must lie in the table; callers check the range first.
    return {YearTable[lunarYear - TableFirstYear]};
}

QDate newYearDay(int lunarYear)
{
    const int dayOfYear = int(yearInfo(lunarYear).word >> 17);
    return QDate(lunarYear, 1, 1).addDays(dayOfYear - 1);
}

bool inRange(const QDate &date)
{
    return date.isValid() && date >= LunarCalendar::firstDate() && date <= LunarCalendar::lastDate();
}

Error outOfRange()
{
    return failure(QStringLiteral("The lunar calendar covers %1 to %2 only.")
                       .arg(LunarCalendar::firstDate().toString(Qt::ISODate),
                            LunarCalendar::lastDate().toString(Qt::ISODate)));
}

} // namespace

QDate LunarCalendar::firstDate()
{
    return QDate(RangeFirstYear, 1, 1);
}
QDate LunarCalendar::lastDate()
{
    return QDate(RangeLastYear, 12, 31);
}

Result<LunarDate> LunarCalendar::toLunar(const QDate &date)
{
    if (!inRange(date))
        return outOfRange();
    int year = date.year();
    // A date before this Gregorian year's lunar new year belongs to the lunar year that began the
    // year before.
    if (date < newYearDay(year))
        --year;
    const YearInfo info = yearInfo(year);
    qint64 offset = newYearDay(year).daysTo(date);
    for (int slot = 0; slot < info.monthCount(); ++slot) {
        if (offset < info.slotLength(slot))
            return info.dateAt(year, slot, int(offset) + 1);
        offset -= info.slotLength(slot);
    }
    return outOfRange(); // unreachable with a consistent table
}

Result<QDate> LunarCalendar::toSolar(const LunarDate &lunar)
{
    if (lunar.year < TableFirstYear || lunar.year > TableLastYear || lunar.month < 1 || lunar.month > 12)
        return outOfRange();
    const YearInfo info = yearInfo(lunar.year);
    if (lunar.leap && info.leapMonth() != lunar.month)
        return failure(
            QStringLiteral("Lunar year %1 has no leap month %2.").arg(lunar.year).arg(lunar.month));
    const int slot = info.slotOf(lunar.month, lunar.leap);
    if (lunar.day < 1 || lunar.day > info.slotLength(slot))
        return failure(QStringLiteral("That lunar month has no day %1.").arg(lunar.day));
    int days = lunar.day - 1;
    for (int s = 0; s < slot; ++s)
        days += info.slotLength(s);
    const QDate date = newYearDay(lunar.year).addDays(days);
    // A lunar date inside the table can still land outside the Gregorian range near either end.
    if (!inRange(date))
        return outOfRange();
    return date;
}

QString LunarCalendar::zodiac(int lunarYear)
{
    // Adding 12 before the second modulo keeps years before 1900 at a non-negative index; 2021
    // gives 121 % 12 = 1, the ox.
    const int index = ((lunarYear - 1900) % 12 + 12) % 12;
    return QString::fromUtf16(Animals[index]);
}

Result<QString> LunarCalendar::zodiacOf(const QDate &date)
{
    ORVO_TRY(lunar, toLunar(date));
    return zodiac(lunar->year);
}

QString LunarCalendar::solarTerm(const QDate &date)
{
    if (!inRange(date))
        return {};
    const std::uint64_t word = TermTable[date.year() - RangeFirstYear];
    // Each month holds two terms, the first before the 10th, the second after.
    const int term = (date.month() - 1) * 2 + (date.day() >= 15 ? 1 : 0);
    // For 20 March the term is (3 - 1) * 2 + 1 = 5, the sixth name; its day is the term's base day
    // plus the 2-bit offset at bit 2 * term of the year's word.
    const int day = TermBaseDay[term] + int((word >> (2 * term)) & 3);
    return date.day() == day ? QString::fromUtf16(TermNames[term]) : QString();
}

QString LunarCalendar::solarTerm(const LunarDate &lunar)
{
    const auto date = toSolar(lunar);
    // An impossible lunar date, or one outside the range, has no term.
    return date ? solarTerm(*date) : QString();
}

} // namespace orvo::calendar
