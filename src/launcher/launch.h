#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

#include <optional>

// Running a catalogue item: its "路径" text is the command. The program is
// started detached, without a shell, and nobody waits for it.
namespace orvo::launcher {

struct LaunchCommand {
    QString program;
    QStringList arguments;
    QString workingDirectory; // empty: the run directory, which is current
    bool operator==(const LaunchCommand &) const = default;
};

// How a "路径" text is started:
// - the whole text names an existing file: a ".desktop" file through its Exec
//   line (field codes removed, its Path as working directory; a file that is
//   no application is opened like any other file), an executable file
//   directly, any other file with its associated program
//   (openWithAssociatedProgram);
// - otherwise the text split into program and arguments by the usual quoting
//   rules (QProcess::splitCommand).
// nullopt when there is nothing to start (an empty or blank text).
std::optional<LaunchCommand> launchCommandFor(const QString &pathText);

// Starts the command detached: the launcher keeps no child process behind.
Status StartCommandLine(const QString &pathText);

// What starting asks of the system, one file per system.
// Opening a file with the program its type is associated with: "xdg-open"
// with the file on Linux; on Windows the shell finds the program from the
// file itself, so the command is the file alone.
LaunchCommand openWithAssociatedProgram(const QString &file);
// Starts a command without waiting for it: QProcess::startDetached on Linux;
// on Windows ShellExecuteW with the verb "open", the program or file as the
// file to open and the arguments as its parameters (windowsParameters).
Status startDetached(const LaunchCommand &command);

// Arguments as the one parameter text a Windows program splits back into
// the same arguments (the rules of CommandLineToArgvW): an argument with a
// blank or a quote, or an empty one, is quoted; inside quotes a quote takes
// a backslash, and backslashes before a quote or the closing quote are
// doubled.
QString windowsParameters(const QStringList &arguments);

// GetItemPath of the item, then StartCommandLine. The callers show nothing on
// failure.
Status RunCatalogItem(const QString &category, const QString &item, const QString &file);

} // namespace orvo::launcher
