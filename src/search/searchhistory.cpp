/*
 * Keeps the search keywords in an INI file. The free functions work on the file's bytes: they read
 * the joined "Con" value and split it, or they write "NCon" and append to "Con". SearchHistory
 * reads the file at its path, passes the bytes through those functions and writes the result back
 * atomically.
 */
#include "search/searchhistory.h"

#include "core/atomicfile.h"
#include "core/inifile.h"
#include "core/rundir.h"

namespace orvo::search {
namespace {

const QString Section = QStringLiteral("List");
const QString AllKey = QStringLiteral("Con");
const QString LastKey = QStringLiteral("NCon");

} // namespace

const QString SearchHistory::Separator = QStringLiteral("[%Mark19860107%]");

SearchHistory::SearchHistory() : m_path(dataPath(QStringLiteral("/Search_History.xml"))) {}

SearchHistory::SearchHistory(QString path) : m_path(std::move(path)) {}

QStringList splitHistory(const QString &value)
{
    // Without this check an empty value would split into a list holding one empty keyword.
    if (value.isEmpty())
        return {};
    return value.split(SearchHistory::Separator);
}

QStringList historyKeywords(const QByteArray &file)
{
    return splitHistory(ini::read(file, Section, AllKey).value_or(QString()));
}

Result<QByteArray> historyWithKeyword(const QByteArray &file, const QString &keyword)
{
    const QString all = ini::read(file, Section, AllKey).value_or(QString());
    Result<QByteArray> written = ini::write(file, Section, LastKey, keyword);
    // A failed first write is returned as it is. A keyword already in the list leaves "Con"
    // unchanged, so its place stays where it was.
    if (!written || splitHistory(all).contains(keyword))
        return written;
    return ini::write(*written, Section, AllKey,
                      all.isEmpty() ? keyword : all + SearchHistory::Separator + keyword);
}

QStringList SearchHistory::keywords() const
{
    return historyKeywords(readWholeFile(m_path).valueOr({}));
}

Status SearchHistory::add(const QString &keyword) const
{
    const QByteArray old = readWholeFile(m_path).valueOr({});
    ORVO_TRY(changed, historyWithKeyword(old, keyword));
    return writeFileAtomically(m_path, *changed);
}

Status SearchHistory::clear() const
{
    return IniFile(m_path).remove(Section, AllKey);
}

} // namespace orvo::search
