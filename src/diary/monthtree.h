#pragma once

#include <QDate>
#include <QIcon>
#include <QList>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace orvo::diary {

// The diary window's month tree: twelve month nodes for one year, each with a
// node per entry of that month ("2 月", "14 日"). The first node keeps the
// year shown, so that showing a date of another year builds the tree again.
class MonthTree {
public:
    // Each picture carries its normal look and its look while selected.
    struct Pictures {
        QIcon month;
        QIcon day;
    };

    MonthTree(QTreeWidget &tree, Pictures pictures);

    // Clears the tree and fills it for the year; daysOfYear[m - 1] lists the
    // days of month m in the order they are to appear.
    void build(int year, const QList<QList<int>> &daysOfYear);
    // The year shown; 0 once forgotten (the next showing builds the tree again).
    int shownYear() const;
    void forgetYear();

    // Adds the date's day node as the last child of its month node.
    QTreeWidgetItem *appendDay(QDate date);
    // Removes the date's day node; false when the tree does not show one.
    bool removeDay(QDate date);
    // The date's day node, else the node of its month (null before a build).
    QTreeWidgetItem *nodeFor(QDate date) const;
    bool holdsDayNodes() const;

    static bool isMonthNode(const QTreeWidgetItem *node);
    // The date a node stands for in the year shown: a day node its day, a month
    // node the day of its first day node; nothing for a month without entries.
    std::optional<QDate> dateOf(const QTreeWidgetItem *node) const;

private:
    QTreeWidgetItem *monthNode(int month) const;
    QTreeWidgetItem *makeDayNode(int day) const;

    QTreeWidget &m_tree;
    Pictures m_pictures;
};

} // namespace orvo::diary
