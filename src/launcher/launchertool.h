#pragma once

namespace orvo {
class ToolHost;
}

namespace orvo::launcher {

// Makes the manager window the sidebar's launcher tool (closing a manager that
// was not opened from the tray fills the sidebar's trees again), fills the
// sidebar's two launch trees from the catalogue files when they are made, and
// lets the trees and the run button start their items. Install before the
// sidebar is first shown: its start expands the filled trees.
void installLauncherTool(ToolHost &host);

} // namespace orvo::launcher
