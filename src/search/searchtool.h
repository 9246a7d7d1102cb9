#pragma once

namespace orvo {
class ToolHost;
}

namespace orvo::search {

// Makes the search window the sidebar's web search tool: one window at a
// time, brought to the front when opened again.
void installSearchTool(ToolHost &host);

} // namespace orvo::search
