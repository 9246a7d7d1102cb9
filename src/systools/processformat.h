#pragma once

#include <QString>

// How the process manager writes numbers and version lines.
namespace orvo::systools {

// Upper-case hexadecimal, "0" in front up to eight digits (1240 -> 000004D8).
// Wider numbers (64-bit addresses) keep all their digits.
QString hex8(quint64 number);

// Up to 13 significant digits, no trailing zeros (1, 12.5, 123.46).
QString decimalText(double number);

// Bytes divided by 1024, rounded to two decimals, then " KB" (0.98 KB).
QString kbText(quint64 bytes);

// "label：" padded with blanks to 12 GBK bytes (none when already 12 or
// longer), then the value.
QString versionLine(const QString &label, const QString &value);

} // namespace orvo::systools
