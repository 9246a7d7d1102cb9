#pragma once

#include <QString>

#include <array>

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

struct ScrollDragGeometry {
    int GrabOffset = 0;
    int ThumbOffset = 0;
};

// State shared by the windows of the whole program, created before the first
// window and living until the end. Windows keep their own state themselves.
struct AppState {
    bool ScrollDragging = false;
    bool KeepMiniOnTop = false;
    ScrollDragGeometry ScrollDrag;
    int ActiveScrollBar = 0;
    int ManagerMode = 0;
    QString QuickLaunchCatalogPath;
    std::array<int, 10> LayoutMargins{}; // indexed 1 to 9
    std::array<bool, ToolCount> OpenedFromTrayFlags{};
    int LoginTarget = 0;
    int RegistryStartAction = 0;

    bool &OpenedFromTray(Tool tool) { return OpenedFromTrayFlags[static_cast<size_t>(tool)]; }
};

// The one instance.
AppState &appState();

} // namespace orvo
