/*
 * Checks LoadCatalogTree on a catalogue built with AddCategory and AddItem in a scratch directory.
 * The tree lists categories in file order with 1-based numbers. When items are requested, it also
 * numbers each item within its category and assigns picture indexes. The last argument is the
 * count of pictures already in the image list. Items with a readable picture get the next new
 * index, the others reuse the highest index in the list at that point, and the decoded pictures
 * are returned in newPictures.
 */
#include "launcher/catalog.h"
#include "launcher/catalogtree.h"
#include "launchertest.h"

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::launcher;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Expected {
    const char *name;
    int number;
    int picture;
};

// Asserts the count first so the indexing below stays in range; a failed ASSERT only returns from
// this helper.
void expectItems(const CatalogTreeCategory &category, std::initializer_list<Expected> items)
{
    ASSERT_EQ(category.items.size(), qsizetype(items.size())) << category.name.toStdString();
    int i = 0;
    for (const Expected &e : items) {
        const CatalogTreeItem &item = category.items[i++];
        EXPECT_EQ(item.name, u(e.name));
        EXPECT_EQ(item.number, e.number) << e.name;
        EXPECT_EQ(item.picture, e.picture) << e.name;
    }
}

class Tree : public testing::Test {
protected:
    // Stores two pictures through SaveNewItemPicture and puts a junk file under ICON. Items then
    // refer to a stored picture, to the junk file or to a file that does not exist.
    void SetUp() override
    {
        const QString red = SaveNewItemPicture(RgbImage::filled(16, 16, 255, 0, 0)).value();
        const QString blue = SaveNewItemPicture(RgbImage::filled(16, 16, 0, 0, 255)).value();
        test::writeBytes(dir.file(u("ICON/junk.tmp.ico")), "not a BMP");
        // Set-up steps: the assertions check their effect, not each outcome.
        std::ignore = AddCategory(u("空"), file);
        std::ignore = AddCategory(u("工具"), file);
        std::ignore = AddItem(u("空"), u("无图"), u("ICON\\gone.tmp.ico"), u("/bin/a"), file);
        std::ignore = AddItem(u("工具"), u("红"), red, u("/bin/b"), file);
        std::ignore = AddItem(u("工具"), u("缺图"), u("ICON\\gone.tmp.ico"), u("/bin/c"), file);
        std::ignore = AddItem(u("工具"), u("坏图"), u("ICON\\junk.tmp.ico"), u("/bin/d"), file);
        std::ignore = AddItem(u("工具"), u("蓝"), blue, u("/bin/e"), file);
        std::ignore = AddCategory(u("末"), file);
    }
    // Declared before file, so the scratch directory is in place when file is computed.
    test::ScratchRunDirectory dir;
    const QString file = QuickLaunchCatalogFile();
};

} // namespace

TEST_F(Tree, ItemsTakeNewPicturesOrTheOneLastInTheList)
{
    // With 44 pictures already listed, at indexes 0 to 43, 无图 has no readable picture and nothing
    // new exists yet, so it takes 43. 红 adds picture 44, 缺图 and 坏图 fall back to 44, and 蓝 adds 45.
    const CatalogTree tree = LoadCatalogTree(file, true, 44);
    ASSERT_EQ(tree.categories.size(), 3);
    EXPECT_EQ(tree.categories[0].name, u("空"));
    EXPECT_EQ(tree.categories[2].number, 3);
    for (const auto &category : tree.categories)
        EXPECT_TRUE(category.bold);
    expectItems(tree.categories[0], {{"无图", 1, 43}});
    expectItems(tree.categories[1], {{"红", 1, 44}, {"缺图", 2, 44}, {"坏图", 3, 44}, {"蓝", 4, 45}});
    expectItems(tree.categories[2], {});
    ASSERT_EQ(tree.newPictures.size(), 2u);
    EXPECT_EQ(tree.newPictures[0], RgbImage::filled(16, 16, 255, 0, 0));
    EXPECT_EQ(tree.newPictures[1], RgbImage::filled(16, 16, 0, 0, 255));

    // A second fill appends after the first one's pictures.
    const CatalogTree again = LoadCatalogTree(file, true, 46);
    expectItems(again.categories[1], {{"红", 1, 46}, {"缺图", 2, 46}, {"坏图", 3, 46}, {"蓝", 4, 47}});
}

TEST_F(Tree, WithoutItemsOnlyPlainCategories)
{
    const CatalogTree tree = LoadCatalogTree(file, false, 44);
    ASSERT_EQ(tree.categories.size(), 3);
    for (const auto &category : tree.categories) {
        EXPECT_FALSE(category.bold);
        EXPECT_TRUE(category.items.isEmpty());
    }
    EXPECT_TRUE(tree.newPictures.empty());
}

TEST_F(Tree, AnEmptyListHasNoPictureToFallBackOn)
{
    // With an empty list there is no index to fall back on, so an item without a readable picture
    // gets -1.
    const CatalogTree tree = LoadCatalogTree(file, true, 0);
    expectItems(tree.categories[0], {{"无图", 1, -1}});
}

TEST(TreeFromNothing, MissingOrUnreadableCatalogueGivesAnEmptyTree)
{
    test::ScratchRunDirectory dir;
    EXPECT_TRUE(LoadCatalogTree(QuickLaunchCatalogFile(), true, 44).categories.isEmpty());
    // An unclosed element makes the catalogue unreadable, which yields no categories rather than a
    // partial tree.
    test::writeBytes(QuickLaunchCatalogFile(), "<所有分类><x>");
    EXPECT_TRUE(LoadCatalogTree(QuickLaunchCatalogFile(), true, 44).categories.isEmpty());
}
