/*
 * Checks that each tray-menu entry and picture button of the sidebar opens the right tool with the
 * right start mode. It also checks that closing the tool's window leaves the sidebar as the Routes
 * table says. Routing installs the tools as the program does, then swaps every tool's make for one
 * that builds a placeholder window titled with the tool's caption, so only routing is under test.
 * Further tests cover the calendar opening once, the menu's order, the autostart check mark and
 * the about window.
 */
#include "app/aboutwindow.h"
#include "app/tools.h"
#include "app/traymenu.h"
#include "calendar/calendartool.h"
#include "core/gbk.h"
#include "dbbrowser/dbbrowsertool.h"
#include "diary/diarytool.h"
#include "launcher/launchertool.h"
#include "netdisk/netdisktool.h"
#include "search/searchtool.h"
#include "shellfixture.h"
#include "systools/systoolstool.h"
#include "ui/picturebutton.h"
#include "weather/weathertool.h"

#include <QAction>
#include <QMenu>

using namespace orvo;
using orvo::test::ShellTest;

namespace {

// One way to open a tool. When sidebarShownAfterClose is false, the sidebar must keep the hidden
// or shown state it had just before the window closed.
struct Route {
    const char *trigger; // a menu entry, or a picture button's name
    bool fromMenu;
    ToolId tool;
    bool sidebarHiddenWhileOpen;
    bool sidebarShownAfterClose;
};

// Menu entries never bring the sidebar back on close, and buttons always do. The two registry
// actions are the only routes that leave the sidebar as it was while their window is open. Several
// triggers share one tool.
const Route Routes[] = {
    {"riRe", true, Tool::Login, true, false},
    {"dede", true, Tool::Login, true, false},
    {"全能搜索", true, Tool::WebSearch, true, false},
    {"天气预报", true, Tool::Weather, true, false},
    {"进程管理器", true, Tool::ProcessManager, true, false},
    {"光驱小管家", true, Tool::CdDrive, true, false},
    {"亲密日记薄", true, Tool::Diary, true, false},
    {"写日记", true, Tool::Diary, true, false},
    {"显示日历薄", true, Tool::Calendar, true, false},
    {"看日历", true, Tool::Calendar, true, false},
    {"闹铃设定", true, Tool::Calendar, true, false},
    {"我的备忘录", true, Tool::Calendar, true, false},
    {"数据库浏览器", true, Tool::DatabaseBrowser, true, false},
    {"注册表备份专家", true, Tool::RegistryBackup, true, false},
    {"快速启动设定", true, Tool::LauncherManager, true, false},
    {"常用工具设定", true, Tool::LauncherManager, true, false},
    {"备份注册表", true, Tool::RegistryBackup, false, false},
    {"恢复注册表", true, Tool::RegistryBackup, false, false},
    {"图形按钮_riRe", false, Tool::Login, true, true},
    {"图形按钮_dede", false, Tool::Login, true, true},
    {"图形按钮_全能搜索", false, Tool::WebSearch, true, true},
    {"图形按钮_天气预报", false, Tool::Weather, true, true},
    {"图形按钮_进程管理器", false, Tool::ProcessManager, true, true},
    {"图形按钮_光驱小管家", false, Tool::CdDrive, true, true},
    {"图形按钮_亲密日记薄", false, Tool::Diary, true, true},
    {"图形按钮_数据库浏览器", false, Tool::DatabaseBrowser, true, true},
    {"图形按钮_注册表备份专家", false, Tool::RegistryBackup, true, true},
    {"图形按钮_日历薄", false, Tool::Calendar, true, true},
    {"图形按钮_闹铃设定", false, Tool::Calendar, true, true},
    {"图形按钮_备忘录", false, Tool::Calendar, true, true},
    {"按钮_项目设置", false, Tool::LauncherManager, true, true},
    {"按钮_常用工具设置", false, Tool::LauncherManager, true, true},
};

// The sidebar with every tool installed as the program does, each tool's
// window replaced by a placeholder with its caption.
class Routing : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // start calls installTools before the sidebar is first shown, so the placeholders are in
        // place before any opening.
        installTools = [](SidebarWindow &s) {
            orvo::installTools(s);
            for (ToolId tool : s.router().knownTools()) {
                ToolRouter::ToolEntry entry = s.router().entry(tool);
                // tool is captured by value, so each placeholder gets its own tool's caption. The
                // start mode is ignored here.
                entry.make = [tool](QWidget *owner, ToolMode) {
                    return makePlaceholderWindow(toolCaption(tool), owner);
                };
                // The entry was copied from the installed one, so only make changes and its other
                // fields stay as installTools set them.
                s.router().define(tool, entry);
            }
        };
    }
};

