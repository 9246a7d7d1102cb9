#include "app/autostart.h"
#include "app/commandline.h"
#include "app/sidebarwindow.h"
#include "app/tools.h"
#include "core/appstate.h"
#include "core/rundir.h"
#include "ui/bringtofront.h"
#include "ui/look.h"

#include <QApplication>
#include <QIcon>

#include <memory>

#ifndef _WIN32
#include <fontconfig/fontconfig.h>

#include <thread>
#endif

namespace {

// Where the system keeps what it starts at log-on.
std::unique_ptr<orvo::AutostartStore> systemAutostart()
{
#ifdef Q_OS_WIN
    return std::make_unique<orvo::RunKeyAutostart>();
#else
    return std::make_unique<orvo::XdgAutostart>();
#endif
}

} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> answered = orvo::answerCommandLine(argc, argv))
        return *answered;
#ifndef _WIN32
    // Reading the font configuration takes a good part of the start; it runs
    // on the other core while the application connects to the display.
    std::thread(FcInit).detach();
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvo"));
    // The sidebar hides in the tray; hidden windows must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    orvo::ui::installQtTranslations();
    orvo::setRunDirectory(orvo::homeOfData());
    orvo::appState() = orvo::AppState{};

    // Without a desktop theme, file types still get their usual icons.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    orvo::SidebarWindow sidebar(systemAutostart());
    orvo::installTools(sidebar);
    orvo::ui::setTopmost(&sidebar, true);
    sidebar.show();
    return QApplication::exec();
}
