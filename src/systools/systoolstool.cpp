/*
 * Registers the process manager, the CD drive window and the registry backup window with the
 * host's router, and binds their sidebar buttons and tray entries to them. Each tool's make
 * function captures its backend when it is installed. The CD drive falls back to the system drive
 * here and is shared with three tray actions that open no window. The registry entry passes the
 * opening mode as the window's start action and forwards later modes to an open window through
 * switchMode.
 */
#include "systools/systoolstool.h"

#include "host/toolentrypoints.h"
#include "host/toolhost.h"
#include "systools/cddrivewindow.h"
#include "systools/processmanagerwindow.h"
#include "systools/registrybackupwindow.h"

#include <QPointer>
#include <QTimer>

namespace orvo::systools {

void installSystemTools(ToolHost &host)
{
    // Empty backends: the CD drive and the settings database fall back to the system's own.
    installSystemTools(host, {});
}

void installSystemTools(ToolHost &host, SystemToolBackends backends)
{
    ToolRouter &router = host.router();
    ToolRouter::ToolEntry processes;
    processes.make = [source = backends.processes](QWidget *owner, ToolMode) -> QWidget * {
        return new ProcessManagerWindow(source, owner);
    };
    router.define(Tool::ProcessManager, std::move(processes));

    // One drive object serves the window and all three tray actions.
    std::shared_ptr<CdDrive> drive = backends.cdDrive ? backends.cdDrive : systemCdDrive();
    ToolRouter::ToolEntry cd;
    cd.make = [drive](QWidget *owner, ToolMode) -> QWidget * { return new CdDriveWindow(drive, owner); };
    router.define(Tool::CdDrive, std::move(cd));
    host.setTrayEntryAction(QStringLiteral("打开光驱"), [drive] { openCdTrayInBackground(drive); });
    host.setTrayEntryAction(QStringLiteral("关闭光驱"), [drive] { closeCdTrayInBackground(drive); });
    host.setTrayEntryAction(QStringLiteral("浏览光盘内容"), [drive] { BrowseCd(drive, nullptr); });

    // The window stops the host's reminder timer while its dialogs are open.
    QPointer<QTimer> reminder = host.hostWindow()->findChild<QTimer *>(QStringLiteral("时钟_闹铃备忘提醒"));
    ToolRouter::ToolEntry registry;
    registry.single = true;
    // mode.value() becomes the start action: RegistryAction's 0, 32 and 64 are the values the
    // window tests for. An empty settings pointer is resolved by the window's constructor.
    registry.make = [reminder, settings = backends.settings](QWidget *owner, ToolMode mode) -> QWidget * {
        return new RegistryBackupWindow(settings, reminder, mode.value(), owner);
    };
    registry.switchMode = [](QWidget *window, ToolMode mode) {
        // qobject_cast yields null for any other widget, so the mode is then dropped.
        if (auto *backup = qobject_cast<RegistryBackupWindow *>(window))
            backup->startActionChosen(mode.value());
    };
    router.define(Tool::RegistryBackup, std::move(registry));
    bindEntryPoints(
        host, Tool::ProcessManager,
        {{"图形按钮_进程管理器", Opening::FromSidebar}, {"电脑工具>进程管理器", Opening::FromTray}});
    bindEntryPoints(
        host, Tool::CdDrive,
        {{"图形按钮_光驱小管家", Opening::FromSidebar}, {"电脑工具>光驱小管家", Opening::FromTray}});
    // The two owned openings start a backup or a restore at once, and the tray entry opens the
    // window asking.
    bindEntryPoints(host, Tool::RegistryBackup,
                    {{"图形按钮_注册表备份专家", Opening::FromSidebar},
                     {"电脑工具>注册表备份专家", Opening::FromTray, RegistryAction::Ask},
                     {"备份注册表", Opening::Owned, RegistryAction::Backup},
                     {"恢复注册表", Opening::Owned, RegistryAction::Restore}});
}

} // namespace orvo::systools
