#include "launcher/launch.h"

#include "launcher/catalog.h"
#include "launcher/desktopentry.h"

#include <QFileInfo>
#include <QProcess>

namespace orvo::launcher {

namespace {

LaunchCommand openWithAssociatedProgram(const QString &file)
{
    return LaunchCommand{QStringLiteral("xdg-open"), {file}, {}};
}

std::optional<LaunchCommand> fromDesktopFile(const QString &file)
{
    const QByteArray content = readDesktopFile(file);
    if (content.isEmpty())
        return std::nullopt;
    const QString type =
        desktopEntryValue(content, QStringLiteral("Type")).value_or(QStringLiteral("Application"));
    if (type != QStringLiteral("Application"))
        return openWithAssociatedProgram(file);
    QStringList args =
        desktopExecArguments(desktopEntryValue(content, QStringLiteral("Exec")).value_or(QString()));
    if (args.isEmpty())
        return std::nullopt;
    const QString program = args.takeFirst();
    return LaunchCommand{program, args,
                         desktopEntryValue(content, QStringLiteral("Path")).value_or(QString())};
}

} // namespace

std::optional<LaunchCommand> launchCommandFor(const QString &pathText)
{
    if (pathText.trimmed().isEmpty())
        return std::nullopt;
    const QFileInfo file(pathText);
    if (file.isFile()) {
        const QString path = file.absoluteFilePath();
        if (isDesktopFile(path))
            return fromDesktopFile(path);
        if (file.isExecutable())
            return LaunchCommand{path, {}, {}};
        return openWithAssociatedProgram(path);
    }
    QStringList args = QProcess::splitCommand(pathText);
    if (args.isEmpty())
        return std::nullopt;
    const QString program = args.takeFirst();
    return LaunchCommand{program, args, {}};
}

Status StartCommandLine(const QString &pathText)
{
    const auto command = launchCommandFor(pathText);
    if (!command)
        return failure(QStringLiteral("没有可运行的程序"));
    // startDetached forks twice: the program is never our child, so no zombie
    // is left whether it runs for a second or for days.
    if (!QProcess::startDetached(command->program, command->arguments, command->workingDirectory))
        return failure(QStringLiteral("无法运行: ") + command->program);
    return success();
}

Status RunCatalogItem(const QString &category, const QString &item, const QString &file)
{
    return StartCommandLine(GetItemPath(category, item, file));
}

} // namespace orvo::launcher
