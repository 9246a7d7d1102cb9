/*
 * Formatting helpers for the process manager's columns and version lines: hexadecimal ids, short
 * decimals, kilobyte sizes and labels padded by their GBK byte width.
 */
#include "systools/processformat.h"

#include "core/gbk.h"

#include <cmath>

namespace orvo::systools {

QString hex8(quint64 number)
{
    return QString::number(number, 16).toUpper().rightJustified(8, u'0');
}

QString decimalText(double number)
{
    return QString::number(number, 'g', 13);
}

QString kbText(quint64 bytes)
{
    // Rounds to hundredths before formatting, so 1536 bytes gives 1.5 and decimalText drops the
    // trailing zero.
    const double kb = std::round(double(bytes) / 1024.0 * 100.0) / 100.0;
    return decimalText(kb) + QStringLiteral(" KB");
}

QString versionLine(const QString &label, const QString &value)
{
    constexpr qsizetype LabelWidth = 12;
    const QString head = label + QStringLiteral("：");
    const qsizetype blanks = qMax<qsizetype>(0, LabelWidth - gbk::byteLength(head));
    return head + QString(blanks, u' ') + value;
}

} // namespace orvo::systools
