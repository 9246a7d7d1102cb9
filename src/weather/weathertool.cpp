/*
 * Registers the weather window as a single-instance tool and binds its sidebar button and tray
 * menu path to it.
 */
#include "weather/weathertool.h"

#include "host/toolentrypoints.h"
#include "host/toolhost.h"
#include "ui/bringtofront.h"
#include "weather/weatherwindow.h"

namespace orvo::weather {

void installWeatherTool(ToolHost &host)
{
    ToolRouter::ToolEntry entry;
    // A second window would only fetch the same forecast again.
    entry.single = true;
    entry.make = [](QWidget *owner, ToolMode) -> QWidget * { return new WeatherWindow(owner); };
    // Opening it again in any mode only brings the existing window forward.
    entry.switchMode = [](QWidget *window, ToolMode) { ui::BringToFront(window); };
    host.router().define(Tool::Weather, std::move(entry));
    bindEntryPoints(host, Tool::Weather,
                    {{"图形按钮_天气预报", Opening::FromSidebar}, {"网络工具>天气预报", Opening::FromTray}});
}

} // namespace orvo::weather
