/*
 * Keeps bottom-anchored controls in place as the sidebar's height changes. Recording stores, for
 * each control, the form height minus its top or its height; applying subtracts that stored margin
 * from the new height. Two background labels are pinned to the bottom by their own heights at
 * every call, the rest only once margins are recorded, and the trees only when made.
 */
#include "app/sidebarlayout.h"

#include "ui_launchtrees.h"
#include "ui_sidebarwindow.h"

#include <algorithm>

namespace orvo::sidebar {
namespace {

void setTop(QWidget *w, int top)
{
    w->move(w->x(), top);
}

void setHeight(QWidget *w, int height)
{
    // A window shorter than a recorded margin gives height 0, never a negative one.
    w->resize(w->width(), std::max(0, height));
}

} // namespace

void recordFormMargins(LayoutMargins &m, const Ui::SidebarWindow &form, int h)
{
    // Example: a grip at y 400 in a form 500 high stores 100, so at height 700 it is placed at
    // 600.
    m.gripTop = h - form.标签_窗口缩放控制->y();
    m.computerPanel = h - form.外形框_超级电脑工具->height();
    m.networkPanel = h - form.外形框_超级网络工具->height();
    m.networkViewport = h - form.外形框_超级网络工具背景->height();
    m.computerViewport = h - form.外形框_超级网络工具背景3->height();
    m.hintTop = h - form.标签_说明显示->y();
    m.commonToolsArea = h - form.外形框_超级工具显示区->height();
}

void recordTreeMargins(LayoutMargins &m, const Ui::LaunchTrees &trees, int h)
{
    m.quickLaunchTree = h - trees.树型框_快速启动->height();
    m.commonToolsTree = h - trees.树型框_常规启动->height();
}

void applyMargins(const LayoutMargins &m, Ui::SidebarWindow &form, Ui::LaunchTrees *trees, int h)
{
    setTop(form.标签_背景, h - form.标签_背景->height() + 1);
    setTop(form.透明标签2, h - form.透明标签2->height() - 2);
    if (!m.recorded())
        return;
    setTop(form.标签_窗口缩放控制, h - m.gripTop);
    setHeight(form.外形框_超级电脑工具, h - m.computerPanel);
    setHeight(form.外形框_超级网络工具, h - m.networkPanel);
    setHeight(form.外形框_超级网络工具背景, h - m.networkViewport);
    setHeight(form.外形框_超级网络工具背景3, h - m.computerViewport);
    if (trees) {
        setHeight(trees->树型框_快速启动, h - m.quickLaunchTree);
        setHeight(trees->树型框_常规启动, h - m.commonToolsTree);
    }
    setTop(form.标签_说明显示, h - m.hintTop);
    setHeight(form.外形框_超级工具显示区, h - m.commonToolsArea);
}

} // namespace orvo::sidebar
