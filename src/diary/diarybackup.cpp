/*
 * Backs up a day, month, year or the whole diary store by copying files into a staging directory,
 * zipping it and removing the directory. Restoring first unpacks the archive into a temporary
 * directory beside the store as a trial, then either unpacks it again into the store or swaps the
 * unpacked tree in. DiaryStore supplies the paths, and the zip and dirtree helpers do the file
 * work.
 */
#include "diary/diarybackup.h"

#include "core/zip.h"
#include "diary/dirtree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace orvo::diary {
namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

// Example: a root of /data/DIARY and the name DIARY_BAK give /data/DIARY_BAK.
QString siblingOf(const QString &dir, const QString &name)
{
    return QFileInfo(dir).absoluteDir().filePath(name);
}

} // namespace

DiaryBackup::DiaryBackup(DiaryStore store, QString stagingDirectory)
    : m_store(std::move(store)),
      m_staging(stagingDirectory.isEmpty() ? siblingOf(m_store.root(), QStringLiteral("DIARY_BAK"))
                                           : std::move(stagingDirectory))
{
}

void DiaryBackup::stage(DiaryBackupKind kind, QDate date) const
{
    const QDir staging(m_staging);
    const QString year = QString::number(date.year());
    // Staging mirrors the store layout: "2008/02" for the month and "2008/02/14.DIL" for the day.
    const QString month = year + u'/' + twoDigits(date.month());
    switch (kind) {
    case DiaryBackupKind::Day:
        staging.mkpath(month);
        // The month directory is made even when the day has no entry, so the archive still holds
        // the folders.
        if (m_store.hasEntry(date))
            copyFile(m_store.entryPath(date),
                     staging.filePath(month + u'/' + twoDigits(date.day()) + ".DIL"));
        break;
    case DiaryBackupKind::Month:
        staging.mkpath(year);
        copyTree(m_store.monthDirectory(date), staging.filePath(month));
        break;
    case DiaryBackupKind::Year:
        staging.mkpath(year);
        copyTree(m_store.yearDirectory(date.year()), staging.filePath(year));
        break;
    case DiaryBackupKind::All:
        // All copies the root's contents straight into the staging directory itself.
        copyTree(m_store.root(), m_staging);
        break;
    }
}

Status DiaryBackup::backUp(DiaryBackupKind kind, QDate date, const QString &archivePath) const
{
    if (!date.isValid())
        return failure(QStringLiteral("日期无效"));
    // mkpath also succeeds on an existing directory, so leftover staging is reused. The staging
    // directory is removed whether packing succeeded or not, and the packing status is returned.
    if (!QDir().mkpath(m_staging))
        return failure(QStringLiteral("无法创建目录 %1").arg(m_staging));
    stage(kind, date);
    Status packed = zip::packDirectory(m_staging, archivePath);
    removeTree(m_staging);
    return packed;
}

Result<RestoreReport> DiaryBackup::restore(const QString &archivePath, RestoreAnswer answer) const
{
    RestoreReport report;
    if (answer == RestoreAnswer::Cancel)
        return report;
    // Extract beside the store (same file system), so that a bad archive
    // costs nothing and the swap below is a rename.
    QTemporaryDir aside(siblingOf(m_store.root(), QStringLiteral("DIARY_RESTORE_XXXXXX")));
    if (!aside.isValid())
        return failure(QStringLiteral("无法创建临时目录"));
    // A damaged archive fails here, before the store has been changed.
    ORVO_TRY(unpacked, zip::unpack(archivePath, aside.path()));
    if (answer == RestoreAnswer::KeepExisting) {
        // The archive proved readable; now merge it into the store itself, where
        // the unpacking checks every path against the store's real directories.
        unpacked = zip::unpack(archivePath, m_store.root());
        ORVO_TRY_STATUS(unpacked);
    } else {
        // The old store goes first, then the unpacked tree is renamed into its place. Read and
        // search permission is added for group and others after the rename. If the rename fails,
        // the tree is copied instead, and the counts come from the trial unpack.
        removeTree(m_store.root());
        if (QDir().rename(aside.path(), m_store.root()))
            QFile::setPermissions(m_store.root(), QFile::permissions(m_store.root()) | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        else if (!copyTree(aside.path(), m_store.root()))
            return failure(QStringLiteral("无法还原到 %1").arg(m_store.root()));
    }
    report.written = unpacked->written;
    report.skipped = unpacked->skipped;
    report.restored = true;
    return report;
}

} // namespace orvo::diary
