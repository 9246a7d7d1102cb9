/*
 * Runs the sidebar: a frameless, topmost, fixed-width window whose five hotspot buttons switch
 * among panels, with simulated scroll bars, a bottom resize grip, edge snapping, and a tray icon
 * and mini window as ways back when it is hidden. The constructor builds the form, records the
 * layout margins and starts a one-second reminder timer. The tray icon, launch trees, button
 * pictures and mini window wait for finishStart, which runs once after the first paint or a 500 ms
 * fallback. An event filter on the scroll, grip and background widgets routes mouse events to the
 * grip, thumb and track handlers and switches window dragging on or off. Minimising becomes
 * hiding, and closing by any means goes to ExitProgram.
 */
#include "app/sidebarwindow.h"

#include "app/aboutwindow.h"
#include "app/autostart.h"
#include "app/exitprogram.h"
#include "app/launchtrees.h"
#include "app/miniwindow.h"
#include "app/sidebarlogic.h"
#include "app/simulatedscrollbars.h"
#include "app/traycontroller.h"
#include "core/appstate.h"
#include "core/rundir.h"
#include "core/settings.h"
#include "ui/bringtofront.h"
#include "ui/dragmover.h"
#include "ui/picturelabel.h"
#include "ui/shapedwindow.h"
#include "ui/statustip.h"
#include "ui_launchtrees.h"
#include "ui_sidebarwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QWindow>

#include <optional>

namespace orvo {

namespace {
// How long after a show finishStart runs if no paint has run it first.
constexpr int FinishStartFallbackMs = 500;

using sidebar::ScrollBar;
using Panel = SidebarWindow::Panel;

// One entry per hotspot; entry i belongs to the i-th button in connectControls' array, so both
// lists must keep the same order.
struct Hotspot {
    std::optional<Panel> panel; // none: the about window
    const char *hint;
};
// Hotspots 1 to 5: the panel each shows and its hint.
const Hotspot Hotspots[] = {{Panel::QuickLaunch, "快速启动工具 :::"},
                            {Panel::NetworkTools, "网络工具 :::"},
                            {Panel::ComputerTools, "电脑工具 :::"},
                            {Panel::CommonTools, "常用工具 :::"},
                            {std::nullopt, "关于Orvo :::"}};
} // namespace

// The trees' hook captures this, but it runs only when the trees are first asked for, after the
// form below exists.
SidebarWindow::SidebarWindow(std::unique_ptr<AutostartStore> autostart, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::SidebarWindow>()),
      m_trees(std::make_unique<sidebar::LaunchTrees>(
          this, [this](Ui::LaunchTrees &trees) { launchTreesMade(trees); })),
      m_tray(new TrayController(this, std::move(autostart)))
{
    m_ui->setupUi(this);
    // The form's designed height; the launch trees, made later from the same design, have their
    // margins measured against it.
    m_formHeight = height();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedWidth(sidebar::Width);
    setMinimumHeight(sidebar::MinimumHeight);
    setMouseTracking(true);
    m_mover = new ui::DragMover(this);
    m_scrollBars =
        new sidebar::SimulatedScrollBars(this, [this](ScrollBar bar) { return scrollBarParts(bar); });
    m_reminderTimer.setParent(this);
    m_reminderTimer.setObjectName(QStringLiteral("时钟_闹铃备忘提醒"));
    m_reminderTimer.setInterval(1000);
    connect(&m_reminderTimer, &QTimer::timeout, this, &SidebarWindow::reminderTick);
    // Routing must be set up before watchForWindowsOverTheMini, which connects to m_router's
    // toolOpened signal.
    setUpRouting();
    watchForWindowsOverTheMini();
    connectControls();
    bindOwnTrayEntries();
    runCreatedHandler();
}

SidebarWindow::~SidebarWindow()
{
    // The mini window is made without a parent, so Qt's parent-child deletion does not reach it.
    delete m_mini.data();
}

QTreeWidget *SidebarWindow::quickLaunchTree() const
{
    // Asking for either tree makes both of them if they are not made yet, which also runs
    // launchTreesMade.
    return m_trees->get().树型框_快速启动;
}
QTreeWidget *SidebarWindow::commonToolsTree() const
{
    return m_trees->get().树型框_常规启动;
}

void SidebarWindow::whenLaunchTreesMade(std::function<void()> work)
{
    m_trees->whenMade(std::move(work));
}

void SidebarWindow::launchTreesMade(Ui::LaunchTrees &trees)
{
    // After recording against the form's height, applyMargins fits the new trees to the window's
    // current height at once.
    sidebar::recordTreeMargins(m_margins, trees, m_formHeight);
    // The expand and collapse buttons can only be wired here, since the tree they act on does not
    // exist earlier.
    connect(m_ui->按钮_全部展开, &QAbstractButton::clicked, trees.树型框_快速启动, &QTreeWidget::expandAll);
    connect(m_ui->按钮_全部收拢, &QAbstractButton::clicked, trees.树型框_快速启动, &QTreeWidget::collapseAll);
    sidebar::applyMargins(m_margins, *m_ui, &trees, height());
}

QAbstractButton *SidebarWindow::runProgramButton() const
{
    return m_ui->按钮_运行程序;
}

void SidebarWindow::runCreatedHandler()
{
    appState().QuickLaunchCatalogPath = dataPath(QStringLiteral("\\MainUsedFiles.xml"));
    appState().KeepMiniOnTop = true;
    // The computer-tools panel is shown first, with the third hotspot lit.
    ShowPanel(Panel::ComputerTools, m_ui->热点按钮_3);
    sidebar::recordFormMargins(m_margins, *m_ui, height());
    QCoreApplication::processEvents();
    // Without a screen a 1024 by 768 one is assumed; the sidebar is placed at the top-left corner,
    // as tall as the screen less 28 pixels.
    const QRect screenRect = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    setGeometry(0, 0, sidebar::Width, screenRect.height() - 28);
    m_reminderTimer.start();
}

// What the first panel does not show (the tray icon, the mini window, the
// launch trees and the quick-launch buttons' pictures) is set up once the
// sidebar has first been painted, so the sidebar appears without waiting for
// it. A sidebar that is shown but never painted (on another desktop) still
// finishes after a moment.
void SidebarWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every show before the start is finished schedules the fallback; the flag in finishStart
    // turns the extra calls into no-ops.
    if (!m_startFinished)
        QTimer::singleShot(FinishStartFallbackMs, this, &SidebarWindow::finishStart);
}

