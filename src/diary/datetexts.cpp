/*
 * Makes the diary's date texts: patterns filled by plain substring replacement, Chinese weekday
 * names, and month-tree labels. It also makes the zero-padded "yyyy-mm-dd" search-result text,
 * which dateOfResultText parses back into a date.
 */
#include "diary/datetexts.h"

#include <QStringList>

namespace orvo::diary {

QString formatDate(const QString &pattern, QDate date)
{
    QString text = pattern;
    // Numbers carry no padding: 2008-02-04 turns "%y年%m月%d日" into "2008年2月4日".
    text.replace(QStringLiteral("%y"), QString::number(date.year()));
    text.replace(QStringLiteral("%m"), QString::number(date.month()));
    text.replace(QStringLiteral("%d"), QString::number(date.day()));
    return text;
}

QString weekdayText(QDate date)
{
    static const QString numerals[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                       QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                       QStringLiteral("日")};
    const int day = date.dayOfWeek(); // 1 Monday .. 7 Sunday
    // An invalid date gives a dayOfWeek outside 1 to 7, and so empty text.
    return day >= 1 && day <= 7 ? QStringLiteral("星期") + numerals[day - 1] : QString();
}

QString titleText(QDate date)
{
    return formatDate(QString::fromUtf16(TitlePattern), date) + QString(10, u' ') + weekdayText(date);
}

QString monthNodeText(int month)
{
    return QString::number(month) + QStringLiteral(" 月");
}

QString dayNodeText(int day)
{
    return QString::number(day) + QStringLiteral(" 日");
}

QString resultText(QDate date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'));
}

std::optional<QDate> dateOfResultText(const QString &text)
{
    // Accepts unpadded parts such as "2008-2-14". "2008-2-30" splits and parses but is not a valid
    // date, so it yields nothing. A leading minus adds a fourth part, so it is rejected.
    const QStringList parts = text.trimmed().split(u'-');
    if (parts.size() != 3)
        return std::nullopt;
    bool okYear = false, okMonth = false, okDay = false;
    const QDate date(parts[0].toInt(&okYear), parts[1].toInt(&okMonth), parts[2].toInt(&okDay));
    if (!okYear || !okMonth || !okDay || !date.isValid())
        return std::nullopt;
    return date;
}

} // namespace orvo::diary
