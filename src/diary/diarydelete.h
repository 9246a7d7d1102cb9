#pragma once

#include "core/result.h"
#include "diary/diarystore.h"

namespace orvo::diary {

// What a deletion removes: the selected day's entry, or its whole month (when
// the month tree's selected node is a month).
enum class DeleteScope { Day, Month };

struct DeleteQuestion {
    QString text;
    QString title;
};

// "您真的要删除 2008年2月14日 的日记吗?" (or "2008年2月" for a month), title "删除日记".
DeleteQuestion deleteQuestion(QDate date, DeleteScope scope);

struct RemovedDirectories {
    bool removedMonth = false; // the month directory went (a month, or the last day of a month)
    bool removedYear = false;  // the year held no entry any more and its directory went
};

// The codes of deleteEntries' errors; the first (0) is success.
// NoDate: nothing is selected. EntryKept: the day's file could not be removed
// (the month and year directories were still judged, as after a removal).
enum class DeleteProblem { None, NoDate, EntryKept };

// Deletes after the user said Yes. Whether a month or a year is left empty is
// judged from the files on disk, never from what a window shows: a day that
// leaves its month without ".DIL" files removes the month directory, and a year
// left without ".DIL" files removes the year directory.
Result<RemovedDirectories> deleteEntries(const DiaryStore &store, QDate date, DeleteScope scope);

} // namespace orvo::diary
