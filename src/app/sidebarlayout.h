#pragma once

namespace Ui {
class SidebarWindow;
class LaunchTrees;
} // namespace Ui

namespace orvo::sidebar {

// How far the stretching controls stand from the window's bottom, taken once
// from the form's own height: when the sidebar's height changes, each keeps
// its distance (a top, or the bottom of a box whose top stays).
struct LayoutMargins {
    int gripTop = 0;          // the top of the resize grip
    int computerPanel = 0;    // the computer-tools panel's height
    int networkPanel = 0;     // the network-tools panel's height
    int networkViewport = 0;  // the network tools' viewport's height
    int computerViewport = 0; // the computer tools' viewport's height
    int quickLaunchTree = 0;  // the quick-launch tree's height
    int commonToolsTree = 0;  // the common-tools tree's height
    int hintTop = 0;          // the top of the hint line
    int commonToolsArea = 0;  // the common-tools area's height

    bool recorded() const { return gripTop != 0 || computerPanel != 0; }
};

// The margins of the form's own controls, at the form's height.
void recordFormMargins(LayoutMargins &margins, const Ui::SidebarWindow &form, int formHeight);
// The margins of the launch trees, made later in the same coordinates.
void recordTreeMargins(LayoutMargins &margins, const Ui::LaunchTrees &trees, int formHeight);
// Places the controls for the window's height; trees may be null (not made yet).
void applyMargins(const LayoutMargins &margins, Ui::SidebarWindow &form, Ui::LaunchTrees *trees, int height);

} // namespace orvo::sidebar