void SidebarWindow::finishStart()
{
    if (m_startFinished)
        return;
    // Set before the work, so later calls from the paint event or the fallback timer return at
    // once.
    m_startFinished = true;
    setWindowIcon(QIcon(QStringLiteral(":/shell/app_icon.svg")));
    m_tray->showIcon([this] { ToggleSidebar(); });
    styleHiddenPanels();
    // This call makes the launch trees if nothing made them yet, which also runs any work waiting
    // for them.
    if (QTreeWidgetItem *first = commonToolsTree()->topLevelItem(0))
        first->setExpanded(true);
    quickLaunchTree()->expandAll();
    decorateQuickLaunchButtons();
    // Only the exact text 1 reopens the mini window.
    if (readSetting(MiniWindowShown) == QLatin1String("1"))
        openMiniWindow();
}

void SidebarWindow::decorateQuickLaunchButtons()
{
    const std::pair<QToolButton *, const char *> quickButtons[] = {{m_ui->按钮_运行程序, "btn_run"},
                                                                   {m_ui->按钮_全部展开, "btn_expand"},
                                                                   {m_ui->按钮_全部收拢, "btn_collapse"},
                                                                   {m_ui->按钮_项目设置, "btn_settings"}};
    // Each picture name becomes a resource path; for example btn_run gives :/shell/btn_run.svg.
    for (auto [button, picture] : quickButtons) {
        button->setIcon(QIcon(QStringLiteral(":/shell/%1.svg").arg(QLatin1String(picture))));
        button->setIconSize(QSize(16, 16));
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 4px; }"
                                             "QToolButton:hover { background: rgba(255, 255, 255, 40); }"
                                             "QToolButton:pressed { background: rgba(43, 181, 196, 120); }"));
    }
}

// The button of the panel hidden at start (the trees are styled when made).
void SidebarWindow::styleHiddenPanels()
{
    m_ui->按钮_常用工具设置->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; font-weight: bold; border: 1px solid rgba(160, 230, 255, 120); "
        "border-radius: 6px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2bb5c4, stop:1 #16788f); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #45d0dd, stop:1 "
        "#1d8ea6); }"
        "QPushButton:pressed { background: #136a7f; }"));
}

