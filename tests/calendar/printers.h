/*
 * Gives gtest PrintTo overloads for the Qt types these tests compare, so failed assertions show
 * strings, dates, points and lists as text instead of raw bytes.
 */
#pragma once

// Readable gtest output for the Qt types these tests compare.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"' << b.toStdString() << '"';
}
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << d.toString(Qt::ISODate).toStdString();
}
inline void PrintTo(const QPoint &p, std::ostream *os)
{
    *os << '(' << p.x() << ", " << p.y() << ')';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
// Prints the elements separated by commas, with no separator before the first.
inline void PrintTo(const QList<int> &l, std::ostream *os)
{
    *os << '[';
    for (int i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << l[i];
    *os << ']';
}
