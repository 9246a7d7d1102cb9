#pragma once

#include <QString>

namespace orvo {

// The tool windows that can be opened from the sidebar and the tray menu.
enum class Tool {
    LauncherManager,
    Calendar,
    Login,
    MailSender,
    NetDisk,
    WebSearch,
    Weather,
    Diary,
    ProcessManager,
    CdDrive,
    DatabaseBrowser,
    RegistryBackup,
};
inline constexpr int ToolCount = 12;

// The caption of each tool's window.
QString toolCaption(Tool tool);

} // namespace orvo
