/*
 * Registers the web search window with the host's tool router as a single-window tool, and binds
 * the sidebar button and the tray menu entry so that both open it.
 */
#include "search/searchtool.h"

#include "host/toolentrypoints.h"
#include "host/toolhost.h"
#include "search/websearchwindow.h"
#include "ui/bringtofront.h"

namespace orvo::search {

void installSearchTool(ToolHost &host)
{
    ToolRouter::ToolEntry entry;
    // One browser is plenty; opening again brings it forward.
    entry.single = true;
    entry.make = [](QWidget *owner, ToolMode) -> QWidget * { return new WebSearchWindow(owner); };
    // Asked for again, the existing window is only raised, and the requested mode is ignored.
    entry.switchMode = [](QWidget *window, ToolMode) { ui::BringToFront(window); };
    host.router().define(Tool::WebSearch, std::move(entry));
    bindEntryPoints(host, Tool::WebSearch,
                    {{"图形按钮_全能搜索", Opening::FromSidebar}, {"网络工具>全能搜索", Opening::FromTray}});
}

} // namespace orvo::search
