#pragma once

#include <QString>

#include <type_traits>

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
inline constexpr int ToolCount = static_cast<int>(Tool::RegistryBackup) + 1; // the last one above

// The modes a tool's window starts in, keeping the numbers the windows use.
enum class LoginTarget { NetDisk = 0, MailSender = 1 };
enum class ManagerMode { QuickLaunch = 0, CommonTools = 1 };
enum class RegistryAction { Ask = 0, Backup = 32, Restore = 64 };
enum class CalendarPage { Calendar = 0, Alarms = 1, Notes = 2 };

// The mode a tool's window is opened in (or, for a single window that is
// already open, switched to): one of the tool's own modes above, carried by
// the router to the tool's entry.
class ToolMode {
public:
    constexpr ToolMode() = default;
    template <typename Mode>
    requires std::is_enum_v<Mode>
    constexpr ToolMode(Mode mode) : m_value(static_cast<int>(mode)) {}
    template <typename Mode> constexpr Mode as() const { return static_cast<Mode>(m_value); }
    constexpr int value() const { return m_value; }
    friend constexpr bool operator==(ToolMode, ToolMode) = default;

private:
    int m_value = 0;
};

// The caption of each tool's window.
QString toolCaption(Tool tool);

} // namespace orvo
