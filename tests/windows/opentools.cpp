// Opens every tool window of the program through its router, as the sidebar's
// buttons do, one after another on a real window system, and prints each
// window's title. Exits 1 when one does not show. Given a folder, it saves
// what the screen shows of each window there as <tool>.png. The Windows smoke test runs
// it under Wine from a copy of the program's folder (its DLLs and modules);
// every question a window asks is answered "no", and every file box cancelled.
#include "app/autostart.h"
#include "app/sidebarwindow.h"
#include "app/tools.h"
#include "core/appstate.h"
#include "core/rundir.h"
#include "support/scripteddialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

using namespace orvo;

namespace {

// Autostart stays as the system has it.
class NoAutostart : public AutostartStore {
public:
    QString read() const override { return {}; }
    Status write(const QString &) override { return success(); }
};

bool waitFor(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// What the screen shows of the window, once it has had time to draw.
void saveScreenOf(QWidget *window, const QString &path)
{
    waitFor([] { return false; }, 1500);
    const QRect frame = window->frameGeometry();
    if (QScreen *screen = window->screen())
        screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    setRunDirectory(homeOfData());
    appState() = AppState{};
    auto [dialogs, guard] = test::ScriptedDialogs::install();
    dialogs->answers.assign(1000, ui::Answer::No);

    SidebarWindow sidebar(std::make_unique<NoAutostart>());
    installTools(sidebar);
    sidebar.show();
    if (!waitFor([&] { return sidebar.isVisible(); }, 10000)) {
        std::puts("the sidebar did not show");
        return 1;
    }
    int failed = 0;
    ToolRouter &router = sidebar.router();
    for (ToolId tool : router.knownTools()) {
        QWidget *window = router.openFromSidebar(tool);
        const bool shown = window && waitFor([&] { return window->isVisible(); }, 10000);
        std::printf("%s: %s\n", tool.name, shown ? qUtf8Printable(window->windowTitle()) : "did not show");
        failed += shown ? 0 : 1;
        if (shown && argc > 1)
            saveScreenOf(
                window,
                QDir(QString::fromLocal8Bit(argv[1])).filePath(QString::fromUtf8(tool.name) + ".png"));
        if (window)
            window->close();
        waitFor([&] { return !router.isOpen(tool); }, 5000);
    }
    return failed ? 1 : 0;
}
