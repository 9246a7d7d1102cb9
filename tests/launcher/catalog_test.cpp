/*
 * Tests the launcher catalogue routines on files in a scratch run directory. Each routine is given
 * the catalogue file path and loads it. The tests then read the raw bytes back to tell whether a
 * call saved. A save writes the declaration, CRLF line ends and tab indents, so a hand-edited file
 * whose bytes change was rewritten. Refusals for empty or unstorable names leave the bytes alone,
 * while some failing calls still save. Other tests cover duplicate names, escaping, item pictures
 * deleted with their item, unreadable files set aside before replacement, and a large file.
 */
#include "launcher/catalog.h"
#include "launcher/choosefile.h"
#include "launcher/itempicture.h"
#include "launchertest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::launcher;
using orvo::test::gbkText;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Expected file bytes: the shared declaration followed by the body converted to GBK.
QByteArray catalogText(const char *bodyUtf8)
{
    return QByteArray(test::Declaration) + gbkText(bodyUtf8);
}

// A catalogue in the same tree but laid out differently (LF, blanks): a save
// rewrites it in the system's own form, so the bytes tell whether a routine
// saved the file.
const char *HandEdited =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<所有分类>\n"
    "  <工具>\n    <计算器>\n      <路径>calc</路径>\n      <图标>ICON\\a.tmp.ico</图标>\n"
    "    </计算器>\n  </工具>\n</所有分类>\n";
// What a save makes of HandEdited: CRLF ends, tab indents and no declaration, which catalogText
// adds when comparing.
const char *HandEditedRewritten =
    "<所有分类>\r\n\t<工具>\r\n\t\t<计算器>\r\n\t\t\t<路径>calc</路径>\r\n"
    "\t\t\t<图标>ICON\\a.tmp.ico</图标>\r\n\t\t</计算器>\r\n\t</工具>\r\n</所有分类>\r\n";

// dir gives each test its own run directory, which the catalogue paths resolve against, as the
// first test checks. file() is the quick-launch catalogue in it.
class Catalog : public testing::Test {
protected:
    QString file() const { return QuickLaunchCatalogFile(); }
    QByteArray bytes() const { return test::readBytes(file()); }
    // Writes HandEdited in GBK, so any later change from those bytes means a routine saved the
    // file.
    void handEdited() const { test::writeBytes(file(), gbkText(HandEdited)); }
    test::ScratchRunDirectory dir;
};

} // namespace

TEST_F(Catalog, FilesLiveInTheRunDirectory)
{
    EXPECT_EQ(QuickLaunchCatalogFile(), dir.path() + u("/MainUsedFiles.xml"));
    EXPECT_EQ(CommonToolsCatalogFile(), dir.path() + u("/DATA/Start_Up_Main.XML"));
}

TEST_F(Catalog, MissingFileReadsEmptyAndAddCategoryCreatesIt)
{
    // Reads of a missing file give empty results and create nothing. The first AddCategory writes
    // the file.
    EXPECT_EQ(CategoryNames(file()), QStringList());
    EXPECT_EQ(ItemNames(u("工具"), file()), QStringList());
    EXPECT_EQ(GetItemPath(u("工具"), u("x"), file()), QString());
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_TRUE(AddCategory(u("工具"), file()).ok());
    EXPECT_EQ(bytes(), catalogText("<所有分类>\r\n\t<工具/>\r\n</所有分类>\r\n"));
}

TEST_F(Catalog, EmptyCategoryNameAddsNothingButTheFileIsWritten)
{
    // The empty name is refused, yet the call saves. A missing file becomes a lone root element,
    // and the hand-edited file is rewritten.
    EXPECT_FALSE(AddCategory(QString(), file()).ok());
    EXPECT_EQ(bytes(), catalogText("<所有分类/>\r\n"));
    handEdited();
    EXPECT_FALSE(AddCategory(QString(), file()).ok());
    EXPECT_EQ(bytes(), catalogText(HandEditedRewritten));
}

