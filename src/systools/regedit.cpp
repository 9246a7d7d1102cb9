#include "systools/registrybackup.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace orvo::systools {
namespace {

// The editor is started with its switch and the file as two arguments; the
// path is one Orvo made itself, in a directory of its own.
Result<bool> runEditor(const QString &program, const QString &option, const QString &file)
{
    QProcess editor;
    editor.start(program, {option, QDir::toNativeSeparators(file)});
    if (!editor.waitForStarted())
        return failure(QStringLiteral("无法启动 regedit"));
    const bool well = finishedWell(editor);
    if (editor.state() != QProcess::NotRunning) {
        editor.kill();
        editor.waitForFinished();
    }
    return well;
}

} // namespace

RegeditDatabase::RegeditDatabase(QString program) : m_program(std::move(program)) {}

Status RegeditDatabase::exportTo(const QString &file)
{
    ORVO_TRY(well, runEditor(m_program, QStringLiteral("/e"), file));
    // A half-written export must not be packed as a backup; no file is the
    // failure the packing reports.
    if (!*well)
        QFile::remove(file);
    return success();
}

Status RegeditDatabase::importFrom(const QString &file)
{
    ORVO_TRY(well, runEditor(m_program, QStringLiteral("/s"), file));
    if (!*well)
        return failure(QStringLiteral("regedit 未能导入 ") + QDir::toNativeSeparators(file));
    return success();
}

std::shared_ptr<SettingsDatabase> systemSettingsDatabase()
{
    return std::make_shared<RegeditDatabase>();
}

} // namespace orvo::systools
