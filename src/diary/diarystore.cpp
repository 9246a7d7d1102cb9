/*
 * Maps dates to paths below the root as year, two-digit month and two-digit day plus ".DIL", and
 * finds existing entries by scanning directories, because nothing else records them. Reads return
 * the whole file. Writes go through an atomic file write of the RTF followed by the mark byte.
 */
#include "diary/diarystore.h"

#include "core/atomicfile.h"
#include "core/rundir.h"
#include "core/text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace orvo::diary {

QByteArray newEntryTemplate()
{
    return QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052"
                             "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
                             "\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs18\\tab\\par\r\n"
                             "}\r\n");
}

bool isEntryFileName(const QString &name)
{
    // Only the suffix is checked, so "x.dil" passes here; daysOfMonth then filters by the leading
    // characters.
    return name.endsWith(QStringLiteral(".DIL"), Qt::CaseInsensitive);
}

DiaryStore::DiaryStore(QString root) : m_root(std::move(root)) {}

DiaryStore DiaryStore::inRunDirectory()
{
    return DiaryStore(dataPath(QStringLiteral("DIARY")));
}

QString DiaryStore::yearDirectory(int year) const
{
    return m_root + u'/' + QString::number(year);
}

QString DiaryStore::monthDirectory(QDate date) const
{
    // For 2024-03-07 this gives root/2024/03.
    return yearDirectory(date.year()) + u'/' + QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0'));
}

QString DiaryStore::entryPath(QDate date) const
{
    const QDir month(monthDirectory(date));
    const QString name = QStringLiteral("%1.DIL").arg(date.day(), 2, 10, QChar(u'0'));
    // The upper-case name is tried first; only when it is missing does a case-insensitive filter
    // find, for example, "07.dil", taking the first by name when several differ only in case.
    if (!QFileInfo(month.filePath(name)).isFile()) {
        // Name filters without QDir::CaseSensitive match in any case.
        const QStringList others = month.entryList({name}, QDir::Files | QDir::Hidden, QDir::Name);
        if (!others.isEmpty())
            return month.filePath(others.first());
    }
    // With no match the upper-case name is returned, which is the name a new entry is created
    // under.
    return month.filePath(name);
}

bool DiaryStore::hasEntry(QDate date) const
{
    return date.isValid() && QFileInfo(entryPath(date)).isFile();
}

Result<QByteArray> DiaryStore::readEntry(const QString &path)
{
    return readWholeFile(path);
}

Status DiaryStore::writeEntry(const QString &path, const QByteArray &rtf, WeatherMark mark)
{
    // The weather byte follows the RTF directly, so readEntry returns it as the file's last byte.
    return writeFileAtomically(path, rtf + markByte(mark));
}

bool DiaryStore::makeDirectoriesFor(QDate date) const
{
    return date.isValid() && QDir().mkpath(monthDirectory(date));
}

QList<int> DiaryStore::daysOfMonth(int year, int month) const
{
    const QDate first(year, month, 1);
    // A month outside 1 to 12, or an invalid year, gives an empty list.
    if (!first.isValid())
        return {};
    const QDir dir(monthDirectory(first));
    QList<int> days;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!isEntryFileName(name))
            continue;
        const int day = static_cast<int>(leadingNumber(name.left(2)));
        // Files that differ only in case give one day. The range 1 to 31 is not checked against
        // the month's real length.
        if (day >= 1 && day <= 31 && !days.contains(day))
            days.append(day);
    }
    std::sort(days.begin(), days.end());
    return days;
}

QList<QList<int>> DiaryStore::daysOfYear(int year) const
{
    QList<QList<int>> months;
    for (int month = 1; month <= 12; ++month)
        months.append(daysOfMonth(year, month));
    return months;
}

QStringList DiaryStore::yearsWithEntries() const
{
    QStringList years;
    for (const QString &name : QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const qint64 number = leadingNumber(name);
        // The directory name itself is kept, not the parsed number; QDir::Name gives ascending
        // order.
        if (number >= 1000 && number <= 9999)
            years.append(name);
    }
    return years;
}

} // namespace orvo::diary
