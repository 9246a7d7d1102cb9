/*
 * Shows catalogues in QTreeWidgets and runs their selected items. Each tree owns a hidden
 * PictureList child holding its pixmaps, and nodes point into it by the index stored in
 * NodePictureRole. pictureListOf makes the list on first use with the form pictures, and each
 * LoadCatalogTree appends the item pictures of that load. nodeIndex numbers nodes in display
 * order, and the run functions turn the selected node into a category and item for RunCatalogItem.
 */
#include "launcher/launchtree.h"

#include "launcher/catalog.h"
#include "launcher/catalogtree.h"
#include "launcher/launch.h"

#include <QIcon>
#include <QImage>
#include <QTreeWidget>

namespace orvo::launcher {

namespace {

// Lives as a child of its tree, so the list goes with the tree.
class PictureList : public QObject {
public:
    PictureList(QTreeWidget *tree, QSize size) : QObject(tree), size(size)
    {
        setObjectName(QStringLiteral("图片列表"));
    }
    // Fixed when the list is made; a later change of the tree's icon size does not resize pictures
    // already in the list.
    QSize size;
    QList<QPixmap> pictures;
};

QPixmap formPicture(const char *name, QSize size)
{
    return QIcon(QStringLiteral(":/launcher/%1.svg").arg(QLatin1String(name))).pixmap(size);
}

PictureList *pictureListOf(QTreeWidget *tree)
{
    // The list is found again among the tree's children, so every call for the same tree reaches
    // the same list.
    for (QObject *child : tree->children())
        if (auto *list = dynamic_cast<PictureList *>(child))
            return list;
    // An unset (invalid) icon size gives 16x16 pictures.
    const QSize size = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
    auto *list = new PictureList(tree, size);
    // 0 a closed category, 43 a selected one; the pictures between serve no
    // node but keep the numbering of the list.
    list->pictures.append(formPicture("category", size));
    const QPixmap program = formPicture("program", size);
    // Indices 1 to 42 get the program picture, 42 copies, so with the two category pictures the
    // list holds FormPictureCount (44) entries.
    for (int i = 1; i < FormPictureCount - 1; ++i)
        list->pictures.append(program);
    list->pictures.append(formPicture("category_open", size));
    return list;
}

QPixmap pixmapFrom(const RgbImage &picture, QSize size)
{
    // The QImage only wraps argb, a local vector; each path copies the pixels before argb goes
    // away.
    std::vector<quint32> argb = picture.toArgb32WithTopLeftTransparent();
    const QImage image(reinterpret_cast<const uchar *>(argb.data()), picture.width, picture.height,
                       qsizetype(picture.width) * 4, QImage::Format_ARGB32);
    if (image.size() == size)
        return QPixmap::fromImage(image.copy());
    // Shrinking smoothly keeps a picture readable; enlarging keeps its pixels sharp.
    const bool shrinking = image.width() > size.width() || image.height() > size.height();
    return QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio,
                                           shrinking ? Qt::SmoothTransformation : Qt::FastTransformation));
}

QTreeWidgetItem *addNode(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text, int number)
{
    auto *node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tree, {text});
    node->setData(0, NodeNumberRole, number);
    return node;
}

bool isCategoryWithItems(const QTreeWidgetItem *node)
{
    // Only a top-level node with at least one child qualifies; item nodes and empty categories do
    // not.
    return node && !node->parent() && node->childCount() > 0;
}

} // namespace

const QList<QPixmap> &treePictures(QTreeWidget *tree)
{
    return pictureListOf(tree)->pictures;
}

void setNodePictures(QTreeWidgetItem *node, int picture, int selectedPicture)
{
    QTreeWidget *tree = node->treeWidget();
    if (!tree)
        return;
    const QList<QPixmap> &pictures = treePictures(tree);
    node->setData(0, NodePictureRole, picture);
    node->setData(0, NodeSelectedPictureRole, selectedPicture);
    QIcon icon;
    // QList::value gives a null pixmap for an index outside the list, so such a node shows no
    // picture.
    icon.addPixmap(pictures.value(picture), QIcon::Normal);
    icon.addPixmap(pictures.value(selectedPicture), QIcon::Selected);
    node->setIcon(0, icon);
}

