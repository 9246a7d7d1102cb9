#pragma once

#include "core/result.h"
#include "core/zip.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QProcess;

// Backup and restore of the desktop's settings database into a ".rbak"
// archive: a ZIP with the single entry "RegBack.reg", the database's own
// export text.
namespace orvo::systools {

// The database and its export program: dconf (the desktop's settings) on
// Linux, the registry through its editor on Windows.
class SettingsDatabase {
public:
    virtual ~SettingsDatabase() = default;
    // Exports the whole database into the file. An error when the program
    // could not be started; a program that ran but failed leaves no file.
    virtual Status exportTo(const QString &file) = 0;
    // Imports the file into the database; an error when the program could
    // not be started or reported a failure.
    virtual Status importFrom(const QString &file) = 0;
};

#ifdef Q_OS_WIN
// "regedit /e <file>" and "regedit /s <file>": the file is one Orvo made in a
// directory of its own, and travels as one argument, never through a shell.
class RegeditDatabase : public SettingsDatabase {
public:
    explicit RegeditDatabase(QString program = QStringLiteral("regedit"));
    Status exportTo(const QString &file) override;
    Status importFrom(const QString &file) override;

private:
    QString m_program;
};
#else
// "dconf dump /" and "dconf load /"; the file travels through the program's
// standard output and input, so no path is ever part of a command line.
class DconfDatabase : public SettingsDatabase {
public:
    explicit DconfDatabase(QString program = QStringLiteral("dconf"));
    Status exportTo(const QString &file) override;
    Status importFrom(const QString &file) override;

private:
    QString m_program;
};
#endif

// The database of the system Orvo was built for.
std::shared_ptr<SettingsDatabase> systemSettingsDatabase();

// How long a settings program may take to export or import everything.
inline constexpr int SettingsProgramTimeoutMs = 120000;
// For the back ends: waits, within the time a settings program is given, for
// the process to end, and says whether it ended by itself with exit code 0.
bool finishedWell(QProcess &process);

inline constexpr const char *ExportFileName = "RegBack.reg";
// An export bigger than this is not a settings database: refused unread.
inline constexpr qint64 MaxExportBytes = 256 * 1024 * 1024;

// "2005-5-28 8时5分7秒.rbak": numbers without leading zeros.
QString defaultBackupName(const QDateTime &now);

// The one entry of an archive, read into memory within maxBytes; an error for
// a file that is not a ZIP archive, a missing entry or a damaged one.
// The error's code is an EntryProblem.
using EntryProblem = zip::ReadProblem;
Result<QByteArray> readArchiveEntry(const QString &archivePath, const QString &name, qint64 maxBytes);

// Progress lines (" ::: ..." texts) as the job goes.
using ProgressLine = std::function<void(const QString &)>;

// The codes of runBackup's and runRestore's errors; the first (0) is success,
// so that result.code<BackupOutcome>() names every outcome.
enum class BackupOutcome { Packed, PackFailed, ExportNotStarted };
enum class RestoreOutcome { Restored, UnpackFailed, ImportFailed };

// Exports into a private temporary directory, packs the export file into the
// archive, and removes the temporary directory again.
Status runBackup(SettingsDatabase &database, const QString &archivePath, const ProgressLine &progress);
// Takes "RegBack.reg" alone out of the archive into a private temporary
// directory and imports it. An archive without the entry, or an import that
// fails, is ImportFailed.
Status runRestore(SettingsDatabase &database, const QString &archivePath, const ProgressLine &progress);

} // namespace orvo::systools
