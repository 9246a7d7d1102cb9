#pragma once

#include "core/result.h"
#include "diary/weathermark.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvo::diary {

// What a new entry starts from: three lines ended by CR LF, 155 bytes, the
// font name 宋体 in GBK.
QByteArray newEntryTemplate();

// True for the name of an entry file: it ends in ".DIL", letters in any case
// (entries copied from Windows come in any case).
bool isEntryFileName(const QString &name);

// The diary's entries: one file per day, DIARY/<year>/<month, two digits>/
// <day, two digits>.DIL, holding the day's RTF followed by the WeatherMark.
// The presence of a file is the entry; there is no index.
class DiaryStore {
public:
    // root is the "DIARY" directory.
    explicit DiaryStore(QString root);
    // The store below the run directory.
    static DiaryStore inRunDirectory();

    const QString &root() const { return m_root; }
    // The day's existing entry file, whatever the case of its name ("14.dil"),
    // or the new file "<day>.DIL" when there is none.
    QString entryPath(QDate date) const;
    QString monthDirectory(QDate date) const;
    QString yearDirectory(int year) const;
    bool hasEntry(QDate date) const;

    // The whole file of an entry, weather byte included.
    static Result<QByteArray> readEntry(const QString &path);
    // Replaces the entry file with rtf followed by the mark, atomically: a
    // failed or interrupted save leaves the previous file. The month directory
    // must exist.
    static Status writeEntry(const QString &path, const QByteArray &rtf, WeatherMark mark);

    // Creates DIARY, the year and the month directory of the date where missing.
    bool makeDirectoriesFor(QDate date) const;

    // The day numbers of the month's entries, ascending: entry files (see
    // isEntryFileName) whose first two characters give a day from 1 to 31.
    QList<int> daysOfMonth(int year, int month) const;
    // daysOfMonth for the months 1 to 12 (index 0 is January).
    QList<QList<int>> daysOfYear(int year) const;

    // The names of the sub-directories of DIARY whose leading number has four
    // digits, ascending.
    QStringList yearsWithEntries() const;

private:
    QString m_root;
};

} // namespace orvo::diary
