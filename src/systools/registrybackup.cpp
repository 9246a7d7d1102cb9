/*
 * Backs up and restores a settings database through a ZIP archive. runBackup exports into a
 * private temporary directory and packs that export file; runRestore reads the export entry into
 * memory, writes it into a fresh private directory and imports it. Both report progress lines and
 * return errors coded by BackupOutcome or RestoreOutcome, and finishedWell is the shared exit
 * check for the back ends' programs.
 */
#include "systools/registrybackup.h"

#include "core/atomicfile.h"
#include "core/zip.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace orvo::systools {
namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// A directory only this user can enter (mkdtemp makes it 0700; on Windows it
// lies in the user's own temporary folder), so no one else can plant or read
// the export file; gone with the object.
std::unique_ptr<QTemporaryDir> privateDirectory()
{
    auto dir = std::make_unique<QTemporaryDir>();
    // Null when the directory cannot be made; callers turn that into an error.
    if (!dir->isValid())
        return nullptr;
    return dir;
}

// Writes the export text into a private directory and imports it from there.
Status importExport(SettingsDatabase &database, const QByteArray &bytes)
{
    const auto dir = privateDirectory();
    if (!dir)
        return failure(utf8("无法建立临时目录"));
    const QString exportFile = dir->filePath(utf8(ExportFileName));
    // The directory and file are removed when dir goes out of scope, after the import has read
    // them.
    ORVO_TRY_STATUS(writeFileAtomically(exportFile, bytes));
    return database.importFrom(exportFile);
}

} // namespace

bool finishedWell(QProcess &process)
{
    // waitForFinished() is false for a process that has already ended.
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(SettingsProgramTimeoutMs))
        return false;
    // Ended in time, started, not crashed, and exit code 0: all are needed for true.
    return process.error() != QProcess::FailedToStart && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QString defaultBackupName(const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("%1-%2-%3 %4时%5分%6秒.rbak")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

Result<QByteArray> readArchiveEntry(const QString &archivePath, const QString &name, qint64 maxBytes)
{
    // The problem code passes through, so callers can test failedWith(EntryProblem::Missing).
    return zip::readEntry(archivePath, name, maxBytes);
}

Status runBackup(SettingsDatabase &database, const QString &archivePath, const ProgressLine &progress)
{
    progress(utf8("::: 开始备份注册表文件..."));
    const auto dir = privateDirectory();
    if (!dir)
        return failure(BackupOutcome::ExportNotStarted, utf8("无法建立临时目录"));
    const QString exportFile = dir->filePath(utf8(ExportFileName));
    if (const Status exported = database.exportTo(exportFile); !exported)
        return failure(BackupOutcome::ExportNotStarted, exported.error());
    progress(utf8("::: 创建基础备份文件成功,正在压缩备份文件..."));
    // An export that succeeded but left no file, as when the program failed, becomes PackFailed
    // here.
    const Status packed = QFile::exists(exportFile)
                              ? zip::pack(archivePath, {{utf8(ExportFileName), exportFile}})
                              : Status(failure(QStringLiteral("%1 不存在").arg(exportFile)));
    progress(utf8("::: 注册表文件压缩备份完成!"));
    return packed ? success() : failure(BackupOutcome::PackFailed, packed.error());
}

Status runRestore(SettingsDatabase &database, const QString &archivePath, const ProgressLine &progress)
{
    progress(utf8("::: 开始解压恢复您的注册表..."));
    const Result<QByteArray> entry = readArchiveEntry(archivePath, utf8(ExportFileName), MaxExportBytes);
    // A missing entry is not an unpack failure: it goes on and fails below as ImportFailed.
    if (!entry && !entry.failedWith(EntryProblem::Missing))
        return failure(RestoreOutcome::UnpackFailed, entry.error());
    progress(utf8("::: 解压缩备份文件成功,正在恢复注册表..."));
    // entry.status() carries the missing-entry error into the import result.
    const Status imported = entry ? importExport(database, *entry) : entry.status();
    progress(utf8("::: 完成注册表恢复!"));
    return imported ? success() : failure(RestoreOutcome::ImportFailed, imported.error());
}

} // namespace orvo::systools