TEST_F(Catalog, AddingToAMissingCategoryChangesNothingButRewritesTheFile)
{
    handEdited();
    // The category is absent so the add fails, but the file still comes back in the rewritten
    // layout.
    EXPECT_FALSE(AddItem(u("无此分类"), u("x"), u("ICON\\b.tmp.ico"), u("/bin/x"), file()).ok());
    EXPECT_EQ(bytes(), catalogText(HandEditedRewritten));
}

TEST_F(Catalog, RefusalsForEmptyNamesLeaveTheFileUntouched)
{
    // Each call is refused for an empty or blank name before anything is saved. A new name of two
    // blanks counts as blank.
    const std::vector<std::pair<const char *, std::function<Status()>>> calls = {
        {"AddItem without category", [&] { return AddItem({}, u("x"), u("i"), u("p"), file()); }},
        {"AddItem without name", [&] { return AddItem(u("工具"), {}, u("i"), u("p"), file()); }},
        {"DeleteItem without name", [&] { return DeleteItem(u("工具"), {}, file()); }},
        {"DeleteItem without category", [&] { return DeleteItem({}, u("计算器"), file()); }},
        {"ModifyItem to empty name",
         [&] { return ModifyItem(u("工具"), u("计算器"), {}, u("p"), u("i"), file()); }},
        {"ModifyItem to blank name",
         [&] { return ModifyItem(u("工具"), u("计算器"), u("  "), {}, {}, file()); }},
        {"ModifyItem without category", [&] { return ModifyItem({}, u("计算器"), u("y"), {}, {}, file()); }},
        {"RenameCategory without old name", [&] { return RenameCategory({}, u("新"), file()); }},
    };
    handEdited();
    for (const auto &[what, call] : calls) {
        EXPECT_FALSE(call().ok()) << what;
        // The bytes are compared after every call, so a call that saved would show up at once.
        EXPECT_EQ(bytes(), gbkText(HandEdited)) << what;
    }
    // The empty name never reaches the root either.
    EXPECT_FALSE(DeleteCategory({}, file()).ok());
    EXPECT_FALSE(RenameCategory(u("工具"), {}, file()).ok());
    // DeleteCategory with no name and RenameCategory to an empty name are refused but still save,
    // so the file ends in the rewritten layout.
    EXPECT_EQ(bytes(), catalogText(HandEditedRewritten));
}

TEST_F(Catalog, ItemNamesOfTheEmptyCategoryAreTheCategories)
{
    // Set-up steps: the assertions check their effect, not each outcome.
    std::ignore = AddCategory(u("甲"), file());
    std::ignore = AddCategory(u("乙"), file());
    // An empty category makes ItemNames read the root's children, so it returns the categories in
    // file order, the same as CategoryNames.
    EXPECT_EQ(ItemNames({}, file()), QStringList({u("甲"), u("乙")}));
    EXPECT_EQ(CategoryNames(file()), QStringList({u("甲"), u("乙")}));
}

TEST_F(Catalog, ItemsKeepTheirOrderAndReadBack)
{
    std::ignore = AddCategory(u("工具"), file());
    std::ignore = AddItem(u("工具"), u("甲"), u("ICON\\1.tmp.ico"), u("/bin/a"), file());
    std::ignore = AddItem(u("工具"), u("乙"), u("ICON\\2.tmp.ico"), u("/bin/b --x"), file());
    // Items come back in the order added, and a path keeps the arguments after its blank.
    EXPECT_EQ(ItemNames(u("工具"), file()), QStringList({u("甲"), u("乙")}));
    EXPECT_EQ(GetItemPath(u("工具"), u("乙"), file()), u("/bin/b --x"));
    EXPECT_EQ(GetItemIcon(u("工具"), u("乙"), file()), u("ICON\\2.tmp.ico"));
}