// Clicks the hotspot of each listed container that is the button or holds it. A button outside all
// four containers is left as it is.
void showPanelOf(SidebarWindow &s, QWidget *button)
{
    const std::pair<const char *, const char *> panels[] = {{"外形框_超级网络工具", "热点按钮_2"},
                                                            {"外形框_超级电脑工具", "热点按钮_3"},
                                                            {"按钮_项目设置", "热点按钮_1"},
                                                            {"按钮_常用工具设置", "热点按钮_4"}};
    for (auto [container, hotspot] : panels) {
        QWidget *c = s.findChild<QWidget *>(QString::fromUtf8(container));
        if (c == button || c->isAncestorOf(button))
            s.findChild<QAbstractButton *>(QString::fromUtf8(hotspot))->click();
    }
}

} // namespace

TEST_F(Routing, EveryEntryAndButtonRoutesToItsWindowAndBack)
{
    SidebarWindow &s = start();
    for (const Route &r : Routes) {
        SCOPED_TRACE(r.trigger);
        // The previous route may have left the sidebar hidden, so each route starts from a shown
        // one.
        s.showFromTray();
        if (r.fromMenu) {
            QAction *entry = findMenuEntry(s.trayMenu(), QString::fromUtf8(r.trigger));
            ASSERT_NE(entry, nullptr);
            entry->trigger();
        } else {
            auto *button = s.findChild<QAbstractButton *>(QString::fromUtf8(r.trigger));
            ASSERT_NE(button, nullptr);
            // A button is only reachable on its own panel.
            showPanelOf(s, button);
            button->click();
        }
        settle();
        QWidget *window = s.router().window(r.tool);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), toolCaption(r.tool));
        EXPECT_EQ(s.isHidden(), r.sidebarHiddenWhileOpen);
        const bool ownedBySidebar = window->parentWidget() == &s;
        // Only the registry actions open a window owned by the sidebar; they leave it as it was.
        EXPECT_EQ(ownedBySidebar, !r.sidebarHiddenWhileOpen);
        // For menu routes this is the state the close must keep.
        const bool hiddenBefore = s.isHidden();
        window->close();
        settle();
        EXPECT_EQ(s.router().window(r.tool), nullptr);
        if (r.sidebarShownAfterClose)
            EXPECT_TRUE(s.isVisible());
        else
            EXPECT_EQ(s.isHidden(), hiddenBefore);
        // After the close, the tool is never marked as opened from the tray, whichever way it was
        // opened.
        EXPECT_FALSE(s.router().openedFromTray(r.tool));
    }
}

TEST_F(Routing, StartModesTravelWithTheOpening)
{
    SidebarWindow &s = start();
    // The start modes travel with the opening: the placeholders record them.
    int loginTarget = 0, registryAction = 0, managerMode = 0;
    // Defines a fresh entry whose make stores the mode's value into the given counter before
    // building the placeholder, so each case can read what its opening passed.
    const auto recordMode = [&s](ToolId tool, int &into) {
        ToolRouter::ToolEntry entry;
        entry.make = [tool, &into](QWidget *owner, ToolMode mode) {
            into = mode.value();
            return makePlaceholderWindow(toolCaption(tool), owner);
        };
        s.router().define(tool, entry);
    };
    recordMode(Tool::Login, loginTarget);
    recordMode(Tool::RegistryBackup, registryAction);
    recordMode(Tool::LauncherManager, managerMode);
    struct Case {
        const char *trigger;
        int loginTarget, registryAction, managerMode;
    };
    // dede passes login target 1 and riRe passes 0. The two registry actions pass 32 and 64, while
    // the registry tool's own entry passes 0. 常用工具设定 passes manager mode 1 and 快速启动设定 passes 0.
    const Case cases[] = {{"dede", 1, 0, 0},        {"riRe", 0, 0, 0},           {"备份注册表", 0, 32, 0},
                          {"恢复注册表", 0, 64, 0}, {"注册表备份专家", 0, 0, 0}, {"常用工具设定", 0, 0, 1},
                          {"快速启动设定", 0, 0, 0}};
    for (const Case &c : cases) {
        // The counters are reset before each trigger, so a value left by an earlier case cannot
        // pass for this one.
        loginTarget = registryAction = managerMode = 0;
        findMenuEntry(s.trayMenu(), QString::fromUtf8(c.trigger))->trigger();
        EXPECT_EQ(loginTarget, c.loginTarget) << c.trigger;
        EXPECT_EQ(registryAction, c.registryAction) << c.trigger;
        EXPECT_EQ(managerMode, c.managerMode) << c.trigger;
        // Every open window is closed between cases, so the next trigger does not meet a window
        // left from this one.
        for (ToolId tool : s.router().knownTools())
            if (QWidget *w = s.router().window(tool))
                w->close();
        settle();
    }
}

