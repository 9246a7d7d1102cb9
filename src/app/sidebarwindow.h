#pragma once

#include "app/miniwindow.h"
#include "app/sidebarlayout.h"
#include "app/simulatedscrollbars.h"
#include "host/toolhost.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;
class QTreeWidget;

namespace Ui {
class SidebarWindow;
class LaunchTrees;
} // namespace Ui

namespace orvo {

class AutostartStore;
class MiniWindow;
class TrayController;
namespace sidebar {
class LaunchTrees;
} // namespace sidebar
namespace ui {
class DragMover;
class PictureButton;
} // namespace ui

// The main window: a narrow sidebar docked at the left screen edge with four
// panels, a tray icon and the tray menu.
class SidebarWindow : public QWidget, public ToolHost {
    Q_OBJECT
public:
    explicit SidebarWindow(std::unique_ptr<AutostartStore> autostart, QWidget *parent = nullptr);
    ~SidebarWindow() override;

    enum class Panel { QuickLaunch, CommonTools, NetworkTools, ComputerTools };
    // Shows the panel, lighting the hotspot that chose it.
    void ShowPanel(Panel panel, ui::PictureButton *hotspot);
    void ToggleSidebar();
    void minimiseToTray();
    void showFromTray();

    sidebar::SimulatedScrollBars &scrollBars() const { return *m_scrollBars; }
    const sidebar::LayoutMargins &layoutMargins() const { return m_margins; }

    // Chooses the tray menu entry with that text, as a click on it does.
    void chooseMenuEntry(const QString &text);
    void openMiniWindow();
    void closeMiniWindow();
    MiniWindow *miniWindow() const { return m_mini.data(); }
    void popUpTrayMenu(const QPoint &at);
    void openAboutWindow();
    // The about window while it is open.
    QWidget *aboutWindow() const { return m_about.data(); }

    // The tool host.
    ToolRouter &router() override { return *m_router; }
    QWidget *hostWindow() override { return this; }
    QSystemTrayIcon *trayIcon() const override;
    void addReminderTickHook(std::function<void()> hook) override { m_tickHooks.push_back(std::move(hook)); }
    void setTrayEntryAction(const QString &menuPath, std::function<void()> action) override;
    void setButtonAction(const QString &controlName, std::function<void()> action) override;
    QTreeWidget *quickLaunchTree() const override;
    QTreeWidget *commonToolsTree() const override;
    void whenLaunchTreesMade(std::function<void()> work) override;
    QAbstractButton *runProgramButton() const override;

    QMenu *trayMenu();
    void reminderTick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    sidebar::ScrollBarParts scrollBarParts(sidebar::ScrollBar bar) const;
    void runCreatedHandler();
    void finishStart();
    void decorateQuickLaunchButtons();
    void styleHiddenPanels();
    void setUpRouting();
    void watchForWindowsOverTheMini();
    void connectControls();
    void launchTreesMade(Ui::LaunchTrees &trees);
    void updateDragSwitch(QObject *hovered);
    void bindOwnTrayEntries();
    bool handleGripPress(QObject *watched, QEvent *event);
    bool handleThumbButton(QObject *watched, QEvent *event);
    bool handleTrackButton(QObject *watched, QEvent *event);

    std::unique_ptr<Ui::SidebarWindow> m_ui;
    int m_formHeight = 0; // the form's own height, against which margins are taken
    std::unique_ptr<sidebar::LaunchTrees> m_trees;
    ToolRouter *m_router = nullptr;
    TrayController *m_tray;
    ui::DragMover *m_mover = nullptr;
    QPointer<MiniWindow> m_mini;
    QPointer<QWidget> m_about;
    sidebar::SimulatedScrollBars *m_scrollBars = nullptr;
    sidebar::LayoutMargins m_margins;
    QTimer m_reminderTimer;
    std::vector<std::function<void()>> m_tickHooks;
    QPixmap m_background; // the window's picture at its current size
    bool m_gripDragging = false;
    bool m_miniMayBeCovered = true;
    bool m_startFinished = false;
};

} // namespace orvo
