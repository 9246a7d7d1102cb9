/*
 * Installs each tool module into the host by calling the installers of a fixed table one after
 * another, each given the same host.
 */
#include "app/tools.h"

#include "calendar/calendartool.h"
#include "dbbrowser/dbbrowsertool.h"
#include "diary/diarytool.h"
#include "host/toolhost.h"
#include "launcher/launchertool.h"
#include "mailer/mailsendertool.h"
#include "netdisk/netdisktool.h"
#include "search/searchtool.h"
#include "systools/systoolstool.h"
#include "weather/weathertool.h"

namespace orvo {
namespace {

// Every tool the sidebar hosts, in the order they install themselves.
constexpr ToolInstaller Tools[] = {
    launcher::installLauncherTool, calendar::installCalendarTool,         diary::installDiaryTool,
    netdisk::installNetDiskTool,   weather::installWeatherTool,           search::installSearchTool,
    systools::installSystemTools,  dbbrowser::installDatabaseBrowserTool, mailer::installMailSenderTool,
};

} // namespace

void installTools(ToolHost &host)
{
    // Each installer runs once. The table's order decides the order in which the tools register
    // with the host.
    for (ToolInstaller install : Tools)
        install(host);
}

} // namespace orvo