TEST_F(Catalog, ASecondItemOfTheSameNameIsEmptyAndNeverReached)
{
    std::ignore = AddCategory(u("工具"), file());
    std::ignore = AddItem(u("工具"), u("x"), u("ICON\\1.tmp.ico"), u("/bin/first"), file());
    // The expected bytes show the second "x" added as an empty element after the first. Its path
    // and icon were written into the first "x".
    std::ignore = AddItem(u("工具"), u("x"), u("ICON\\2.tmp.ico"), u("/bin/second"), file());
    // ItemNames lists both, while GetItemPath finds the first "x".
    EXPECT_EQ(ItemNames(u("工具"), file()), QStringList({u("x"), u("x")}));
    EXPECT_EQ(GetItemPath(u("工具"), u("x"), file()), u("/bin/first"));
    EXPECT_EQ(bytes(), catalogText("<所有分类>\r\n\t<工具>\r\n\t\t<x>\r\n"
                                   "\t\t\t<路径>/bin/first</路径>\r\n\t\t\t<图标>ICON\\1.tmp.ico</图标>\r\n"
                                   "\t\t\t<路径>/bin/second</路径>\r\n\t\t\t<图标>ICON\\2.tmp.ico</图标>\r\n"
                                   "\t\t</x>\r\n\t\t<x/>\r\n\t</工具>\r\n</所有分类>\r\n"));
}

TEST_F(Catalog, TitlesWithBlanksAreStoredWithUnderscoresAndThePathIsKept)
{
    std::ignore = AddCategory(u("工具"), file());
    // Each blank becomes an underscore: the two blanks in "My  Tool" give two underscores. The
    // path keeps its blanks.
    const QString name = ItemNameFromTitle(u("My  Tool"));
    EXPECT_EQ(name, u("My__Tool"));
    std::ignore = AddItem(u("工具"), name, u("ICON\\1.tmp.ico"), u("/opt/my tool/run me"), file());
    EXPECT_EQ(ItemNames(u("工具"), file()), QStringList({u("My__Tool")}));
    EXPECT_EQ(GetItemPath(u("工具"), name, file()), u("/opt/my tool/run me"));
    // A category typed with a blank would make the file unreadable: refused.
    EXPECT_FALSE(AddCategory(u("my tools"), file()).ok());
    // The category with a blank was refused, so only the first category remains.
    EXPECT_EQ(CategoryNames(file()), QStringList({u("工具")}));
}

TEST_F(Catalog, ItemNamesTheFileCannotCarryGoNowhere)
{
    std::ignore = AddCategory(u("工具"), file());
    std::ignore = AddItem(u("工具"), u("x"), u("ICON\\1.tmp.ico"), u("/bin/x"), file());
    const QByteArray before = bytes();
    // A trailing slash, a blank and a leading question mark each make a name unstorable. Adding
    // and renaming to such a name both fail.
    for (const char *name : {"x/", "a b", "?x"}) {
        EXPECT_FALSE(AddItem(u("工具"), u(name), u("ICON\\2.tmp.ico"), u("/bin/y"), file()).ok()) << name;
        EXPECT_FALSE(ModifyItem(u("工具"), u("x"), u(name), u("/bin/z"), {}, file()).ok()) << name;
    }
    // The bytes match those from before the loop, so none of the six refusals saved.
    EXPECT_EQ(bytes(), before);
}

TEST_F(Catalog, ANameWithASlashIsStoredButNeverReachedAgain)
{
    // A slash is accepted in a category name and listed, but each later call that names the
    // category fails or finds nothing.
    EXPECT_TRUE(AddCategory(u("a/b"), file()).ok());
    EXPECT_EQ(CategoryNames(file()), QStringList({u("a/b")}));
    EXPECT_FALSE(AddItem(u("a/b"), u("x"), u("i"), u("p"), file()).ok());
    EXPECT_EQ(ItemNames(u("a/b"), file()), QStringList());
    EXPECT_FALSE(RenameCategory(u("a/b"), u("c"), file()).ok());
    EXPECT_FALSE(DeleteCategory(u("a/b"), file()).ok());
    EXPECT_EQ(CategoryNames(file()), QStringList({u("a/b")}));
}

