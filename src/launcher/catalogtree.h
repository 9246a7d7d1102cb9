#pragma once

#include "launcher/itempicture.h"

#include <QList>
#include <QString>

#include <vector>

// What a launch tree shows: the categories of a catalogue with their items
// and pictures. The window turns it into tree nodes.
namespace orvo::launcher {

// The pictures of every tree's own list that category nodes use.
inline constexpr int CategoryPicture = 0;
inline constexpr int CategorySelectedPicture = 43;

struct CatalogTreeItem {
    QString name;     // the element name, underscores included
    int number = 0;   // position in the category, from 1
    int picture = -1; // index in the tree's picture list (also when selected); -1: none at all
};

struct CatalogTreeCategory {
    QString name;
    int number = 0;    // position among the categories, from 1
    bool bold = false; // the tree is filled with items
    QList<CatalogTreeItem> items;
};

struct CatalogTree {
    QList<CatalogTreeCategory> categories;
    // To append, in order, to the tree's picture list (it is never cut back).
    // Each picture's top-left colour is meant to be transparent; see
    // RgbImage::toArgb32WithTopLeftTransparent.
    std::vector<RgbImage> newPictures;
};

// Reads a catalogue for a tree whose picture list holds pictureCount pictures
// now. With items, every item whose picture file reads adds one picture; an
// item whose picture is missing or unreadable takes the picture last in the
// list at that point (the one of the item before it, or the last of the list
// as it was). A missing or unreadable catalogue gives no categories.
CatalogTree LoadCatalogTree(const QString &file, bool withItems, int pictureCount);

} // namespace orvo::launcher
