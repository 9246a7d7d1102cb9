#include "app/autostart.h"
#include "app/sidebarwindow.h"
#include "calendar/calendartool.h"
#include "core/appstate.h"
#include "core/rundir.h"
#include "dbbrowser/dbbrowsertool.h"
#include "diary/diarytool.h"
#include "launcher/launchertool.h"
#include "mailer/mailsendertool.h"
#include "netdisk/netdisktool.h"
#include "search/searchtool.h"
#include "systools/systoolstool.h"
#include "ui/bringtofront.h"
#include "ui/look.h"
#include "weather/weathertool.h"

#include <QApplication>
#include <QIcon>

#include <fontconfig/fontconfig.h>

#include <thread>

namespace {

// Every tool the sidebar hosts, in the order they install themselves.
constexpr orvo::ToolInstaller Tools[] = {
    orvo::launcher::installLauncherTool, orvo::calendar::installCalendarTool,
    orvo::diary::installDiaryTool,       orvo::netdisk::installNetDiskTool,
    orvo::weather::installWeatherTool,   orvo::search::installSearchTool,
    orvo::systools::installSystemTools,  orvo::dbbrowser::installDatabaseBrowserTool,
    orvo::mailer::installMailSenderTool,
};

} // namespace

int main(int argc, char **argv)
{
    // Reading the font configuration takes a good part of the start; it runs
    // on the other core while the application connects to the display.
    std::thread(FcInit).detach();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvo"));
    // The sidebar hides in the tray; hidden windows must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    orvo::ui::installQtTranslations();
    orvo::setRunDirectory(orvo::homeOfData());
    orvo::appState() = orvo::AppState{};

    // Without a desktop theme, file types still get their usual icons.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    orvo::SidebarWindow sidebar(std::make_unique<orvo::XdgAutostart>());
    for (orvo::ToolInstaller install : Tools)
        install(sidebar);
    orvo::ui::setTopmost(&sidebar, true);
    sidebar.show();
    return QApplication::exec();
}
