/*
 * Holds ToolHost's non-virtual helpers: the tray-opened query to app state, the busy-indicator
 * switch, and one shared launch-tree filler.
 */
#include "host/toolhost.h"

#include "core/appstate.h"
#include "ui/busyindicator.h"

namespace orvo {

bool ToolHost::OpenedFromTray(Tool tool)
{
    return appState().OpenedFromTray(tool);
}

void ToolHost::setBusy(bool on)
{
    ui::BusyIndicator(on ? 1 : 0);
}

std::function<void(ToolHost &)> &ToolHost::launchTreeFiller()
{
    static std::function<void(ToolHost &)> filler;
    return filler;
}

} // namespace orvo
