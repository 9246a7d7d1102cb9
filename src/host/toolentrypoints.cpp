/*
 * Turns entry points into actions. bindEntryPoints attaches an action for each point to a sidebar
 * button or a tray entry, and each action calls openFrom, which hands the tool and mode to the
 * router in the way the point's opening says.
 */
#include "host/toolentrypoints.h"

#include "host/toolhost.h"

#include <QString>

namespace orvo {

void openFrom(ToolHost &host, ToolId tool, const EntryPoint &point)
{
    ToolRouter &router = host.router();
    switch (point.opening) {
    case Opening::FromSidebar:
        router.openFromSidebar(tool, point.mode);
        break;
    case Opening::FromTray:
        router.openFromTray(tool, point.mode);
        break;
    case Opening::Owned:
        // Work that runs by itself ends with the sidebar as it was.
        router.setOpenedFromTray(tool, true);
        router.openOwned(tool, host.hostWindow(), point.mode);
        break;
    }
}

void bindEntryPoints(ToolHost &host, ToolId tool, std::initializer_list<EntryPoint> points)
{
    for (const EntryPoint &point : points) {
        const QString where = QString::fromUtf8(point.where);
        // Captures host by reference, so the host must outlive the bound actions; the point is
        // captured by value.
        auto open = [&host, tool, point] { openFrom(host, tool, point); };
        if (point.opening == Opening::FromSidebar)
            host.setButtonAction(where, open);
        else
            host.setTrayEntryAction(where, open);
    }
}

} // namespace orvo
