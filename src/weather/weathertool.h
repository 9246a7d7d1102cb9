#pragma once

#include "host/tool.h"

namespace orvo::Tool {
inline constexpr ToolId Weather{"Weather", "天气预报"};
} // namespace orvo::Tool

namespace orvo::weather {

// Makes the forecast window the sidebar's weather tool: one window at a
// time, brought to the front when opened again.
void installWeatherTool(ToolHost &host);

} // namespace orvo::weather
