#include "launcher/launchertool.h"

#include "core/appstate.h"
#include "host/toolentrypoints.h"
#include "host/toolhost.h"
#include "launcher/catalog.h"
#include "launcher/itempicture.h"
#include "launcher/launchermanagerwindow.h"
#include "launcher/launchtree.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTreeWidget>

namespace orvo::launcher {

namespace {

void prepareTrees(ToolHost &host)
{
    // Common tools show their 32-pixel pictures; quick launch keeps small ones.
    host.commonToolsTree()->setIconSize(QSize(CommonToolPictureSize, CommonToolPictureSize));
    host.quickLaunchTree()->setIconSize(QSize(QuickLaunchPictureSize, QuickLaunchPictureSize));
    // A double click runs the item; it must not also fold the category that
    // its first click just toggled.
    host.quickLaunchTree()->setExpandsOnDoubleClick(false);
}

void connectTrees(ToolHost &host)
{
    QTreeWidget *quick = host.quickLaunchTree();
    QTreeWidget *common = host.commonToolsTree();
    // An item that cannot be started does nothing.
    const auto runQuick = [quick] {
        std::ignore = RunSelectedQuickLaunchItem(quick, appState().QuickLaunchCatalogPath);
    };
    QObject::connect(quick, &QTreeWidget::itemSelectionChanged, quick,
                     [quick] { ToggleSelectedCategory(quick); });
    QObject::connect(quick, &QTreeWidget::itemDoubleClicked, quick, runQuick);
    if (QAbstractButton *run = host.runProgramButton())
        QObject::connect(run, &QAbstractButton::clicked, quick, runQuick);
    QObject::connect(common, &QTreeWidget::itemDoubleClicked, common,
                     // An item that cannot be started does nothing.
                     [common] { std::ignore = RunSelectedCommonTool(common, CommonToolsCatalogFile()); });
}

// Fills both sidebar trees with items: the common-tools category open, every
// quick-launch category expanded when expandQuickLaunch.
void FillSidebarTrees(ToolHost &host, bool expandQuickLaunch)
{
    LoadCatalogTree(host.quickLaunchTree(), true, appState().QuickLaunchCatalogPath);
    LoadCatalogTree(host.commonToolsTree(), true, CommonToolsCatalogFile());
    OpenCommonToolsNode(host.commonToolsTree());
    if (expandQuickLaunch)
        ExpandAllCategories(host.quickLaunchTree());
}

} // namespace

void installLauncherTool(ToolHost &host)
{
    ToolRouter::ToolEntry entry;
    entry.make = [](QWidget *owner, ToolMode mode) -> QWidget * {
        return new LauncherManagerWindow(mode.value(), owner);
    };
    QPointer<QWidget> alive = host.hostWindow();
    entry.afterShowingSidebar = [alive, hostPointer = &host] {
        if (alive)
            FillSidebarTrees(*hostPointer, true);
    };
    host.router().define(Tool::LauncherManager, std::move(entry));
    bindEntryPoints(host, Tool::LauncherManager,
                    {{"按钮_项目设置", Opening::FromSidebar, ManagerMode::QuickLaunch},
                     {"按钮_常用工具设置", Opening::FromSidebar, ManagerMode::CommonTools},
                     {"系统设置>快速启动设定", Opening::FromTray, ManagerMode::QuickLaunch},
                     {"系统设置>常用工具设定", Opening::FromTray, ManagerMode::CommonTools}});
    host.whenLaunchTreesMade([hostPointer = &host] {
        prepareTrees(*hostPointer);
        connectTrees(*hostPointer);
        // The sidebar expands the quick-launch categories itself later in its start-up.
        FillSidebarTrees(*hostPointer, false);
    });
}

} // namespace orvo::launcher
