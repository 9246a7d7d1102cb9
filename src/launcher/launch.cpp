/*
 * Turns a catalogue path text into a LaunchCommand and starts it detached. launchCommandFor first
 * tests whether the whole text names an existing file: desktop files go through fromDesktopFile,
 * executables run as they are, and other files open with their associated program. Any other text
 * is split into program and arguments. StartCommandLine builds the command and hands it to
 * startDetached, and RunCatalogItem looks the path text up first. windowsParameters joins
 * arguments into one Windows parameter text, quoting each with windowsArgument.
 */
#include "launcher/launch.h"

#include "launcher/catalog.h"
#include "launcher/desktopentry.h"

#include <QFileInfo>
#include <QProcess>

namespace orvo::launcher {

namespace {

std::optional<LaunchCommand> fromDesktopFile(const QString &file)
{
    const QByteArray content = readDesktopFile(file);
    if (content.isEmpty())
        return std::nullopt;
    // An entry without a Type counts as an application; any other Type is opened as a file instead
    // of run through Exec.
    const QString type =
        desktopEntryValue(content, QStringLiteral("Type")).value_or(QStringLiteral("Application"));
    if (type != QStringLiteral("Application"))
        return openWithAssociatedProgram(file);
    QStringList args =
        desktopExecArguments(desktopEntryValue(content, QStringLiteral("Exec")).value_or(QString()));
    if (args.isEmpty())
        return std::nullopt;
    // The first Exec word is the program; a missing Path leaves the working directory empty.
    const QString program = args.takeFirst();
    return LaunchCommand{program, args,
                         desktopEntryValue(content, QStringLiteral("Path")).value_or(QString())};
}

QString windowsArgument(const QString &argument)
{
    // An empty argument is never plain, so it comes out as a pair of quotes.
    const bool plain = !argument.isEmpty() && !argument.contains(u' ') && !argument.contains(u'\t') &&
                       !argument.contains(u'"');
    if (plain)
        return argument;
    QString quoted = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each stands doubled,
        // and one more escapes the quote itself.
        quoted += QString(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
        quoted += c;
        backslashes = 0;
    }
    // The trailing backslash counts 1 and is written twice, giving "C:\dir x\\", so the closing
    // quote is not escaped.
    return quoted + QString(2 * backslashes, u'\\') + u'"';
}

} // namespace

std::optional<LaunchCommand> launchCommandFor(const QString &pathText)
{
    if (pathText.trimmed().isEmpty())
        return std::nullopt;
    const QFileInfo file(pathText);
    // The whole text is tested as one file before any splitting, so an existing path with blanks
    // is not cut at its blanks.
    if (file.isFile()) {
        const QString path = file.absoluteFilePath();
        if (isDesktopFile(path))
            return fromDesktopFile(path);
        if (file.isExecutable())
            return LaunchCommand{path, {}, {}};
        return openWithAssociatedProgram(path);
    }
    // Quotes group words: "/opt/my tool/run" -v gives the program /opt/my tool/run with the
    // argument -v.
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
    return startDetached(*command);
}

QString windowsParameters(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments)
        quoted.append(windowsArgument(argument));
    return quoted.join(u' ');
}

Status RunCatalogItem(const QString &category, const QString &item, const QString &file)
{
    return StartCommandLine(GetItemPath(category, item, file));
}

} // namespace orvo::launcher
