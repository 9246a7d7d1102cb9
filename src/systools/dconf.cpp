/*
 * Backs up and restores the dconf settings tree by running the dconf program. Export captures
 * "dconf dump /" within a time and size limit and writes the text atomically. Import feeds a file
 * to "dconf load /". Export reports failure only when the program cannot start.
 */
#include "systools/registrybackup.h"

#include "core/atomicfile.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace orvo::systools {

DconfDatabase::DconfDatabase(QString program) : m_program(std::move(program)) {}

Status DconfDatabase::exportTo(const QString &file)
{
    QProcess dump;
    // Discarded so the error channel, which nobody reads, cannot fill up.
    dump.setStandardErrorFile(QProcess::nullDevice());
    dump.start(m_program, {QStringLiteral("dump"), QStringLiteral("/")});
    if (!dump.waitForStarted())
        return failure(QStringLiteral("无法启动 dconf"));
    QByteArray text;
    const QDeadlineTimer deadline(SettingsProgramTimeoutMs);
    // Waits up to a second per read and stops once the program ends, the text passes
    // MaxExportBytes, or the deadline expires.
    while (dump.state() != QProcess::NotRunning && text.size() <= MaxExportBytes && !deadline.hasExpired()) {
        dump.waitForReadyRead(1000);
        text += dump.readAllStandardOutput();
    }
    // A last read collects output written just before the program ended.
    text += dump.readAllStandardOutput();
    if (dump.state() != QProcess::NotRunning) {
        // Too much, or hung: either way there is no export to keep.
        dump.kill();
        dump.waitForFinished();
        return success();
    }
    if (!finishedWell(dump) || text.size() > MaxExportBytes)
        return success(); // it ran; no export file is the failure the packing reports
    (void)writeFileAtomically(file, text);
    return success();
}

Status DconfDatabase::importFrom(const QString &file)
{
    QProcess load;
    // The backup file becomes the program's standard input.
    load.setStandardInputFile(file);
    load.start(m_program, {QStringLiteral("load"), QStringLiteral("/")});
    if (!load.waitForStarted())
        return failure(QStringLiteral("无法启动 dconf"));
    if (!finishedWell(load))
        return failure(QString::fromUtf8(load.readAllStandardError()));
    return success();
}

std::shared_ptr<SettingsDatabase> systemSettingsDatabase()
{
    return std::make_shared<DconfDatabase>();
}

} // namespace orvo::systools
