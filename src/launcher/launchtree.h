#pragma once

#include "core/result.h"

#include <QList>
#include <QPixmap>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// Launch trees: a catalogue shown as category nodes, each followed by its
// item nodes, with the item pictures in the tree's own picture list.
namespace orvo::launcher {

// What every node carries besides its text.
inline constexpr int NodeNumberRole = Qt::UserRole + 1;          // position, from 1
inline constexpr int NodePictureRole = Qt::UserRole + 2;         // index in the picture list
inline constexpr int NodeSelectedPictureRole = Qt::UserRole + 3; // the same, while selected

// The pictures the form gives every tree: 44 of them, of which 0 (a closed
// category) and 43 (a selected category) are used by category nodes.
inline constexpr int FormPictureCount = 44;

// The tree's picture list. It starts with the form's pictures, at the tree's
// icon size (16 when unset), and is only ever appended to.
const QList<QPixmap> &treePictures(QTreeWidget *tree);

// Shows the node with the pictures of those indices in its tree's list.
void setNodePictures(QTreeWidgetItem *node, int picture, int selectedPicture);

// Clears the tree and fills it from the catalogue file: bold categories with
// their items when withItems, plain categories otherwise. Each readable item
// picture is appended to the tree's picture list, its top-left colour made
// transparent; an item whose picture cannot be read shows the one last in the
// list.
void LoadCatalogTree(QTreeWidget *tree, bool withItems, const QString &file);

// Nodes count from 0 in the order they were added: each category node, then
// its items. -1 for no node.
int nodeIndex(const QTreeWidgetItem *node);
QTreeWidgetItem *selectedNode(const QTreeWidget *tree);
QString selectedNodeText(const QTreeWidget *tree);

// Expanding and collapsing act on category nodes with items only; item nodes
// are left alone.
void ExpandAllCategories(QTreeWidget *tree);
void CollapseAllCategories(QTreeWidget *tree);
// A selected category node opens when closed and closes when open.
void ToggleSelectedCategory(QTreeWidget *tree);

// Node 0 of a common-tools tree, the category: shown expanded and with the
// closed-category picture also while selected.
void OpenCommonToolsNode(QTreeWidget *tree);

// Running the selected node: in a quick-launch tree the item under its parent
// category of the catalogue file; in the common-tools tree any node after
// node 0 as an item of "常用工具". Nothing to run (a category node, no
// selection, an empty path) and a failed start are errors nobody reports.
Status RunSelectedQuickLaunchItem(const QTreeWidget *tree, const QString &file);
Status RunSelectedCommonTool(const QTreeWidget *tree, const QString &file);

} // namespace orvo::launcher
