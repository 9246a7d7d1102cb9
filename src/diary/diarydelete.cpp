/*
 * Builds the confirmation text for deleting a day or a month, and performs the deletion.
 * Afterwards, any month or year directory left without entry files on disk is removed.
 */
#include "diary/diarydelete.h"

#include "diary/datetexts.h"
#include "diary/dirtree.h"

#include <QFile>
#include <QFileInfo>

namespace orvo::diary {

DeleteQuestion deleteQuestion(QDate date, DeleteScope scope)
{
    // Example: 2008-02-14 with Day gives "2008年2月14日", and with Month gives "2008年2月".
    const QString when =
        formatDate(QString::fromUtf16(scope == DeleteScope::Month ? MonthPattern : DayPattern), date);
    return {QStringLiteral("您真的要删除 ") + when + QStringLiteral(" 的日记吗?"),
            QStringLiteral("删除日记")};
}

Result<RemovedDirectories> deleteEntries(const DiaryStore &store, QDate date, DeleteScope scope)
{
    if (!date.isValid())
        return failure(DeleteProblem::NoDate, QStringLiteral("没有选择日期"));
    RemovedDirectories outcome;
    const QString month = store.monthDirectory(date);
    bool entryKept = false;
    if (scope == DeleteScope::Day) {
        const QString entry = store.entryPath(date);
        // Write permission is added so a read-only entry can be removed. An entry that was already
        // missing does not count as kept.
        QFile::setPermissions(entry, QFile::permissions(entry) | QFile::WriteOwner);
        entryKept = !QFile::remove(entry) && QFile::exists(entry);
    }
    // Month scope always removes the month; Day scope removes it only when no entry file is left.
    // The year is judged in both cases, and a kept entry is reported only after this cleanup.
    if (QFileInfo(month).isDir() && (scope == DeleteScope::Month || !holdsEntryFiles(month)))
        outcome.removedMonth = removeTree(month);
    const QString year = store.yearDirectory(date.year());
    if (QFileInfo(year).isDir() && !holdsEntryFiles(year))
        outcome.removedYear = removeTree(year);
    if (entryKept)
        return failure(DeleteProblem::EntryKept, QStringLiteral("日记文件不能删除"));
    return outcome;
}

} // namespace orvo::diary
