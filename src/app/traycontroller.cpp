/*
 * Owns the tray icon and builds the tray menu only when the menu is first needed. A click on a
 * menu entry comes back through run with the entry's menu path, and run looks up the action stored
 * by setEntryAction. Because the lookup happens at click time, an action may be bound before or
 * after the menu exists. The autostart check mark is read from the AutostartStore when the menu is
 * built and is written back by applyAutostartMark. showIcon also registers an exit cleanup that
 * hides the icon.
 */
#include "app/traycontroller.h"

#include "app/autostart.h"
#include "app/exitprogram.h"
#include "app/traymenu.h"
#include "core/appstate.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

namespace orvo {
namespace {
const char *const TrayTip = "Orvo超级工具箱1.0";
// Must match the checkable entry's text in the menu table exactly, or findMenuEntry finds nothing.
const char *const AutostartEntry = "跟随电脑启动";
} // namespace

TrayController::TrayController(QWidget *host, std::unique_ptr<AutostartStore> autostart)
    : QObject(host), m_host(host), m_autostart(std::move(autostart))
{
}

TrayController::~TrayController() = default;

void TrayController::setEntryAction(const QString &menuPath, std::function<void()> action)
{
    // A later call for the same path replaces the earlier action, and an empty function makes run
    // skip the entry.
    m_actions[menuPath] = std::move(action);
}

void TrayController::showIcon(std::function<void()> onClick)
{
    // The icon is parented to the host window, which destroys it along with itself.
    m_icon = new QSystemTrayIcon(QIcon(QStringLiteral(":/shell/app_icon.svg")), m_host);
    m_icon->setObjectName(QStringLiteral("托盘图标"));
    m_icon->setToolTip(QString::fromUtf8(TrayTip));
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this, onClick = std::move(onClick)](QSystemTrayIcon::ActivationReason reason) {
                // Only a plain click and the context click are handled; other activation reasons,
                // such as a double click, do nothing.
                if (reason == QSystemTrayIcon::Trigger)
                    onClick();
                else if (reason == QSystemTrayIcon::Context)
                    popUp(QCursor::pos());
            });
    m_icon->show();
    // The cleanup holds a QPointer, so an icon already destroyed with its host is skipped when the
    // program exits.
    QPointer<QSystemTrayIcon> icon = m_icon;
    setExitCleanup([icon] {
        if (icon)
            icon->hide();
    });
}

// The menu is made when it is first needed: start-up shows the sidebar sooner.
QMenu *TrayController::menu()
{
    if (m_menu)
        return m_menu;
    m_menu = buildTrayMenu(m_host, [this](const QString &menuPath) { run(menuPath); });
    // Whenever a menu of the sidebar closes, the mini window may go back on top.
    const auto keepMiniOnTop = [] { appState().KeepMiniOnTop = true; };
    connect(m_menu, &QMenu::aboutToHide, this, keepMiniOnTop);
    // findChildren searches recursively, so the hook reaches every submenu, however deeply nested.
    for (QMenu *sub : m_menu->findChildren<QMenu *>())
        connect(sub, &QMenu::aboutToHide, this, keepMiniOnTop);
    // The mark is on only when a store exists and its stored command equals the current
    // autostartCommand; any other stored command shows the entry unticked.
    if (QAction *autostartEntry = findMenuEntry(m_menu, QString::fromUtf8(AutostartEntry)))
        autostartEntry->setChecked(m_autostart && m_autostart->read() == autostartCommand());
    return m_menu;
}

void TrayController::popUp(const QPoint &at)
{
    menu()->popup(at);
}

void TrayController::choose(const QString &text)
{
    // Triggering a checkable entry flips its check mark before emitting triggered, just as a click
    // does. Text that matches no entry does nothing.
    if (QAction *entry = findMenuEntry(menu(), text))
        entry->trigger();
}

void TrayController::applyAutostartMark()
{
    // Reads the mark after trigger has already flipped it, so it is the new state.
    QAction *entry = findMenuEntry(menu(), QString::fromUtf8(AutostartEntry));
    // The action toggled its own check mark already when it was triggered.
    const bool on = entry->isChecked();
    if (m_autostart)
        (void)m_autostart->write(on ? autostartCommand() : QString()); // a failed write is not reported
}

void TrayController::run(const QString &menuPath)
{
    // A path with no bound action is ignored.
    const auto action = m_actions.find(menuPath);
    if (action != m_actions.end() && action->second)
        action->second();
}

} // namespace orvo
