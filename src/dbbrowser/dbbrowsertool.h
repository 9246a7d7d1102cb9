#pragma once

#include "host/tool.h"

namespace orvo::Tool {
inline constexpr ToolId DatabaseBrowser{"DatabaseBrowser", "数据库浏览器"};
} // namespace orvo::Tool

namespace orvo::dbbrowser {

// Makes the database browser the sidebar's database tool.
void installDatabaseBrowserTool(ToolHost &host);

} // namespace orvo::dbbrowser
