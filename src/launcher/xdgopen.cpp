#include "launcher/launch.h"

#include <QProcess>

namespace orvo::launcher {

LaunchCommand openWithAssociatedProgram(const QString &file)
{
    return LaunchCommand{QStringLiteral("xdg-open"), {file}, {}};
}

Status startDetached(const LaunchCommand &command)
{
    // startDetached forks twice: the program is never our child, so no zombie
    // is left whether it runs for a second or for days.
    if (!QProcess::startDetached(command.program, command.arguments, command.workingDirectory))
        return failure(QStringLiteral("无法运行: ") + command.program);
    return success();
}

} // namespace orvo::launcher