// Three different triggers for the calendar must reuse the first window. Counting the visible
// top-level windows with the calendar caption shows no second one appeared.
TEST_F(Routing, CalendarOpensOnlyOnce)
{
    SidebarWindow &s = start();
    findMenuEntry(s.trayMenu(), QStringLiteral("显示日历薄"))->trigger();
    QWidget *first = s.router().window(Tool::Calendar);
    findMenuEntry(s.trayMenu(), QStringLiteral("我的备忘录"))->trigger();
    child<QAbstractButton>("图形按钮_日历薄")->click();
    EXPECT_EQ(s.router().window(Tool::Calendar), first);
    int calendars = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        calendars += w->windowTitle() == toolCaption(Tool::Calendar) && !w->isHidden();
    EXPECT_EQ(calendars, 1);
    first->close();
}

TEST_F(Routing, MenuHasEveryEntryInOrder)
{
    SidebarWindow &s = start();
    QStringList top;
    for (QAction *a : s.trayMenu()->actions())
        top << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Separators are written as "-", so the order of entries and separators is checked as one
    // string.
    EXPECT_EQ(top.join(u'|'),
              QStringLiteral("显示/隐藏主界面|取消菜单激活|-|网络工具|电脑工具|系统设置|-|看日历|写日记|-|"
                             "打开光驱|关闭光驱|浏览光盘内容|-|备份注册表|恢复注册表|-|关于Orvo|"
                             "退出Orvo工具箱"));
    QStringList settings;
    for (QAction *a : s.trayMenu()->findChild<QMenu *>(QStringLiteral("系统设置"))->actions())
        settings << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(settings.join(u'|'),
              QStringLiteral("显示/隐藏小窗口|跟随电脑启动|-|快速启动设定|常用工具设定|邮箱帐号设定"));
    // The exit goes to the fixture's handler, which must count it once.
    findMenuEntry(s.trayMenu(), QStringLiteral("退出Orvo工具箱"))->trigger();
    EXPECT_EQ(exitCalls, 1);
}

TEST_F(Routing, AutostartEntryFollowsTheMenuCheckMark)
{
    // The entry is checked when the stored command equals autostartCommand(). Unchecking writes an
    // empty command, and checking again writes the command back.
    autostartValue = autostartCommand();
    SidebarWindow &s = start();
    QAction *entry = findMenuEntry(s.trayMenu(), QStringLiteral("跟随电脑启动"));
    EXPECT_TRUE(entry->isChecked());
    entry->trigger();
    EXPECT_FALSE(entry->isChecked());
    EXPECT_EQ(autostartValue, QString());
    entry->trigger();
    EXPECT_TRUE(entry->isChecked());
    EXPECT_EQ(autostartValue, autostartCommand());
}

TEST_F(Routing, AutostartForAnotherPathHasNoCheckMark)
{
    // A stored command for another path counts as off.
    autostartValue = QStringLiteral("/elsewhere/orvo");
    SidebarWindow &s = start();
    EXPECT_FALSE(findMenuEntry(s.trayMenu(), QStringLiteral("跟随电脑启动"))->isChecked());
}

TEST_F(Routing, AboutWindowKeepsTheMiniWindowBelowWhileOpen)
{
    SidebarWindow &s = start();
    // Hotspot 5 opens the about window. It is modal and 600 by 600, and KeepMiniOnTop stays off
    // until its close button has closed it and settle has deleted it.
    child<ui::PictureButton>("热点按钮_5")->click();
    settle();
    QWidget *about = s.aboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->size(), QSize(600, 600));
    EXPECT_EQ(about->windowTitle(), QStringLiteral("关于Orvo"));
    EXPECT_TRUE(about->isModal());
    EXPECT_FALSE(appState().KeepMiniOnTop);
    EXPECT_EQ(about->findChild<QWidget *>(QStringLiteral("图形按钮_关闭窗口"))->geometry(),
              QRect(549, 11, 21, 21));
    about->findChild<QAbstractButton *>(QStringLiteral("图形按钮_关闭窗口"))->click();
    settle();
    EXPECT_EQ(s.aboutWindow(), nullptr);
    EXPECT_TRUE(appState().KeepMiniOnTop);
}
