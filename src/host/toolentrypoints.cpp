#include "host/toolentrypoints.h"

#include "host/toolhost.h"

#include <QString>

namespace orvo {
namespace {

// How a tool's window is opened from an entry point.
enum class Opening {
    FromSidebar, // a button on the sidebar: the sidebar hides, and comes back after
    FromTray,    // a tray entry: the sidebar stays hidden after
    Owned,       // owned by the host, leaving the sidebar as it is
};

struct EntryPoint {
    const char *where; // a control name, or a menu path "submenu>entry"
    Opening opening;
    Tool tool;
    ToolMode mode = {};
};

constexpr Opening Button = Opening::FromSidebar;
constexpr Opening Tray = Opening::FromTray;

const EntryPoint EntryPoints[] = {
    {"图形按钮_riRe", Button, Tool::Login, LoginTarget::NetDisk},
    {"图形按钮_dede", Button, Tool::Login, LoginTarget::MailSender},
    {"图形按钮_全能搜索", Button, Tool::WebSearch},
    {"图形按钮_天气预报", Button, Tool::Weather},
    {"图形按钮_进程管理器", Button, Tool::ProcessManager},
    {"图形按钮_光驱小管家", Button, Tool::CdDrive},
    {"图形按钮_亲密日记薄", Button, Tool::Diary},
    {"图形按钮_数据库浏览器", Button, Tool::DatabaseBrowser},
    {"图形按钮_注册表备份专家", Button, Tool::RegistryBackup},
    {"图形按钮_日历薄", Button, Tool::Calendar, CalendarPage::Calendar},
    {"图形按钮_闹铃设定", Button, Tool::Calendar, CalendarPage::Alarms},
    {"图形按钮_备忘录", Button, Tool::Calendar, CalendarPage::Notes},
    {"按钮_项目设置", Button, Tool::LauncherManager, ManagerMode::QuickLaunch},
    {"按钮_常用工具设置", Button, Tool::LauncherManager, ManagerMode::CommonTools},
    {"网络工具>riRe", Tray, Tool::Login, LoginTarget::NetDisk},
    {"网络工具>dede", Tray, Tool::Login, LoginTarget::MailSender},
    {"网络工具>全能搜索", Tray, Tool::WebSearch},
    {"网络工具>天气预报", Tray, Tool::Weather},
    {"电脑工具>进程管理器", Tray, Tool::ProcessManager},
    {"电脑工具>光驱小管家", Tray, Tool::CdDrive},
    {"电脑工具>亲密日记薄", Tray, Tool::Diary},
    {"写日记", Tray, Tool::Diary},
    {"电脑工具>显示日历薄", Tray, Tool::Calendar, CalendarPage::Calendar},
    {"看日历", Tray, Tool::Calendar, CalendarPage::Calendar},
    {"电脑工具>闹铃设定", Tray, Tool::Calendar, CalendarPage::Alarms},
    {"电脑工具>我的备忘录", Tray, Tool::Calendar, CalendarPage::Notes},
    {"电脑工具>数据库浏览器", Tray, Tool::DatabaseBrowser},
    {"电脑工具>注册表备份专家", Tray, Tool::RegistryBackup, RegistryAction::Ask},
    {"系统设置>快速启动设定", Tray, Tool::LauncherManager, ManagerMode::QuickLaunch},
    {"系统设置>常用工具设定", Tray, Tool::LauncherManager, ManagerMode::CommonTools},
    {"备份注册表", Opening::Owned, Tool::RegistryBackup, RegistryAction::Backup},
    {"恢复注册表", Opening::Owned, Tool::RegistryBackup, RegistryAction::Restore},
};

// The window a log-in from the tray hands over to keeps the sidebar hidden
// too; a registry action that runs by itself ends with the sidebar as it was.
void markFollowersFromTray(ToolRouter &router, const EntryPoint &point)
{
    if (point.tool == Tool::Login && point.opening == Opening::FromTray)
        router.setOpenedFromTray(
            point.mode.as<LoginTarget>() == LoginTarget::MailSender ? Tool::MailSender : Tool::NetDisk, true);
    if (point.tool == Tool::RegistryBackup && point.opening == Opening::Owned)
        router.setOpenedFromTray(Tool::RegistryBackup, true);
}

void open(ToolHost &host, const EntryPoint &point)
{
    ToolRouter &router = host.router();
    markFollowersFromTray(router, point);
    switch (point.opening) {
    case Opening::FromSidebar:
        router.openFromSidebar(point.tool, point.mode);
        break;
    case Opening::FromTray:
        router.openFromTray(point.tool, point.mode);
        break;
    case Opening::Owned:
        router.openOwned(point.tool, host.hostWindow(), point.mode);
        break;
    }
}

} // namespace

void bindToolEntryPoints(ToolHost &host)
{
    for (const EntryPoint &point : EntryPoints) {
        const QString where = QString::fromUtf8(point.where);
        auto action = [&host, &point] { open(host, point); };
        if (point.opening == Opening::FromSidebar)
            host.setButtonAction(where, action);
        else
            host.setTrayEntryAction(where, action);
    }
}

} // namespace orvo
