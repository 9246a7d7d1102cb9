/*
 * Registers the database browser: its router entry builds a DatabaseBrowserWindow under the owner
 * widget in any mode, and sidebar and tray entry points are bound to it.
 */
#include "dbbrowser/dbbrowsertool.h"

#include "dbbrowser/databasebrowserwindow.h"
#include "host/toolentrypoints.h"
#include "host/toolhost.h"

namespace orvo::dbbrowser {

void installDatabaseBrowserTool(ToolHost &host)
{
    ToolRouter::ToolEntry entry;
    entry.make = [](QWidget *owner, ToolMode) -> QWidget * { return new DatabaseBrowserWindow(owner); };
    host.router().define(Tool::DatabaseBrowser, std::move(entry));
    bindEntryPoints(
        host, Tool::DatabaseBrowser,
        {{"图形按钮_数据库浏览器", Opening::FromSidebar}, {"电脑工具>数据库浏览器", Opening::FromTray}});
}

} // namespace orvo::dbbrowser
