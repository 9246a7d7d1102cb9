#include "netdisk/netdisktool.h"

#include "host/toolentrypoints.h"
#include "host/toolhost.h"
#include "mail/mailaccount.h"
#include "mailer/mailsendertool.h"
#include "netdisk/mailaccountwindow.h"
#include "netdisk/netdiskloginwindow.h"
#include "netdisk/netdiskwindow.h"
#include "ui/bringtofront.h"

#include <QPointer>
#include <QTimer>

namespace orvo::netdisk {

namespace {

// Runs a window's first steps once it is up, so its messages have a window.
template <typename W> void startWhenShown(W *window)
{
    QTimer::singleShot(0, window, [window] { window->start(); });
}

void defineLogin(ToolRouter &router)
{
    ToolRouter::ToolEntry login;
    login.single = true;
    login.make = [&router](QWidget *owner, ToolMode mode) -> QWidget * {
        auto *window = new NetDiskLoginWindow(
            mode.value(),
            [&router](int target) {
                // An open disk window turns to the mailbox just logged in to
                // only by reading it afresh; its jobs never follow the
                // process's account on their own.
                if (auto *disk = qobject_cast<NetDiskWindow *>(router.window(Tool::NetDisk)))
                    disk->useAccount(mail::currentMailAccount());
                // The sidebar is already hidden, or stays as the tray left it.
                router.openOwned(target == 1 ? Tool::MailSender : Tool::NetDisk, nullptr);
            },
            owner);
        startWhenShown(window);
        return window;
    };
    login.switchMode = [](QWidget *window, ToolMode) { ui::BringToFront(window); };
    // The log-in hands over to the disk or the mailer; it brings the sidebar
    // back only when it was abandoned.
    login.closeRuleApplies = [&router] {
        if (!router.isOpen(Tool::NetDisk) && !router.isOpen(Tool::MailSender))
            return true;
        router.setOpenedFromTray(Tool::Login, false);
        return false;
    };
    router.define(Tool::Login, std::move(login));
}

void defineNetDisk(ToolRouter &router)
{
    ToolRouter::ToolEntry disk;
    disk.single = true;
    disk.make = [&router](QWidget *owner, ToolMode) -> QWidget * {
        auto *window = new NetDiskWindow(
            [&router] { router.openOwned(Tool::Login, nullptr, LoginTarget::NetDisk); }, owner);
        startWhenShown(window);
        return window;
    };
    disk.switchMode = [](QWidget *window, ToolMode) { ui::BringToFront(window); };
    // Changing the account hands over to the log-in window: the sidebar stays.
    disk.closeRuleApplies = [&router] { return !router.isOpen(Tool::Login); };
    router.define(Tool::NetDisk, std::move(disk));
}

void openAccountSettings()
{
    static QPointer<MailAccountWindow> open;
    if (open) {
        ui::BringToFront(open);
        return;
    }
    auto *window = new MailAccountWindow(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    // A log-in window that is open shows the changed account list.
    QObject::connect(window, &MailAccountWindow::accountsChanged, [] {
        if (NetDiskLoginWindow *login = NetDiskLoginWindow::current())
            login->reload();
    });
    open = window;
    window->show();
    startWhenShown(window);
}

// The log-in window opens for the disk or for the mail sender. From the tray,
// the window it hands over to keeps the sidebar hidden too.
void bindLogIns(ToolHost &host)
{
    const std::pair<const char *, ToolId> targets[] = {{"riRe", Tool::NetDisk}, {"dede", Tool::MailSender}};
    for (auto [name, target] : targets) {
        const ToolMode mode = target == Tool::MailSender ? LoginTarget::MailSender : LoginTarget::NetDisk;
        const QString button = QStringLiteral("图形按钮_") + QString::fromUtf8(name);
        host.setButtonAction(button, [&host, mode] {
            openFrom(host, Tool::Login, {nullptr, Opening::FromSidebar, mode});
        });
        const QString entry = QStringLiteral("网络工具>") + QString::fromUtf8(name);
        host.setTrayEntryAction(entry, [&host, mode, target = target] {
            host.router().setOpenedFromTray(target, true);
            openFrom(host, Tool::Login, {nullptr, Opening::FromTray, mode});
        });
    }
}

} // namespace

void installNetDiskTool(ToolHost &host)
{
    ToolRouter &router = host.router();
    defineLogin(router);
    defineNetDisk(router);
    host.setTrayEntryAction(QStringLiteral("系统设置>邮箱帐号设定"), openAccountSettings);
    bindLogIns(host);
}

} // namespace orvo::netdisk
