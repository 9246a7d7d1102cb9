#pragma once

#include "host/tool.h"

namespace orvo::Tool {
inline constexpr ToolId WebSearch{"WebSearch", "全能搜索"};
} // namespace orvo::Tool

namespace orvo::search {

// Makes the search window the sidebar's web search tool: one window at a
// time, brought to the front when opened again.
void installSearchTool(ToolHost &host);

} // namespace orvo::search
