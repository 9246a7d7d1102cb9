#pragma once

namespace orvo {
class ToolHost;
}

namespace orvo::weather {

// Makes the forecast window the sidebar's weather tool: one window at a
// time, brought to the front when opened again.
void installWeatherTool(ToolHost &host);

} // namespace orvo::weather
