#include "app/launchtrees.h"

#include "ui_launchtrees.h"

#include <QHeaderView>

namespace orvo::sidebar {

LaunchTrees::LaunchTrees(QWidget *window, std::function<void(Ui::LaunchTrees &)> madeHook)
    : m_window(window), m_madeHook(std::move(madeHook))
{
}

LaunchTrees::~LaunchTrees() = default;

Ui::LaunchTrees &LaunchTrees::get()
{
    if (!m_trees)
        make();
    return *m_trees;
}

void LaunchTrees::whenMade(std::function<void()> work)
{
    if (m_trees)
        work();
    else
        m_waiting.push_back(std::move(work));
}

void LaunchTrees::make()
{
    m_trees = std::make_unique<Ui::LaunchTrees>();
    m_trees->setupUi(m_window);
    auto &trees = *m_trees;
    const QString treeStyle =
        QStringLiteral("QTreeWidget { background: rgba(8, 26, 58, 150); color: #eef6ff; border: 1px solid "
                       "rgba(160, 210, 255, 70);"
                       " border-radius: 6px; padding: 2px; }"
                       "QTreeWidget::item:selected { background: rgba(64, 200, 210, 140); color: white; }"
                       "QTreeWidget::item:hover { background: rgba(255, 255, 255, 30); }");
    // Hidden until their panel shows them: a panel asks for its tree before
    // showing it, so a tree is never made while its panel is shown.
    for (QTreeWidget *tree : {trees.树型框_快速启动, trees.树型框_常规启动}) {
        // A hidden header still measures the font's widest character for its
        // smallest section unless told (again on every style change); with a
        // CJK font that is slow.
        tree->header()->setMinimumSectionSize(1);
        tree->setStyleSheet(treeStyle);
        tree->hide();
    }
    if (m_madeHook)
        m_madeHook(trees);
    for (const std::function<void()> &work : std::exchange(m_waiting, {}))
        work();
}

} // namespace orvo::sidebar