TEST_F(Catalog, PathTextsWithAmpersandAndQuotesAreEscapedAndReadBack)
{
    std::ignore = AddCategory(u("工具"), file());
    const QString path = u("\"/opt/a&b/run\" --name='x'");
    std::ignore = AddItem(u("工具"), u("t"), {}, path, file());
    // The file holds the escaped forms &quote;, &amp; and &apos; inside the path element, and
    // GetItemPath restores the original text.
    EXPECT_TRUE(bytes().contains("<\xC2\xB7\xBE\xB6>&quote;/opt/a&amp;b/run&quote; --name=&apos;x&apos;</"));
    EXPECT_EQ(GetItemPath(u("工具"), u("t"), file()), path);
}

TEST_F(Catalog, RenameAndDeleteCategory)
{
    std::ignore = AddCategory(u("甲"), file());
    std::ignore = AddCategory(u("乙"), file());
    EXPECT_TRUE(RenameCategory(u("甲"), u("丙"), file()).ok());
    // The renamed category keeps its place ahead of the other one.
    EXPECT_EQ(CategoryNames(file()), QStringList({u("丙"), u("乙")}));
    // Renaming a category that is absent fails.
    EXPECT_FALSE(RenameCategory(u("无"), u("丁"), file()).ok());
    EXPECT_TRUE(DeleteCategory(u("丙"), file()).ok());
    EXPECT_EQ(CategoryNames(file()), QStringList({u("乙")}));
}

TEST_F(Catalog, DeletingPicturesFollowsTheItemNotTheCategory)
{
    // The text SaveNewItemPicture returns is stored as the item's icon, and ResolveIconPath turns
    // it into the file on disk.
    const QString first = SaveNewItemPicture(RgbImage::filled(16, 16, 1, 2, 3)).value();
    const QString second = SaveNewItemPicture(RgbImage::filled(16, 16, 4, 5, 6)).value();
    std::ignore = AddCategory(u("工具"), file());
    std::ignore = AddItem(u("工具"), u("a"), first, u("/bin/a"), file());
    std::ignore = AddItem(u("工具"), u("b"), second, u("/bin/b"), file());

    EXPECT_TRUE(DeleteItem(u("工具"), u("a"), file()).ok());
    // Deleting an item removes its picture file.
    EXPECT_FALSE(QFile::exists(ResolveIconPath(first)));
    EXPECT_EQ(ItemNames(u("工具"), file()), QStringList({u("b")}));

    EXPECT_TRUE(DeleteCategory(u("工具"), file()).ok());
    // Deleting the whole category leaves the remaining item's picture in place.
    EXPECT_TRUE(QFile::exists(ResolveIconPath(second)));
    EXPECT_EQ(CategoryNames(file()), QStringList());
}

TEST_F(Catalog, ModifyItemKeepsThePictureForATitleAndReplacesItForAPath)
{
    const QString old = SaveNewItemPicture(RgbImage::filled(16, 16, 1, 2, 3)).value();
    std::ignore = AddCategory(u("工具"), file());
    std::ignore = AddItem(u("工具"), u("旧"), old, u("/bin/old"), file());

    // Renaming with an empty path and icon keeps both, and the old picture stays.
    EXPECT_TRUE(ModifyItem(u("工具"), u("旧"), u("新_名"), {}, {}, file()).ok());
    EXPECT_EQ(ItemNames(u("工具"), file()), QStringList({u("新_名")}));
    EXPECT_EQ(GetItemPath(u("工具"), u("新_名"), file()), u("/bin/old"));
    EXPECT_EQ(GetItemIcon(u("工具"), u("新_名"), file()), old);
    EXPECT_TRUE(QFile::exists(ResolveIconPath(old)));

    const QString replacement = SaveNewItemPicture(RgbImage::filled(16, 16, 9, 9, 9)).value();
    EXPECT_TRUE(ModifyItem(u("工具"), u("新_名"), u("新_名"), u("/bin/new"), replacement, file()).ok());
    EXPECT_EQ(GetItemPath(u("工具"), u("新_名"), file()), u("/bin/new"));
    EXPECT_EQ(GetItemIcon(u("工具"), u("新_名"), file()), replacement);
    // A new path and picture replace the icon text. The old picture file is deleted and the new
    // one stays.
    EXPECT_FALSE(QFile::exists(ResolveIconPath(old)));
    EXPECT_TRUE(QFile::exists(ResolveIconPath(replacement)));
}

