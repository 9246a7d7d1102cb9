#include "search/searchtool.h"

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
    entry.switchMode = [](QWidget *window, ToolMode) { ui::BringToFront(window); };
    host.router().define(Tool::WebSearch, std::move(entry));
}

} // namespace orvo::search
