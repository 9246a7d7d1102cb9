#include "diary/diarydelete.h"

#include "diary/datetexts.h"
#include "diary/dirtree.h"

#include <QFile>
#include <QFileInfo>

namespace orvo::diary {

DeleteQuestion deleteQuestion(QDate date, DeleteScope scope)
{
    const QString when =
        formatDate(QString::fromUtf16(scope == DeleteScope::Month ? MonthPattern : DayPattern), date);
    return {QStringLiteral("您真的要删除 ") + when + QStringLiteral(" 的日记吗?"),
            QStringLiteral("删除日记")};
}

DeleteOutcome deleteEntries(const DiaryStore &store, QDate date, DeleteScope scope)
{
    DeleteOutcome outcome;
    if (!date.isValid())
        return outcome;
    const QString month = store.monthDirectory(date);
    if (scope == DeleteScope::Day) {
        const QString entry = store.entryPath(date);
        QFile::setPermissions(entry, QFile::permissions(entry) | QFile::WriteOwner);
        QFile::remove(entry);
    }
    if (QFileInfo(month).isDir() && (scope == DeleteScope::Month || !holdsEntryFiles(month)))
        outcome.removedMonth = removeTree(month);
    const QString year = store.yearDirectory(date.year());
    if (QFileInfo(year).isDir() && !holdsEntryFiles(year))
        outcome.removedYear = removeTree(year);
    return outcome;
}

} // namespace orvo::diary