TEST_F(Catalog, ModifyItemGivesAnItemWithoutChildrenItsPathAndIcon)
{
    std::ignore = AddCategory(u("工具"), file());
    std::ignore = AddItem(u("工具"), u("x"), u("ICON\\1.tmp.ico"), u("/bin/first"), file());
    std::ignore = AddItem(u("工具"), u("x"), u("ICON\\2.tmp.ico"), u("/bin/second"), file());
    // Blank old name: no renaming, the first "x" gets the new texts.
    EXPECT_TRUE(ModifyItem(u("工具"), u(" "), u("x"), u("/bin/p"), u("ICON\\3.tmp.ico"), file()).ok());
    EXPECT_EQ(GetItemPath(u("工具"), u("x"), file()), u("/bin/p"));
    // Renaming the first "x" uncovers the second, which has no children yet.
    EXPECT_TRUE(ModifyItem(u("工具"), u("x"), u("y"), {}, {}, file()).ok());
    // The second "x" was added empty, so its path reads as empty.
    EXPECT_EQ(GetItemPath(u("工具"), u("x"), file()), QString());
    // ModifyItem gives this childless item a path and icon instead of failing.
    EXPECT_TRUE(ModifyItem(u("工具"), u("x"), u("x"), u("/bin/q"), u("ICON\\4.tmp.ico"), file()).ok());
    EXPECT_EQ(GetItemPath(u("工具"), u("x"), file()), u("/bin/q"));
    EXPECT_EQ(GetItemIcon(u("工具"), u("x"), file()), u("ICON\\4.tmp.ico"));
    // An item that does not exist is refused even when the title stays the same.
    EXPECT_FALSE(ModifyItem(u("工具"), u("无"), u("无"), u("/bin/r"), {}, file()).ok());
}