void SidebarWindow::setUpRouting()
{
    // The router receives the sidebar's own hide and show-from-tray actions as its two callbacks.
    m_router = new ToolRouter({[this] { minimiseToTray(); }, [this] { showFromTray(); }}, this);
}

void SidebarWindow::setButtonAction(const QString &controlName, std::function<void()> action)
{
    // The button is looked up by object name among all descendants; an unknown name leaves nothing
    // connected.
    auto *button = findChild<QAbstractButton *>(controlName);
    if (!button)
        return;
    connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void SidebarWindow::connectControls()
{
    auto &ui = *m_ui;
    ui::PictureButton *hotspots[] = {ui.热点按钮_1, ui.热点按钮_2, ui.热点按钮_3, ui.热点按钮_4,
                                     ui.热点按钮_5};
    // The fifth hotspot has no panel, so its click opens the about window instead of switching
    // panels.
    for (int i = 0; i < 5; ++i) {
        ui::PictureButton *button = hotspots[i];
        // Copied into the lambdas below, so each connection keeps its own hint and panel.
        const Hotspot spot = Hotspots[i];
        connect(button, &ui::PictureButton::hovered, this,
                [this, spot] { ui::StatusTip(QString::fromUtf8(spot.hint), m_ui->标签_说明显示); });
        connect(button, &QAbstractButton::clicked, this, [this, button, spot] {
            if (spot.panel)
                ShowPanel(*spot.panel, button);
            else
                openAboutWindow();
        });
    }
    connect(ui.图形按钮_最小化, &QAbstractButton::clicked, this, &SidebarWindow::minimiseToTray);
    // The close button ends the program directly rather than closing the window.
    connect(ui.图形按钮_关闭窗口, &QAbstractButton::clicked, this, [] { ExitProgram(); });

    // Scroll thumbs and tracks.
    // The thumbs' presses and releases arrive through the event filter: a
    // button also says "released" when a held pointer merely slips off it.

    for (QWidget *w :
         {static_cast<QWidget *>(ui.标签_背景_滚动条1), static_cast<QWidget *>(ui.标签_背景_滚动条2),
          static_cast<QWidget *>(ui.标签_窗口缩放控制), static_cast<QWidget *>(ui.透明标签2),
          static_cast<QWidget *>(ui.标签_背景), static_cast<QWidget *>(ui.标签_超级工具图),
          static_cast<QWidget *>(ui.图形按钮_模拟滚动条1), static_cast<QWidget *>(ui.图形按钮_模拟滚动条2)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    // The hint line lets the mouse pass through to whatever lies under it.
    ui.标签_说明显示->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The hint line: light text, by palette (no style sheet before the first show).
    QPalette hintColours = ui.标签_说明显示->palette();
    hintColours.setColor(QPalette::WindowText, QColor(0xe6, 0xf2, 0xff));
    ui.标签_说明显示->setPalette(hintColours);
    // The panel title: white bold text over its picture.
    QFont titleFont = ui.标签_标题显示->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(14);
    ui.标签_标题显示->setFont(titleFont);
    QPalette titleColours = ui.标签_标题显示->palette();
    titleColours.setColor(QPalette::WindowText, Qt::white);
    ui.标签_标题显示->setPalette(titleColours);
}

void SidebarWindow::ShowPanel(Panel panel, ui::PictureButton *hotspot)
{
    auto &ui = *m_ui;
    // Every hotspot is dimmed, then only the chosen one is lit; a null hotspot leaves all five
    // dimmed.
    for (ui::PictureButton *b : {ui.热点按钮_1, ui.热点按钮_2, ui.热点按钮_3, ui.热点按钮_4, ui.热点按钮_5})
        b->setNormalPictureTo(ui::PictureButton::Look::Disabled);
    if (hotspot)
        hotspot->setNormalPictureTo(ui::PictureButton::Look::Hot);

    // Everything any panel shows is hidden and the three panel frames disabled, so each case below
    // shows only its own set.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui.按钮_运行程序, ui.按钮_项目设置, ui.按钮_全部展开, ui.按钮_全部收拢, ui.外形框_超级工具显示区,
             ui.标签_超级工具图, ui.外形框_超级网络工具, ui.外形框_超级电脑工具, ui.按钮_常用工具设置})
        w->hide();
    // Trees not made yet are left alone rather than made only to be hidden.
    if (Ui::LaunchTrees *trees = m_trees->ifMade()) {
        trees->树型框_快速启动->hide();
        trees->树型框_常规启动->hide();
    }
    for (QWidget *w : {ui.外形框_超级工具显示区, ui.外形框_超级网络工具, ui.外形框_超级电脑工具})
        w->setEnabled(false);
    ui.标签_标题显示->setText(QString());

    const auto showEnabled = [](std::initializer_list<QWidget *> widgets) {
        for (QWidget *w : widgets) {
            w->setEnabled(true);
            w->show();
        }
    };
    const auto banner = [&](const char *name) {
        ui.标签_超级工具图->setPicture(QStringLiteral(":/shell/%1.svg").arg(QLatin1String(name)));
    };
    switch (panel) {
    case Panel::QuickLaunch:
        // quickLaunchTree() makes the trees here if needed, before they are shown.
        showEnabled(
            {ui.按钮_运行程序, ui.按钮_项目设置, ui.按钮_全部展开, ui.按钮_全部收拢, quickLaunchTree()});
        break;
    case Panel::CommonTools:
        showEnabled({ui.外形框_超级工具显示区, commonToolsTree(), ui.标签_超级工具图, ui.按钮_常用工具设置});
        // Only the common-tools panel sets a title; every other panel keeps the title cleared
        // above.
        ui.标签_标题显示->setText(QStringLiteral("常 用 工 具"));
        banner("banner_common");
        break;
    case Panel::NetworkTools:
        showEnabled({ui.外形框_超级网络工具, ui.标签_超级工具图});
        m_scrollBars->reset(ScrollBar::NetworkTools);
        banner("banner_network");
        break;
    case Panel::ComputerTools:
        showEnabled({ui.外形框_超级电脑工具, ui.标签_超级工具图});
        m_scrollBars->reset(ScrollBar::ComputerTools);
        banner("banner_computer");
        break;
    }
}

sidebar::ScrollBarParts SidebarWindow::scrollBarParts(ScrollBar bar) const
{
    auto &ui = *m_ui;
    // The network tools use the first thumb; any other bar gets the computer-tools parts with the
    // second thumb.
    if (bar == ScrollBar::NetworkTools)
        return {ui.图形按钮_模拟滚动条1, ui.外形框_超级网络工具, ui.外形框_超级网络工具背景,
                ui.外形框_超级网络工具背景2};
    return {ui.图形按钮_模拟滚动条2, ui.外形框_超级电脑工具, ui.外形框_超级网络工具背景3,
            ui.外形框_超级网络工具背景1};
}

// Dragging the window is on over the window itself and its two background pictures, off over the
// scroll bars' parts and the resize grip; over any other widget the setting stays as it was.
void SidebarWindow::updateDragSwitch(QObject *hovered)
{
    auto &ui = *m_ui;
    bool on = false;
    if (hovered == this || hovered == ui.标签_背景 || hovered == ui.标签_超级工具图)
        on = true;
    else if (hovered == ui.图形按钮_模拟滚动条1 || hovered == ui.图形按钮_模拟滚动条2 ||
             hovered == ui.标签_背景_滚动条2 || hovered == ui.标签_窗口缩放控制 || hovered == ui.透明标签2 ||
             hovered == ui.标签_背景_滚动条1)
        on = false;
    else
        return;
    // The mover is told only when the setting actually changes.
    if (m_mover->dragEnabled() != on)
        m_mover->setDragEnabled(on);
}

void SidebarWindow::mouseMoveEvent(QMouseEvent *event)
{
    updateDragSwitch(this);
    QWidget::mouseMoveEvent(event);
}

bool SidebarWindow::handleGripPress(QObject *watched, QEvent *event)
{
    if (watched != m_ui->标签_窗口缩放控制 && watched != m_ui->透明标签2)
        return false;
    const auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (!mouse)
        return false;
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        // The window manager's own sizing by the bottom edge; by hand without one.
        if (windowHandle() && windowHandle()->startSystemResize(Qt::BottomEdge))
            return true;
        // Without system resizing, the grip follows the pointer's moves itself until the left
        // button comes up.
        m_gripDragging = true;
        return true;
    }
    if (event->type() == QEvent::MouseMove && m_gripDragging) {
        // The new height is the pointer's global y minus the window's top; for example a pointer
        // at 700 over a window at 100 gives 600, and resizeEvent raises anything under 320.
        resize(width(), mouse->globalPosition().toPoint().y() - mapToGlobal(QPoint(0, 0)).y());
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && m_gripDragging) {
        m_gripDragging = false;
        return true;
    }
    return false;
}

