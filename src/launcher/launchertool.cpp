#include "launcher/launchertool.h"

#include "app/sidebarwindow.h"
#include "core/appstate.h"
#include "launcher/catalog.h"
#include "launcher/itempicture.h"
#include "launcher/launchermanagerwindow.h"
#include "launcher/launchtree.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTreeWidget>

namespace orvo::launcher {

namespace {

void prepareTrees(SidebarWindow &sidebar)
{
    // Common tools show their 32-pixel pictures; quick launch keeps small ones.
    sidebar.commonToolsTree()->setIconSize(QSize(CommonToolPictureSize, CommonToolPictureSize));
    sidebar.quickLaunchTree()->setIconSize(QSize(QuickLaunchPictureSize, QuickLaunchPictureSize));
    // A double click runs the item; it must not also fold the category that
    // its first click just toggled.
    sidebar.quickLaunchTree()->setExpandsOnDoubleClick(false);
}

void connectTrees(SidebarWindow &sidebar)
{
    QTreeWidget *quick = sidebar.quickLaunchTree();
    QTreeWidget *common = sidebar.commonToolsTree();
    const auto runQuick = [quick] { RunSelectedQuickLaunchItem(quick, appState().QuickLaunchCatalogPath); };
    QObject::connect(quick, &QTreeWidget::itemSelectionChanged, quick,
                     [quick] { ToggleSelectedCategory(quick); });
    QObject::connect(quick, &QTreeWidget::itemDoubleClicked, quick, runQuick);
    if (auto *run = sidebar.findChild<QAbstractButton *>(QStringLiteral("按钮_运行程序")))
        QObject::connect(run, &QAbstractButton::clicked, quick, runQuick);
    QObject::connect(common, &QTreeWidget::itemDoubleClicked, common,
                     [common] { RunSelectedCommonTool(common, CommonToolsCatalogFile()); });
}

} // namespace

void FillSidebarTrees(SidebarWindow &sidebar, bool expandQuickLaunch)
{
    LoadCatalogTree(sidebar.quickLaunchTree(), true, appState().QuickLaunchCatalogPath);
    LoadCatalogTree(sidebar.commonToolsTree(), true, CommonToolsCatalogFile());
    OpenCommonToolsNode(sidebar.commonToolsTree());
    if (expandQuickLaunch)
        ExpandAllCategories(sidebar.quickLaunchTree());
}

void installLauncherTrees()
{
    SidebarWindow::launchTreeFiller() = [](SidebarWindow &sidebar) {
        prepareTrees(sidebar);
        // The sidebar expands the quick-launch categories itself later in its start-up.
        FillSidebarTrees(sidebar, false);
    };
}

void installLauncherTool(SidebarWindow &sidebar)
{
    ToolRouter::ToolEntry entry;
    entry.make = [](QWidget *owner) -> QWidget * { return new LauncherManagerWindow(owner); };
    QPointer<SidebarWindow> guarded = &sidebar;
    entry.afterShowingSidebar = [guarded] {
        if (guarded)
            FillSidebarTrees(*guarded, true);
    };
    sidebar.router().define(Tool::LauncherManager, std::move(entry));
    prepareTrees(sidebar);
    connectTrees(sidebar);
}

} // namespace orvo::launcher