TEST_F(Catalog, ModifyItemNeverReachesAnotherItemThroughItsName)
{
    const QString pictureA = SaveNewItemPicture(RgbImage::filled(16, 16, 1, 1, 1)).value();
    const QString pictureB = SaveNewItemPicture(RgbImage::filled(16, 16, 2, 2, 2)).value();
    std::ignore = AddCategory(u("工具"), file());
    std::ignore = AddItem(u("工具"), u("a"), pictureA, u("/bin/a"), file());
    std::ignore = AddItem(u("工具"), u("b"), pictureB, u("/bin/b"), file());
    const QByteArray before = bytes();
    // Each case renames onto the existing "a" or starts from an absent name. Every case must fail
    // before saving or deleting any picture.
    const struct {
        const char *what, *oldName, *newName, *path, *icon;
    } cases[] = {
        {"title and path onto another item", "b", "a", "/bin/new", "ICON\\9.tmp.ico"},
        {"title alone onto another item", "b", "a", "", ""},
        {"an item that is gone, onto another", "gone", "a", "/bin/new", "ICON\\9.tmp.ico"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(ModifyItem(u("工具"), u(c.oldName), u(c.newName), u(c.path), u(c.icon), file()).ok())
            << c.what;
        EXPECT_EQ(bytes(), before) << c.what;
        EXPECT_TRUE(QFile::exists(ResolveIconPath(pictureA))) << c.what;
        EXPECT_TRUE(QFile::exists(ResolveIconPath(pictureB))) << c.what;
    }
}

TEST_F(Catalog, AddCategoryIfMissingLeavesAFileThatHasIt)
{
    const QString common = CommonToolsCatalogFile();
    // A file cut off inside an element, so it cannot be parsed.
    const QByteArray unreadable = gbkText("<所有分类>\r\n\t<常用");
    const struct {
        const char *what;
        QByteArray before; // empty: no file
        const char *after;
    } cases[] = {
        {"no file", {}, "<所有分类>\r\n\t<常用工具/>\r\n</所有分类>\r\n"},
        {"unreadable file", unreadable, "<所有分类>\r\n\t<常用工具/>\r\n</所有分类>\r\n"},
        {"root alone", catalogText("<所有分类/>\r\n"), "<所有分类>\r\n\t<常用工具/>\r\n</所有分类>\r\n"},
        {"other category", catalogText("<所有分类>\r\n\t<别的/>\r\n</所有分类>\r\n"),
         "<所有分类>\r\n\t<别的/>\r\n\t<常用工具/>\r\n</所有分类>\r\n"},
        {"category present, no final line break", catalogText("<所有分类>\r\n\t<常用工具/>\r\n</所有分类>"),
         "<所有分类>\r\n\t<常用工具/>\r\n</所有分类>"},
    };
    // Each case starts with neither the catalogue nor its set-aside copy. It then writes the
    // before bytes if there are any, creating the directory first.
    for (const auto &c : cases) {
        QFile::remove(common);
        QFile::remove(UnreadableCopyPath(common));
        if (!c.before.isEmpty()) {
            QDir().mkpath(QFileInfo(common).absolutePath());
            test::writeBytes(common, c.before);
        }
        // A missing or unreadable file is replaced by a new one, and another category stays ahead
        // of the added one. A file that already has the category stays byte for byte, even without
        // a final line break.
        EXPECT_TRUE(AddCategoryIfMissing(CommonToolsCategory, common).ok()) << c.what;
        EXPECT_EQ(test::readBytes(common), catalogText(c.after)) << c.what;
        // In every case a later AddItem reaches the category.
        EXPECT_TRUE(AddItem(CommonToolsCategory, u("终端"), {}, u("x-terminal-emulator"), common).ok())
            << c.what << ": later adds land";
        // Only the unreadable case leaves a set-aside copy, holding the old bytes. In the other
        // cases there is no copy, which here compares equal to empty bytes.
        const QByteArray setAside = c.before == unreadable ? unreadable : QByteArray();
        EXPECT_EQ(test::readBytes(UnreadableCopyPath(common)), setAside) << c.what;
    }
}

TEST_F(Catalog, PicturesOutsideTheIconDirectoryAreNeverDeleted)
{
    // A file in the run directory, outside the icon directory, that deleting an item must not
    // remove.
    const QString victim = dir.file(u("keep.txt"));
    test::writeBytes(victim, "data");
    QDir().mkpath(IconDirectory());
    std::ignore = AddCategory(u("工具"), file());
    // The icon texts name the victim by a bare name, by climbing out of ICON with "..", and by
    // absolute path; the last one names the catalogue file itself.
    for (const QString &icon : {u("keep.txt"), u("ICON\\..\\keep.txt"), victim, u("MainUsedFiles.xml")}) {
        std::ignore = AddItem(u("工具"), u("x"), icon, u("/bin/x"), file());
        // Each item is added and deleted again. The deletion succeeds but leaves the victim and
        // the catalogue in place.
        EXPECT_TRUE(DeleteItem(u("工具"), u("x"), file()).ok()) << icon.toStdString();
        EXPECT_TRUE(QFile::exists(victim)) << icon.toStdString();
    }
    EXPECT_TRUE(QFile::exists(file()));
}

TEST_F(Catalog, AnUnreadableFileIsKeptAsideBeforeANewOneReplacesIt)
{
    const QByteArray damaged = gbkText("<所有分类>\r\n\t<工具>\r\n\t\t<计");
    test::writeBytes(file(), damaged);
    // An unreadable file reads as having no categories.
    EXPECT_EQ(CategoryNames(file()), QStringList());
    // Routines that only load leave it alone.
    EXPECT_FALSE(DeleteItem(u("工具"), u("计算器"), file()).ok());
    EXPECT_FALSE(ModifyItem(u("工具"), u("计算器"), u("x"), u("p"), u("i"), file()).ok());
    // DeleteItem and ModifyItem fail without saving, so the damaged bytes stay and no copy is
    // made.
    EXPECT_EQ(bytes(), damaged);
    EXPECT_FALSE(QFile::exists(UnreadableCopyPath(file())));

    // The first call that saves moves the damaged bytes to MainUsedFiles.xml.bad, then writes a
    // new catalogue that holds only the new category.
    EXPECT_TRUE(AddCategory(u("新"), file()).ok());
    EXPECT_EQ(test::readBytes(dir.file(u("MainUsedFiles.xml.bad"))), damaged);
    EXPECT_EQ(CategoryNames(file()), QStringList({u("新")}));
}

TEST_F(Catalog, CommonToolsCatalogueIsCreatedWithItsDirectory)
{
    ASSERT_FALSE(QFileInfo::exists(dir.file(u("DATA"))));
    // Saving to the common-tools file creates its DATA directory before writing.
    EXPECT_TRUE(AddCategory(CommonToolsCategory, CommonToolsCatalogFile()).ok());
    EXPECT_TRUE(
        AddItem(CommonToolsCategory, u("终端"), {}, u("x-terminal-emulator"), CommonToolsCatalogFile()).ok());
    EXPECT_EQ(ItemNames(CommonToolsCategory, CommonToolsCatalogFile()), QStringList({u("终端")}));
    // Other files get no directories made for them.
    EXPECT_FALSE(AddCategory(u("x"), dir.file(u("NOPE/x.xml"))).ok());
    // A save to a file in any other missing directory fails and creates no directory.
    EXPECT_FALSE(QFileInfo::exists(dir.file(u("NOPE"))));
}

TEST_F(Catalog, ALargeCatalogueLoadsAndADamagedOneReadsEmpty)
{
    // About 50 MB: many items with long paths.
    const QByteArray item = gbkText("\t\t<程序>\r\n\t\t\t<路径>") + QByteArray(180, 'p') +
                            gbkText("</路径>\r\n\t\t\t<图标>ICON\\1.tmp.ico</图标>\r\n\t\t</程序>\r\n");
    const QByteArray head = QByteArray(test::Declaration) + gbkText("<所有分类>\r\n\t<大>\r\n");
    // The item count is 50 MiB divided by one item's size, rounded down. So the items fill just
    // under 50 MiB, plus the head and tail.
    const QByteArray whole =
        head + item.repeated(50 * 1024 * 1024 / item.size()) + gbkText("\t</大>\r\n</所有分类>\r\n");
    test::writeBytes(file(), whole);
    // Had the load failed, the new file would hold the root and "小" alone.
    EXPECT_TRUE(AddCategory(u("小"), file()).ok());
    // The new size is the old size plus exactly one added category line. This shows every item was
    // loaded and written back in the same layout.
    EXPECT_EQ(bytes().size(), whole.size() + gbkText("\t<小/>\r\n").size());

    // Dropping the last three bytes cuts the closing root tag, so the file no longer parses and
    // reads as having no categories.
    test::writeBytes(file(), whole.left(whole.size() - 3));
    EXPECT_EQ(CategoryNames(file()), QStringList());
}