// A thumb held with the left button drags until the button really comes up,
// wherever the pointer has gone meanwhile.
bool SidebarWindow::handleThumbButton(QObject *watched, QEvent *event)
{
    auto &ui = *m_ui;
    if (watched != ui.图形按钮_模拟滚动条1 && watched != ui.图形按钮_模拟滚动条2)
        return false;
    const auto *mouse = dynamic_cast<QMouseEvent *>(event);
    // Only left-button events count; for a release, button() names the button that came up.
    if (!mouse || mouse->button() != Qt::LeftButton)
        return false;
    if (event->type() == QEvent::MouseButtonPress)
        m_scrollBars->pressThumb(watched == ui.图形按钮_模拟滚动条1 ? ScrollBar::NetworkTools
                                                                    : ScrollBar::ComputerTools,
                                 mouse->globalPosition().toPoint().y());
    else if (event->type() == QEvent::MouseButtonRelease)
        m_scrollBars->releaseThumb();
    return false; // the button still draws itself pressed and released
}

bool SidebarWindow::handleTrackButton(QObject *watched, QEvent *event)
{
    auto &ui = *m_ui;
    if (watched != ui.标签_背景_滚动条1 && watched != ui.标签_背景_滚动条2)
        return false;
    const auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (!mouse || mouse->button() != Qt::LeftButton)
        return false;
    // The tracks map crosswise to the thumbs: the second track scrolls the network tools and the
    // first the computer tools.
    const ScrollBar bar =
        watched == ui.标签_背景_滚动条2 ? ScrollBar::NetworkTools : ScrollBar::ComputerTools;
    if (event->type() == QEvent::MouseButtonPress) {
        m_scrollBars->pressTrack(bar);
        // Track presses and releases are consumed and never reach the labels.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        m_scrollBars->releaseTrack();
        return true;
    }
    return false;
}

