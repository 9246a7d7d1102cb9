/*
 * Tests the mini window that the sidebar opens at start. It covers its first-start settings and
 * geometry, how the 显示窗口 setting decides whether it opens, and how its position is read from and
 * written back to the settings. It also covers the tray entry that toggles it, its double-click
 * and menu signals, and the busy indicator's wait picture. Each test starts the sidebar through
 * ShellTest in a scratch run directory, and settle runs pending events so moves, closes and
 * setting writes take effect before the checks.
 */
#include "app/miniwindow.h"
#include "app/traymenu.h"
#include "core/gbk.h"
#include "core/settings.h"
#include "shellfixture.h"
#include "ui/busyindicator.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMovie>

using namespace orvo;
using orvo::test::ShellTest;

TEST_F(ShellTest, FirstStartWritesTheMiniWindowKeysAndPlacesItAt5x5)
{
    SidebarWindow &s = start();
    ASSERT_NE(s.miniWindow(), nullptr);
    EXPECT_EQ(s.miniWindow()->pos(), QPoint(5, 5));
    EXPECT_EQ(s.miniWindow()->size(), QSize(45, 45));
    EXPECT_EQ(s.miniWindow()->windowTitle(), QStringLiteral("Orvo"));
    // The whole Config.ini is compared byte for byte with the GBK encoding of one group with CRLF
    // line ends, so key order and line ends matter.
    EXPECT_EQ(test::readBytes(dir.file("Config.ini")),
              gbk::encode(QStringLiteral("[小窗口位置]\r\n显示窗口=1\r\n横向位置=5\r\n纵向位置=5\r\n")));
    auto *wait = s.miniWindow()->findChild<QLabel *>(QStringLiteral("图片框_等待"));
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->geometry(), QRect(14, 14, 16, 16));
    EXPECT_EQ(s.miniWindow()->findChild<QWidget *>(QStringLiteral("气球提示框1"))->geometry(),
              QRect(0, 8, 48, 24));
    EXPECT_TRUE(s.miniWindow()->balloonText().startsWith(QStringLiteral("Orvo超级工具箱*")));
}

TEST_F(ShellTest, MiniWindowStaysClosedUnlessTheSettingIsOne)
{
    // Only the exact value 1 opens it, so 0, a word and 11 all leave it closed.
    for (const char *value : {"0", "yes", "11"}) {
        writeSetting(MiniWindowShown, QString::fromUtf8(value));
        SidebarWindow &s = start();
        EXPECT_EQ(s.miniWindow(), nullptr) << value;
        // The sidebar is destroyed before the next value, so each start reads the setting anew.
        sidebar.reset();
    }
}

TEST_F(ShellTest, MiniWindowPositionComesFromTheSettingsAndFollowsMoves)
{
    writeSetting(MiniWindowX, QStringLiteral("abc"));
    writeSetting(MiniWindowY, QStringLiteral("120"));
    SidebarWindow &s = start();
    MiniWindow *mini = s.miniWindow();
    // The X value abc is not a number and gives 0, while the Y value 120 is used as written.
    EXPECT_EQ(mini->pos(), QPoint(0, 120));
    mini->move(300, 200);
    // settle lets the move reach the code that writes the new position back.
    settle();
    EXPECT_EQ(ReadSetting(int(SettingsKind::MiniWindow), QStringLiteral("横向位置"), {}),
              QStringLiteral("300"));
    EXPECT_EQ(ReadSetting(int(SettingsKind::MiniWindow), QStringLiteral("纵向位置"), {}),
              QStringLiteral("200"));
}

TEST_F(ShellTest, MenuTogglesTheMiniWindowAndTheSettingFollows)
{
    SidebarWindow &s = start();
    QAction *toggle = findMenuEntry(s.trayMenu(), QStringLiteral("显示/隐藏小窗口"));
    toggle->trigger();
    settle();
    EXPECT_EQ(s.miniWindow(), nullptr);
    EXPECT_EQ(ReadSetting(int(SettingsKind::MiniWindow), QStringLiteral("显示窗口"), {}),
              QStringLiteral("0"));
    toggle->trigger();
    settle();
    EXPECT_NE(s.miniWindow(), nullptr);
    EXPECT_EQ(ReadSetting(int(SettingsKind::MiniWindow), QStringLiteral("显示窗口"), {}),
              QStringLiteral("1"));
}

TEST_F(ShellTest, EndingTheProgramKeepsTheMiniWindowForTheNextStart)
{
    start();
    // The fixture counts the exit instead of ending the test, so the settings can still be read
    // afterwards.
    findMenuEntry(sidebar->trayMenu(), QStringLiteral("退出Orvo工具箱"))->trigger();
    sidebar.reset(); // what the process leaves behind: no close handler ran
    // The shown flag is still 1, so the next start opens the mini window again.
    EXPECT_EQ(ReadSetting(int(SettingsKind::MiniWindow), QStringLiteral("显示窗口"), {}),
              QStringLiteral("1"));
}

TEST_F(ShellTest, DoubleClickTogglesTheSidebarAndRightPressPopsTheMenu)
{
    SidebarWindow &s = start();
    MiniWindow *mini = s.miniWindow();
    Q_EMIT mini->doubleClicked();
    EXPECT_TRUE(s.isHidden());
    Q_EMIT mini->doubleClicked();
    EXPECT_TRUE(s.isVisible());

    // Asking for the menu clears KeepMiniOnTop while the menu is open, and hiding the menu sets it
    // again.
    Q_EMIT mini->menuRequested(QPoint(50, 50));
    EXPECT_FALSE(appState().KeepMiniOnTop);
    EXPECT_TRUE(s.trayMenu()->isVisible());
    s.trayMenu()->hide();
    EXPECT_TRUE(appState().KeepMiniOnTop);
}

TEST_F(ShellTest, BusyIndicatorShowsTheWaitPictureOnlyWhileTheMiniWindowExists)
{
    SidebarWindow &s = start();
    auto *wait = s.miniWindow()->findChild<QLabel *>(QStringLiteral("图片框_等待"));
    EXPECT_TRUE(wait->isHidden());
    // The animation sleeps while it cannot be seen.
    EXPECT_EQ(wait->movie()->state(), QMovie::NotRunning);
    // 1 shows the wait picture and runs its animation. Hiding and showing the mini window then
    // stops and restarts the animation, while the picture itself stays shown.
    ui::BusyIndicator(1);
    EXPECT_FALSE(wait->isHidden());
    EXPECT_EQ(wait->movie()->state(), QMovie::Running);
    s.miniWindow()->hide();
    EXPECT_EQ(wait->movie()->state(), QMovie::NotRunning);
    s.miniWindow()->show();
    EXPECT_EQ(wait->movie()->state(), QMovie::Running);
    ui::BusyIndicator(7); // ignored
    EXPECT_FALSE(wait->isHidden());
    ui::BusyIndicator(0);
    EXPECT_TRUE(wait->isHidden());
    s.closeMiniWindow();
    settle();
    // After closeMiniWindow and settle the mini window is gone, and this call must pass without
    // effect or failure.
    ui::BusyIndicator(1); // no mini window: nothing happens
}
