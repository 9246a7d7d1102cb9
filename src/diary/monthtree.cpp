/*
 * Keeps a QTreeWidget as twelve top-level month nodes, each with child day nodes, and converts
 * between nodes and dates. Each node stores its month or day number under NumberRole. Only the
 * first top-level node stores the year, under YearRole, so shownYear, removeDay and dateOf give
 * real answers only after build has run. Lookups find a month by scanning the top-level nodes for
 * its stored number, not by position.
 */
#include "diary/monthtree.h"

#include "diary/datetexts.h"

#include <QTreeWidget>

namespace orvo::diary {
namespace {

constexpr int NumberRole = Qt::UserRole;   // the month or day number of a node
constexpr int YearRole = Qt::UserRole + 1; // on the first node: the year shown

int numberOf(const QTreeWidgetItem *node)
{
    // A null node yields 0. No month node is built with 0 and no valid day is 0, so a comparison
    // against it fails.
    return node ? node->data(0, NumberRole).toInt() : 0;
}

} // namespace

MonthTree::MonthTree(QTreeWidget &tree, Pictures pictures) : m_tree(tree), m_pictures(std::move(pictures)) {}

void MonthTree::build(int year, const QList<QList<int>> &daysOfYear)
{
    // clear deletes every old node, including the one that held the year, which is why the year is
    // set again at the end.
    m_tree.clear();
    QList<QTreeWidgetItem *> months;
    for (int month = 1; month <= 12; ++month) {
        auto *node = new QTreeWidgetItem({monthNodeText(month)});
        node->setData(0, NumberRole, month);
        node->setIcon(0, m_pictures.month);
        // A shorter daysOfYear leaves the later months empty; with 3 lists, April to December get
        // no day nodes.
        if (month <= daysOfYear.size())
            for (int day : daysOfYear[month - 1])
                node->addChild(makeDayNode(day));
        months.append(node);
    }
    m_tree.addTopLevelItems(months);
    // Set once the nodes are in the tree; the loop always appends twelve nodes, so first() has a
    // node to return.
    months.first()->setData(0, YearRole, year);
}

int MonthTree::shownYear() const
{
    const QTreeWidgetItem *first = m_tree.topLevelItem(0);
    return first ? first->data(0, YearRole).toInt() : 0;
}

void MonthTree::forgetYear()
{
    if (QTreeWidgetItem *first = m_tree.topLevelItem(0))
        first->setData(0, YearRole, 0);
}

QTreeWidgetItem *MonthTree::appendDay(QDate date)
{
    QTreeWidgetItem *month = monthNode(date.month());
    if (!month)
        return nullptr;
    QTreeWidgetItem *day = makeDayNode(date.day());
    month->addChild(day);
    return day;
}

bool MonthTree::removeDay(QDate date)
{
    // Nodes store no year, so a date of another year must be refused here even when its month and
    // day match a node.
    if (shownYear() != date.year())
        return false;
    QTreeWidgetItem *node = nodeFor(date);
    // nodeFor falls back to the month node when no day matches, and that fallback must never be
    // deleted.
    if (!node || isMonthNode(node))
        return false;
    // Deleting a QTreeWidgetItem takes it out of its parent.
    delete node;
    return true;
}

QTreeWidgetItem *MonthTree::nodeFor(QDate date) const
{
    QTreeWidgetItem *month = monthNode(date.month());
    if (!month)
        return nullptr;
    for (int i = 0; i < month->childCount(); ++i)
        if (numberOf(month->child(i)) == date.day())
            return month->child(i);
    // No day matched, so the month node stands in; 14 March without an entry gives the March node.
    return month;
}

bool MonthTree::holdsDayNodes() const
{
    for (int i = 0; i < m_tree.topLevelItemCount(); ++i)
        if (m_tree.topLevelItem(i)->childCount() > 0)
            return true;
    return false;
}

bool MonthTree::isMonthNode(const QTreeWidgetItem *node)
{
    return node && !node->parent();
}

std::optional<QDate> MonthTree::dateOf(const QTreeWidgetItem *node) const
{
    if (!node)
        return std::nullopt;
    // A month node stands for its first day node: March with days 4 and 9 gives 4 March.
    const QTreeWidgetItem *month = isMonthNode(node) ? node : node->parent();
    const QTreeWidgetItem *day = isMonthNode(node) ? node->child(0) : node;
    if (!day)
        return std::nullopt;
    // An invalid date gives nothing, as after forgetYear sets the year to 0, which QDate does not
    // accept.
    const QDate date(shownYear(), numberOf(month), numberOf(day));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QTreeWidgetItem *MonthTree::monthNode(int month) const
{
    for (int i = 0; i < m_tree.topLevelItemCount(); ++i)
        if (numberOf(m_tree.topLevelItem(i)) == month)
            return m_tree.topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem *MonthTree::makeDayNode(int day) const
{
    auto *node = new QTreeWidgetItem({dayNodeText(day)});
    node->setData(0, NumberRole, day);
    node->setIcon(0, m_pictures.day);
    return node;
}

} // namespace orvo::diary
