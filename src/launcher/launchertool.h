#pragma once

#include "host/tool.h"

namespace orvo::Tool {
inline constexpr ToolId LauncherManager{"LauncherManager", "快速启动项目设置"};
} // namespace orvo::Tool

namespace orvo::launcher {

// The manager window's two lists.
enum class ManagerMode { QuickLaunch = 0, CommonTools = 1 };

// Makes the manager window the sidebar's launcher tool (closing a manager that
// was not opened from the tray fills the sidebar's trees again), fills the
// sidebar's two launch trees from the catalogue files when they are made, and
// lets the trees and the run button start their items. Install before the
// sidebar is first shown: its start expands the filled trees.
void installLauncherTool(ToolHost &host);

} // namespace orvo::launcher