bool SidebarWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
        // The drag switch follows the pointer over every watched widget before any handler below
        // may consume the event.
        updateDragSwitch(watched);
        break;
    default:
        break;
    }
    // Each handler returns false for widgets it does not own, so at most the first match consumes
    // the event.
    if (handleGripPress(watched, event) || handleThumbButton(watched, event) ||
        handleTrackButton(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void SidebarWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    const QRect screenRect = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    // Example: a window moved to left 12 jumps to left 0; if its top is also 12, the move this
    // causes snaps the top.
    if (auto snapped = sidebar::snapStep(x(), y(), width(), screenRect.width()))
        move(*snapped); // raises the event again, so corners snap in two steps
    // A minimised sidebar is hidden instead, so it lives only in the tray.
    if (isMinimized())
        hide();
}

void SidebarWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Heights under 320 are raised, and the resize this causes places the controls; margins and
    // the mask are applied only at allowed heights.
    if (height() < sidebar::MinimumHeight) {
        resize(width(), sidebar::MinimumHeight);
        return;
    }
    sidebar::applyMargins(m_margins, *m_ui, m_trees->ifMade(), height());
    // The mask rounds the corners with 51 by 51 ellipses and is rebuilt for each new size.
    setMask(ui::roundedRegion(rect(), sidebar::CornerEllipse, sidebar::CornerEllipse));
}

void SidebarWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Deferred by a zero timer and checked again, so a minimise undone by then does not hide the
    // window.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hide();
        });
}

void SidebarWindow::closeEvent(QCloseEvent *event)
{
    // Closing the sidebar by any means ends the program.
    event->ignore();
    // The close is refused; ExitProgram ends the process, or, with a test handler installed,
    // returns and the window stays open.
    ExitProgram();
}

void SidebarWindow::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // The background picture is rendered again only when the size or pixel ratio has changed;
    // otherwise the kept pixmap is drawn.
    if (m_background.deviceIndependentSize().toSize() != size() || m_background.devicePixelRatio() != ratio)
        m_background = ui::renderPicture(QStringLiteral(":/shell/sidebar_bg.svg"), size(), ratio);
    QPainter painter(this);
    // If rendering gave an empty pixmap, a flat colour fills the window.
    if (m_background.isNull())
        painter.fillRect(rect(), QColor(0x1d, 0x4e, 0x89));
    else
        painter.drawPixmap(0, 0, m_background);
    // The first paint runs finishStart right after it, ahead of the 500 ms fallback.
    if (!m_startFinished)
        QTimer::singleShot(0, this, &SidebarWindow::finishStart);
}

