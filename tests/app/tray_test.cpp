// Needs a real X server with a window manager and a tray host (see with-xvfb.sh).
#include "app/traymenu.h"
#include "shellfixture.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

using namespace orvo;
using orvo::test::ShellTest;

namespace {

bool waitFor(const std::function<bool()> &condition, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

void clickAt(const QPoint &at, int button)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                  QString::number(at.y()), QStringLiteral("click"),
                                                  QString::number(button)});
}

} // namespace

TEST_F(ShellTest, TrayIconTogglesTheSidebarAndOpensTheMenu)
{
    ASSERT_TRUE(waitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); })) << "no tray host";
    SidebarWindow &s = start();
    ASSERT_TRUE(waitFor([&] { return s.isVisible() && s.trayIcon()->geometry().isValid(); }))
        << "the tray icon was not embedded";
    // The tray host may still be laying its icons out: wait until the place holds still.
    QRect last;
    ASSERT_TRUE(waitFor([&] {
        const QRect now = s.trayIcon()->geometry();
        const bool still = now == last;
        last = now;
        QTest::qWait(300);
        return still;
    }));
    EXPECT_EQ(s.trayIcon()->toolTip(), QStringLiteral("Orvo超级工具箱1.0"));
    const QPoint icon = s.trayIcon()->geometry().center();

    clickAt(icon, 1);
    EXPECT_TRUE(waitFor([&] { return s.isHidden(); })) << "left click should hide the sidebar";
    // Past the double-click interval: a double click does nothing.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    clickAt(icon, 1);
    EXPECT_TRUE(waitFor([&] { return s.isVisible() && !s.isMinimized(); })) << "second click should show it";

    clickAt(icon, 3);
    EXPECT_TRUE(waitFor([&] { return s.trayMenu()->isVisible(); })) << "right click should open the menu";
    s.trayMenu()->hide();
    EXPECT_TRUE(appState().KeepMiniOnTop);
}
