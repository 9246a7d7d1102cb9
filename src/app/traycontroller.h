#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QMenu;
class QPoint;
class QSystemTrayIcon;
class QWidget;

namespace orvo {

class AutostartStore;

// The sidebar's tray icon and tray menu: the icon shows once the sidebar has
// started, the menu is made when first needed, and each entry runs the action
// bound to its menu path. It also keeps the menu's "start with the computer"
// check mark and the autostart entry in step.
class TrayController : public QObject {
    Q_OBJECT
public:
    // host: the window owning the icon and the menu.
    TrayController(QWidget *host, std::unique_ptr<AutostartStore> autostart);
    ~TrayController() override;

    void setEntryAction(const QString &menuPath, std::function<void()> action);
    // Shows the icon: a click runs onClick, the context click pops the menu up.
    void showIcon(std::function<void()> onClick);
    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu();
    void popUp(const QPoint &at);
    // Chooses the entry with that text, as a click on it does.
    void choose(const QString &text);
    // Writes the autostart entry as the menu's check mark now says.
    void applyAutostartMark();

private:
    void run(const QString &menuPath);

    QWidget *m_host;
    std::unique_ptr<AutostartStore> m_autostart;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    std::map<QString, std::function<void()>> m_actions;
};

} // namespace orvo
