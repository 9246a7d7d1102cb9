#pragma once

namespace orvo {
class ToolHost;
}

namespace orvo::launcher {

// Lets the sidebar fill its two launch trees from the catalogue files when it
// is created. Call before the sidebar is made.
void installLauncherTrees();

// Makes the manager window the sidebar's launcher tool (closing a manager that
// was not opened from the tray fills the sidebar's trees again) and lets the
// sidebar's trees and run button start their items.
void installLauncherTool(ToolHost &host);

// Fills both sidebar trees with items: the common-tools category open, every
// quick-launch category expanded when expandQuickLaunch.
void FillSidebarTrees(ToolHost &host, bool expandQuickLaunch);

} // namespace orvo::launcher
