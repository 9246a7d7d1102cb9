#include "launcher/catalogtree.h"

#include "launcher/catalog.h"
#include "launcher/catalogdocument.h"

namespace orvo::launcher {

CatalogTree LoadCatalogTree(const QString &file, bool withItems, int pictureCount)
{
    // One load for the whole tree; the lookups are the ones GetItemIcon makes.
    CatalogDocument doc;
    // A catalog that cannot be read is an empty one.
    std::ignore = doc.load(file);
    CatalogTree tree;
    const QStringList categories = doc.childNames(RootName);
    for (int i = 0; i < categories.size(); ++i) {
        CatalogTreeCategory category{categories[i], i + 1, withItems, {}};
        if (withItems) {
            const QString categoryPath = RootName + u'/' + categories[i];
            const QStringList items = doc.childNames(categoryPath);
            for (int j = 0; j < items.size(); ++j) {
                const QString icon = doc.text(categoryPath + u'/' + items[j] + u'/' + IconElement);
                if (auto picture = LoadItemPicture(icon))
                    tree.newPictures.push_back(std::move(*picture));
                const int last = pictureCount + int(tree.newPictures.size()) - 1;
                category.items.append(CatalogTreeItem{items[j], j + 1, last});
            }
        }
        tree.categories.append(std::move(category));
    }
    return tree;
}

} // namespace orvo::launcher
