#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace orvo::search {

// The keywords searched so far, oldest first, in "/Search_History.xml": an
// INI file whose section "List" holds "Con", every keyword joined by
// "[%Mark19860107%]", and "NCon", the last keyword searched. Values are read
// with the INI limit of 10 239 bytes, so a longer history reads cut.
class SearchHistory {
public:
    SearchHistory(); // the file in the run directory
    explicit SearchHistory(QString path);

    static const QString Separator;

    QStringList keywords() const;
    // Remembers a keyword as typed: "NCon" always, "Con" only when no keyword
    // there equals it exactly (a known keyword keeps its place).
    Status add(const QString &keyword) const;
    // Forgets every keyword; "NCon" stays.
    Status clear() const;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// The pieces of a "Con" value; an empty value has none.
QStringList splitHistory(const QString &value);

// The same rules on the file's bytes: the keywords a history file holds, and
// the file with a keyword added (an error for a keyword the format cannot
// hold, such as one with a line break).
QStringList historyKeywords(const QByteArray &file);
Result<QByteArray> historyWithKeyword(const QByteArray &file, const QString &keyword);

} // namespace orvo::search
