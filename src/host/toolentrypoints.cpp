#include "host/toolentrypoints.h"

#include "core/appstate.h"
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

// What the window is told before it opens.
enum class StartParameter {
    None,
    LoginToDisk,
    LoginToMailer,
    ManageQuickLaunch,
    ManageCommonTools,
    RegistryAsk,
    RegistryBackup,
    RegistryRestore,
};

struct EntryPoint {
    const char *where; // a control name, or a menu path "submenu>entry"
    Opening opening;
    Tool tool;
    int mode = 0; // the calendar's page
    StartParameter start = StartParameter::None;
};

using S = StartParameter;
constexpr Opening Button = Opening::FromSidebar;
constexpr Opening Tray = Opening::FromTray;

const EntryPoint EntryPoints[] = {
    {"图形按钮_riRe", Button, Tool::Login, 0, S::LoginToDisk},
    {"图形按钮_dede", Button, Tool::Login, 0, S::LoginToMailer},
    {"图形按钮_全能搜索", Button, Tool::WebSearch},
    {"图形按钮_天气预报", Button, Tool::Weather},
    {"图形按钮_进程管理器", Button, Tool::ProcessManager},
    {"图形按钮_光驱小管家", Button, Tool::CdDrive},
    {"图形按钮_亲密日记薄", Button, Tool::Diary},
    {"图形按钮_数据库浏览器", Button, Tool::DatabaseBrowser},
    {"图形按钮_注册表备份专家", Button, Tool::RegistryBackup},
    {"图形按钮_日历薄", Button, Tool::Calendar, 0},
    {"图形按钮_闹铃设定", Button, Tool::Calendar, 1},
    {"图形按钮_备忘录", Button, Tool::Calendar, 2},
    {"按钮_项目设置", Button, Tool::LauncherManager, 0, S::ManageQuickLaunch},
    {"按钮_常用工具设置", Button, Tool::LauncherManager, 0, S::ManageCommonTools},
    {"网络工具>riRe", Tray, Tool::Login, 0, S::LoginToDisk},
    {"网络工具>dede", Tray, Tool::Login, 0, S::LoginToMailer},
    {"网络工具>全能搜索", Tray, Tool::WebSearch},
    {"网络工具>天气预报", Tray, Tool::Weather},
    {"电脑工具>进程管理器", Tray, Tool::ProcessManager},
    {"电脑工具>光驱小管家", Tray, Tool::CdDrive},
    {"电脑工具>亲密日记薄", Tray, Tool::Diary},
    {"写日记", Tray, Tool::Diary},
    {"电脑工具>显示日历薄", Tray, Tool::Calendar, 0},
    {"看日历", Tray, Tool::Calendar, 0},
    {"电脑工具>闹铃设定", Tray, Tool::Calendar, 1},
    {"电脑工具>我的备忘录", Tray, Tool::Calendar, 2},
    {"电脑工具>数据库浏览器", Tray, Tool::DatabaseBrowser},
    {"电脑工具>注册表备份专家", Tray, Tool::RegistryBackup, 0, S::RegistryAsk},
    {"系统设置>快速启动设定", Tray, Tool::LauncherManager, 0, S::ManageQuickLaunch},
    {"系统设置>常用工具设定", Tray, Tool::LauncherManager, 0, S::ManageCommonTools},
    {"备份注册表", Opening::Owned, Tool::RegistryBackup, 0, S::RegistryBackup},
    {"恢复注册表", Opening::Owned, Tool::RegistryBackup, 0, S::RegistryRestore},
};

void setLoginTarget(ToolRouter &router, Opening opening, Tool target)
{
    appState().LoginTarget = target == Tool::MailSender ? 1 : 0;
    // From the tray, the window the log-in hands over to keeps the sidebar hidden too.
    if (opening == Opening::FromTray)
        router.setOpenedFromTray(target, true);
}

void setRegistryAction(ToolRouter &router, Opening opening, int action)
{
    appState().RegistryStartAction = action;
    // An action that runs by itself ends with the sidebar as it was.
    if (opening == Opening::Owned)
        router.setOpenedFromTray(Tool::RegistryBackup, true);
}

void applyStart(ToolRouter &router, Opening opening, StartParameter start)
{
    switch (start) {
    case S::None:
        return;
    case S::LoginToDisk:
        return setLoginTarget(router, opening, Tool::NetDisk);
    case S::LoginToMailer:
        return setLoginTarget(router, opening, Tool::MailSender);
    case S::ManageQuickLaunch:
    case S::ManageCommonTools:
        appState().ManagerMode = start == S::ManageCommonTools ? 1 : 0;
        return;
    case S::RegistryAsk:
        return setRegistryAction(router, opening, 0);
    case S::RegistryBackup:
        return setRegistryAction(router, opening, 32);
    case S::RegistryRestore:
        return setRegistryAction(router, opening, 64);
    }
}

void open(ToolHost &host, const EntryPoint &point)
{
    ToolRouter &router = host.router();
    applyStart(router, point.opening, point.start);
    switch (point.opening) {
    case Opening::FromSidebar:
        router.openFromSidebar(point.tool, point.mode);
        break;
    case Opening::FromTray:
        router.openFromTray(point.tool, point.mode);
        break;
    case Opening::Owned:
        router.openOwned(point.tool, host.hostWindow());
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
