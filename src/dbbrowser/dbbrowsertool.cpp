#include "dbbrowser/dbbrowsertool.h"

#include "dbbrowser/databasebrowserwindow.h"
#include "host/toolhost.h"

namespace orvo::dbbrowser {

void installDatabaseBrowserTool(ToolHost &host)
{
    ToolRouter::ToolEntry entry;
    entry.make = [](QWidget *owner, ToolMode) -> QWidget * { return new DatabaseBrowserWindow(owner); };
    host.router().define(Tool::DatabaseBrowser, std::move(entry));
}

} // namespace orvo::dbbrowser
