#pragma once

#include "core/result.h"
#include "diary/diarystore.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace orvo::diary {

enum class DiaryBackupKind { Day, Month, Year, All };

// The user's answer to "是否保存日记库中已经编写的原始日记?" (Yes, No, Cancel).
enum class RestoreAnswer { KeepExisting, DropExisting, Cancel };

inline constexpr char16_t BackupDialogTitle[] = u"请输入要保存日记备份的文件名";
inline constexpr char16_t RestoreDialogTitle[] = u"请选择要还原的日记备份文件";
inline constexpr char16_t BackupFilter[] = u"日记备份文件(*.DBAK)|*.DBAK";
inline constexpr char16_t BackupExtension[] = u".DBAK";
inline constexpr char16_t RestoreQuestionText[] = u"是否保存日记库中已经编写的原始日记?";
inline constexpr char16_t RestoreQuestionTitle[] = u"保存原始日记?";

struct RestoreReport {
    bool restored = false; // false when the user cancelled
    QStringList written;   // relative paths written below DIARY
    QStringList skipped;   // archive entries not written (unsafe names)
};

// ".DBAK" archives of the diary store: ZIP archives whose entry names are the
// store's relative paths ("2008/", "2008/02/", "2008/02/14.DIL").
class DiaryBackup {
public:
    // stagingDirectory is where a backup gathers its files ("DIARY_BAK" beside
    // the store by default); it exists only while a backup runs.
    explicit DiaryBackup(DiaryStore store, QString stagingDirectory = {});

    const QString &stagingDirectory() const { return m_staging; }

    // Copies the date's day, month, year or the whole store into the staging
    // directory (a leftover staging directory is kept and packed too), packs it
    // into archivePath and removes the staging directory.
    Status backUp(DiaryBackupKind kind, QDate date, const QString &archivePath) const;

    // Restores an archive into the store. KeepExisting merges (the archive's
    // version wins for days in both), DropExisting leaves exactly the archive's
    // entries, Cancel does nothing. The archive is extracted aside first: an
    // unreadable or damaged archive leaves the store untouched. Entries with
    // absolute paths, ".." or names resolving outside the store are skipped.
    Result<RestoreReport> restore(const QString &archivePath, RestoreAnswer answer) const;

private:
    void stage(DiaryBackupKind kind, QDate date) const;

    DiaryStore m_store;
    QString m_staging;
};

} // namespace orvo::diary