void SidebarWindow::minimiseToTray()
{
    // Minimising ends in the tray: hide at once rather than asking the window
    // manager to iconify first, which would race with the next showing.
    hide();
}

void SidebarWindow::showFromTray()
{
    // Only the minimised bit is cleared; the other window state flags stay.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // The shown sidebar may cover the mini window, so the next tick lifts the mini window again.
    m_miniMayBeCovered = true;
}

void SidebarWindow::ToggleSidebar()
{
    if (isHidden())
        showFromTray();
    else
        minimiseToTray();
}

void SidebarWindow::popUpTrayMenu(const QPoint &at)
{
    m_tray->popUp(at);
}

QMenu *SidebarWindow::trayMenu()
{
    return m_tray->menu();
}

QSystemTrayIcon *SidebarWindow::trayIcon() const
{
    return m_tray->icon();
}

void SidebarWindow::setTrayEntryAction(const QString &menuPath, std::function<void()> action)
{
    m_tray->setEntryAction(menuPath, std::move(action));
}

void SidebarWindow::openAboutWindow()
{
    // Only one about window at a time: while m_about still points at one, another call does
    // nothing.
    if (m_about)
        return;
    auto *about = new AboutWindow(this);
    m_about = about;
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

void SidebarWindow::openMiniWindow()
{
    if (m_mini)
        return;
    auto *mini = new MiniWindow(); // a window of its own: it stays when the sidebar hides
    m_mini = mini;
    m_miniMayBeCovered = true;
    connect(mini, &MiniWindow::doubleClicked, this, &SidebarWindow::ToggleSidebar);
    connect(mini, &MiniWindow::menuRequested, this, [this](const QPoint &at) {
        // A menu request from the mini window switches KeepMiniOnTop off, which stops reminderTick
        // from raising it.
        appState().KeepMiniOnTop = false;
        popUpTrayMenu(at);
    });
    mini->show();
}

void SidebarWindow::closeMiniWindow()
{
    // close() goes through the mini window's closeEvent, which records it as not shown for the
    // next start.
    if (m_mini)
        m_mini->close();
}

void SidebarWindow::reminderTick()
{
    // The registered tick hooks run first, once a second, whether or not the mini window is open.
    for (const auto &hook : m_tickHooks)
        hook();
    if (m_mini && appState().KeepMiniOnTop && m_miniMayBeCovered) {
        // Switching topmost off and on keeps it in the topmost band; raising
        // puts it above the other topmost windows, the sidebar among them.
        // Only after one of ours came up: an idle program sends nothing.
        ui::setTopmost(m_mini, false);
        ui::setTopmost(m_mini, true);
        m_mini->raise();
        m_miniMayBeCovered = false;
    }
}

void SidebarWindow::watchForWindowsOverTheMini()
{
    // Any change of focus window, or a tool opened through the router, marks the mini window as
    // possibly covered.
    const auto mayBeCovered = [this] { m_miniMayBeCovered = true; };
    connect(qApp, &QGuiApplication::focusWindowChanged, this, mayBeCovered);
    connect(m_router, &ToolRouter::toolOpened, this, mayBeCovered);
}

void SidebarWindow::bindOwnTrayEntries()
{
    // The mini-window entry toggles: it closes the mini window when one is open and opens one
    // otherwise.
    const std::pair<const char *, std::function<void()>> entries[] = {
        {"显示/隐藏主界面", [this] { ToggleSidebar(); }},
        {"系统设置>显示/隐藏小窗口", [this] { m_mini ? closeMiniWindow() : openMiniWindow(); }},
        {"系统设置>跟随电脑启动", [this] { m_tray->applyAutostartMark(); }},
        {"关于Orvo", [this] { openAboutWindow(); }},
        {"退出Orvo工具箱", [] { ExitProgram(); }},
    };
    for (const auto &[path, action] : entries)
        setTrayEntryAction(QString::fromUtf8(path), action);
}

void SidebarWindow::chooseMenuEntry(const QString &text)
{
    m_tray->choose(text);
}

} // namespace orvo
