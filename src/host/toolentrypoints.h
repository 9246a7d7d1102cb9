#pragma once

#include "host/tool.h"

#include <initializer_list>

namespace orvo {

class ToolHost;

// How a tool's window is opened from one of its entry points.
enum class Opening {
    FromSidebar, // a button on the sidebar: the sidebar hides, and comes back after
    FromTray,    // a tray entry: the sidebar stays hidden after
    Owned,       // owned by the host, leaving the sidebar as it is
};

// A sidebar button (by control name) or a tray menu entry (by menu path,
// "submenu>entry") that opens a tool's window in a mode.
struct EntryPoint {
    const char *where;
    Opening opening;
    ToolMode mode = {};
};

// Binds the entry points in the host; each opens the tool's window.
void bindEntryPoints(ToolHost &host, ToolId tool, std::initializer_list<EntryPoint> points);

// Opens the tool's window as the entry point says.
void openFrom(ToolHost &host, ToolId tool, const EntryPoint &point);

} // namespace orvo
