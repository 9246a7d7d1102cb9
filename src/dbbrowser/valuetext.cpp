/*
 * Turns one stored value of a TableData into text, reading the vector chosen by the field's kind.
 * The null flag is checked first, so NULL gives empty text for every kind. Currency and date/time
 * texts come from helpers that are also usable on their own.
 */
#include "dbbrowser/valuetext.h"

#include <QDate>
#include <QLocale>

#include <cmath>

namespace orvo::dbbrowser {

QString currencyText(qint64 tenThousandths)
{
    // Currency is exact to 1/10000: built from the integer, not from a double.
    const QLocale locale = QLocale::system();
    const bool negative = tenThousandths < 0;
    // Negating in unsigned arithmetic avoids overflow for the most negative qint64.
    const quint64 magnitude = negative ? quint64(0) - quint64(tenThousandths) : quint64(tenThousandths);
    // Example: -12345600 gives magnitude 12345600 and fraction "5600", chopped to "56", so the
    // text is "-1234.56" under a '.' locale. A value of 10000 gives just "1".
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString text = QString::number(magnitude / 10000);
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction;
    return negative ? locale.negativeSign() + text : text;
}

QString dateTimeText(double days)
{
    // The whole part counts days from 1899-12-30, also before it; the
    // fraction is the time of day whatever the sign.
    double whole = std::trunc(days);
    // Rounds the fraction's absolute value to seconds. Example: -1.25 gives 1899-12-29 06:00:00.
    // If rounding reaches a full day, it carries over: 0.9999999 becomes 1899-12-31 00:00:00.
    qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += days < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                             int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

QString valueText(const TableData &table, int row, int field)
{
    const FieldKind kind = table.fields[size_t(field)].kind;
    const ColumnValues &values = table.columns[size_t(field)];
    if (values.nulls[size_t(row)])
        return QString();
    switch (kind) {
    case FieldKind::Integer:
        return QString::number(values.ints[size_t(row)]);
    case FieldKind::Single:
        return QString::asprintf("%.4f", values.reals[size_t(row)]);
    case FieldKind::Double:
        return QString::asprintf("%.8f", values.reals[size_t(row)]);
    case FieldKind::Currency:
        return currencyText(values.ints[size_t(row)]);
    case FieldKind::DateTime:
        return dateTimeText(values.reals[size_t(row)]);
    case FieldKind::YesNo:
        return values.ints[size_t(row)] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldKind::Text:
        return values.texts[size_t(row)];
    case FieldKind::Binary:
        return QStringLiteral("[BLOB]");
    case FieldKind::Other:
        break;
    }
    // Reached for Other and for any value outside the listed kinds.
    return QStringLiteral("UN_KNOW");
}

} // namespace orvo::dbbrowser
