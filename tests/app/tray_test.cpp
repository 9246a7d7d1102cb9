// Needs a real X server with a window manager and a tray host (see with-xvfb.sh).
#include "app/miniwindow.h"
#include "app/traymenu.h"
#include "shellfixture.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

using namespace orvo;
using orvo::test::ShellTest;

namespace {

// Spins the event loop in 50 ms slices until the condition holds, and returns false once more than
// ms milliseconds (20 s by default) have passed, so callers turn a timeout into a failed
// assertion.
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

// Runs xdotool and blocks until it exits; its exit status is ignored, so a failure shows up only
// in the waits that follow.
void xdotool(const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

// Returns only the arguments, so callers can append more xdotool commands and run the move and the
// button action in one process.
QStringList moveTo(const QPoint &at)
{
    return {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
}

// Moves the pointer and clicks in one xdotool call; button 1 is the left button and 3 the right.
void clickAt(const QPoint &at, int button)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                       QStringLiteral("click"), QString::number(button)});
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
    // Each poll compares the icon's rectangle with the previous reading and then waits 300 ms; the
    // first poll compares against an empty QRect, so at least two polls pass before the geometry
    // counts as settled.
    ASSERT_TRUE(waitFor([&] {
        const QRect now = s.trayIcon()->geometry();
        const bool still = now == last;
        last = now;
        QTest::qWait(300);
        return still;
    }));
    EXPECT_EQ(s.trayIcon()->toolTip(), QStringLiteral("Orvo超级工具箱1.0"));
    const QPoint icon = s.trayIcon()->geometry().center();

    // Clicks go to the icon's centre in screen coordinates, read only after the geometry settled.
    clickAt(icon, 1);
    EXPECT_TRUE(waitFor([&] { return s.isHidden(); })) << "left click should hide the sidebar";
    // Past the double-click interval: a double click does nothing.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    clickAt(icon, 1);
    EXPECT_TRUE(waitFor([&] { return s.isVisible() && !s.isMinimized(); })) << "second click should show it";

    // Button 3 is the right button, which pops up the tray menu; the menu is closed again before
    // the last check.
    clickAt(icon, 3);
    EXPECT_TRUE(waitFor([&] { return s.trayMenu()->isVisible(); })) << "right click should open the menu";
    s.trayMenu()->hide();
    EXPECT_TRUE(appState().KeepMiniOnTop);
}

TEST_F(ShellTest, RealDoubleClickOnTheMiniWindowTogglesTheSidebar)
{
    SidebarWindow &s = start();
    MiniWindow *mini = s.miniWindow();
    ASSERT_NE(mini, nullptr);
    ASSERT_TRUE(waitFor([&] { return mini->isVisible() && s.isVisible(); }));
    // The mini window sits over the sidebar's corner; the reminder tick keeps it on top.
    QTest::qWait(1500);
    const QPoint face = mini->mapToGlobal(mini->rect().center());
    // Two presses from the pointer; each press also starts a window move.
    xdotool(moveTo(face) + QStringList{QStringLiteral("click"), QStringLiteral("--repeat"),
                                       QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"),
                                       QStringLiteral("1")});
    EXPECT_TRUE(waitFor([&] { return s.isHidden(); }, 5000)) << "a double click should hide the sidebar";
    // Waiting past the double-click interval keeps the next pair from being read together with the
    // previous clicks.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    xdotool(moveTo(face) + QStringList{QStringLiteral("click"), QStringLiteral("--repeat"),
                                       QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"),
                                       QStringLiteral("1")});
    EXPECT_TRUE(waitFor([&] { return s.isVisible(); }, 5000)) << "a second double click should show it";
}

TEST_F(ShellTest, ScrollThumbFollowsThePointerOffTheThumbUntilTheButtonComesUp)
{
    SidebarWindow &s = start();
    s.resize(223, 560); // the computer-tools panel scrolls
    ASSERT_TRUE(waitFor([&] { return s.isVisible(); }));
    QTest::qWait(300);
    auto *thumb = child("图形按钮_模拟滚动条2");
    const int top = thumb->y();
    const QPoint grab = thumb->mapToGlobal(thumb->rect().center());

    // Only the press is sent: the button stays down, so the drag stays active through the moves
    // below.
    xdotool(moveTo(grab) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")});
    ASSERT_TRUE(waitFor([&] { return s.scrollBars().dragging(); }, 5000));
    // Down and well to the side: the pointer leaves the 19-pixel thumb.
    xdotool(moveTo(grab + QPoint(60, 40)));
    // The thumb follows the vertical movement only: 40 pixels down, while the 60-pixel sideways
    // move is ignored.
    EXPECT_TRUE(waitFor([&] { return thumb->y() == top + 40; }, 5000)) << "thumb at " << thumb->y();
    EXPECT_TRUE(s.scrollBars().dragging()) << "slipping off the thumb ended the drag";

    // Moving back up to 20 below the grab point and releasing in the same call ends the drag at a
    // point off the thumb.
    xdotool(moveTo(grab + QPoint(60, 20)) + QStringList{QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(waitFor([&] { return !s.scrollBars().dragging(); }, 5000));
    // The named timer must also have stopped before the thumb's place is read, so a late tick
    // cannot move it after the reading.
    auto *timer = s.findChild<QTimer *>(QStringLiteral("时钟_模拟滚动条控制"));
    EXPECT_TRUE(waitFor([&] { return !timer->isActive(); }, 5000));
    const int settled = thumb->y();
    xdotool(moveTo(grab + QPoint(60, 80)));
    QTest::qWait(400);
    EXPECT_EQ(thumb->y(), settled) << "the thumb moved after the button came up";
}