void LoadCatalogTree(QTreeWidget *tree, bool withItems, const QString &file)
{
    PictureList *list = pictureListOf(tree);
    // The loader gets the current list length before the new pictures are appended. Every reload
    // appends again, so the list grows with each load.
    const CatalogTree content = LoadCatalogTree(file, withItems, int(list->pictures.size()));
    tree->clear();
    for (const RgbImage &picture : content.newPictures)
        list->pictures.append(pixmapFrom(picture, list->size));
    for (const CatalogTreeCategory &category : content.categories) {
        QTreeWidgetItem *categoryNode = addNode(tree, nullptr, category.name, category.number);
        setNodePictures(categoryNode, CategoryPicture, CategorySelectedPicture);
        if (category.bold) {
            QFont font = categoryNode->font(0);
            font.setBold(true);
            categoryNode->setFont(0, font);
        }
        for (const CatalogTreeItem &item : category.items) {
            QTreeWidgetItem *itemNode = addNode(tree, categoryNode, item.name, item.number);
            // An item shows the same picture whether selected or not.
            setNodePictures(itemNode, item.picture, item.picture);
        }
    }
}

int nodeIndex(const QTreeWidgetItem *node)
{
    if (!node || !node->treeWidget())
        return -1;
    const QTreeWidget *tree = node->treeWidget();
    // Worked example: category A with two items, then B. A is 0, its items are 1 and 2, and index
    // becomes 3, so B is 3.
    int index = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *category = tree->topLevelItem(i);
        if (category == node)
            return index;
        // indexOfChild takes a non-const pointer; it returns -1 when the node is not a child of
        // this category.
        const int child = category->indexOfChild(const_cast<QTreeWidgetItem *>(node));
        if (child >= 0)
            return index + 1 + child;
        index += 1 + category->childCount();
    }
    return -1;
}

QTreeWidgetItem *selectedNode(const QTreeWidget *tree)
{
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QString selectedNodeText(const QTreeWidget *tree)
{
    const QTreeWidgetItem *node = selectedNode(tree);
    return node ? node->text(0) : QString();
}

void ExpandAllCategories(QTreeWidget *tree)
{
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        if (isCategoryWithItems(tree->topLevelItem(i)))
            tree->topLevelItem(i)->setExpanded(true);
}

void CollapseAllCategories(QTreeWidget *tree)
{
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        tree->topLevelItem(i)->setExpanded(false);
}

void ToggleSelectedCategory(QTreeWidget *tree)
{
    QTreeWidgetItem *node = selectedNode(tree);
    if (isCategoryWithItems(node))
        node->setExpanded(!node->isExpanded());
}

void OpenCommonToolsNode(QTreeWidget *tree)
{
    QTreeWidgetItem *first = tree->topLevelItem(0);
    if (!first)
        return;
    // The node keeps its normal picture and uses the closed-category picture for the selected
    // state instead of 43.
    setNodePictures(first, first->data(0, NodePictureRole).toInt(), CategoryPicture);
    first->setExpanded(true);
}

Status RunSelectedQuickLaunchItem(const QTreeWidget *tree, const QString &file)
{
    const QTreeWidgetItem *node = selectedNode(tree);
    if (!node)
        return failure(QStringLiteral("没有选定项目"));
    // A category node has no parent: its empty category name reaches no item.
    const QString category = node->parent() ? node->parent()->text(0) : QString();
    return RunCatalogItem(category, node->text(0), file);
}

Status RunSelectedCommonTool(const QTreeWidget *tree, const QString &file)
{
    const QTreeWidgetItem *node = selectedNode(tree);
    // A value of 0 or below rejects both an empty selection (-1) and the category node itself (0).
    if (nodeIndex(node) <= 0)
        return failure(QStringLiteral("没有选定工具"));
    return RunCatalogItem(CommonToolsCategory, node->text(0), file);
}

} // namespace orvo::launcher
