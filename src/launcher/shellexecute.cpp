#include "launcher/launch.h"

#include <QDir>

#include <string>

#include <windows.h>

#include <shellapi.h>

namespace orvo::launcher {

LaunchCommand openWithAssociatedProgram(const QString &file)
{
    return LaunchCommand{file, {}, {}};
}

Status startDetached(const LaunchCommand &command)
{
    // The shell starts programs and opens documents alike, and leaves us no
    // handle to the process it started.
    const std::wstring file = QDir::toNativeSeparators(command.program).toStdWString();
    const std::wstring parameters = windowsParameters(command.arguments).toStdWString();
    const std::wstring directory = QDir::toNativeSeparators(command.workingDirectory).toStdWString();
    const HINSTANCE started =
        ShellExecuteW(nullptr, L"open", file.c_str(), parameters.empty() ? nullptr : parameters.c_str(),
                      directory.empty() ? nullptr : directory.c_str(), SW_SHOWNORMAL);
    // Values up to 32 are the shell's error codes.
    if (reinterpret_cast<INT_PTR>(started) <= 32)
        return failure(QStringLiteral("无法运行: ") + command.program);
    return success();
}

} // namespace orvo::launcher
