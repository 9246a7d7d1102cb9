#pragma once

namespace orvo {
class ToolHost;
}

namespace orvo::dbbrowser {

// Makes the database browser the sidebar's database tool.
void installDatabaseBrowserTool(ToolHost &host);

} // namespace orvo::dbbrowser
