/*
 * Drives LauncherManagerWindow through its named controls and checks both the widgets and what
 * lands on disk: the catalogue files and the picture files they name. Mode 0 edits quick-launch
 * categories and items, mode 1 the single common-tools category. The Manager fixture gives each
 * test a scratch run directory, a fresh application state and scripted dialogs that answer file
 * choosers from a queue of paths; open builds a new window each time. Pictures are checked by
 * colour: desktop files point at single-colour PNGs whose centre colour must show on the canvas
 * and in the stored picture.
 */
#include "core/appstate.h"
#include "launcher/catalog.h"
#include "launcher/fileiconimage.h"
#include "launcher/launchermanagerwindow.h"
#include "launcher/launchtree.h"
#include "launcher/picturecanvas.h"
#include "support/scripteddialogs.h"
#include "windowtest.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

using namespace orvo;
using namespace orvo::launcher;
using orvo::test::u;

namespace {

// A .desktop file whose Icon names a picture file: a square of one colour
// with a transparent top-left corner.
QString writeDesktopFile(const test::ScratchRunDirectory &dir, const QString &name, QColor colour)
{
    // 48x48 of one colour with a transparent 12x12 top-left corner; once rendered on white and
    // scaled to 16 or 32 pixels, the centre holds the colour and a point near the corner is white.
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(colour);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            picture.setPixelColor(x, y, Qt::transparent);
    const QString png = dir.file(u("pictures/") + name + u(".png"));
    QDir().mkpath(QFileInfo(png).absolutePath());
    picture.save(png);
    // The desktop file sits in a directory with a blank, and its Name is x, so the title the
    // window shows must come from elsewhere: the tests expect the file's base name.
    const QString desktop = dir.file(u("my apps/") + name + u(".desktop"));
    test::writeBytes(
        desktop, "[Desktop Entry]\nType=Application\nName=x\nExec=/bin/true\nIcon=" + png.toUtf8() + "\n");
    return desktop;
}

// Reads the icon name stored for the item and decodes that file; an empty or missing name gives
// nothing.
std::optional<RgbImage> storedPicture(const QString &category, const QString &item, const QString &file)
{
    return LoadItemPicture(GetItemIcon(category, item, file));
}

QColor centreOf(const std::optional<RgbImage> &picture)
{
    if (!picture)
        return {};
    // pixel gives three bytes in R, G, B order. An absent picture gives an invalid colour, which
    // never equals an expected one.
    const uchar *p = picture->pixel(picture->width / 2, picture->height / 2);
    return QColor(p[0], p[1], p[2]);
}

class Manager : public testing::Test {
protected:
    void SetUp() override
    {
        // appState is shared by the whole process, so it is reset before each test and pointed at
        // this run directory's quick-launch catalogue.
        appState() = AppState{};
        appState().QuickLaunchCatalogPath = QuickLaunchCatalogFile();
    }

    LauncherManagerWindow &open(int mode)
    {
        // Assigning destroys any earlier window, so a test can open mode 0 and then mode 1.
        window = std::make_unique<LauncherManagerWindow>(mode);
        window->show();
        test::settle();
        return *window;
    }

    QLineEdit *edit(const char *name) const { return orvo::test::findControl<QLineEdit>(window.get(), name); }
    QTreeWidget *tree(const char *name) const
    {
        return orvo::test::findControl<QTreeWidget>(window.get(), name);
    }
    QListWidget *list() const { return orvo::test::findControl<QListWidget>(window.get(), "列表框1"); }
    PictureCanvas *canvas(const char *name) const
    {
        return orvo::test::findControl<PictureCanvas>(window.get(), name);
    }
    void click(const char *name) const { test::click(window.get(), name); }
    QColor canvasColour(const char *name, QPoint at) const { return canvas(name)->surface().pixelColor(at); }

    void selectCategory(const char *name) const
    {
        const auto found = tree("树型框_表显示")->findItems(u(name), Qt::MatchExactly);
        // An ASSERT in a void helper returns only from the helper; the test goes on after a failed
        // lookup.
        ASSERT_EQ(found.size(), 1) << name;
        tree("树型框_表显示")->setCurrentItem(found.first());
    }
    void selectItem(const char *name) const
    {
        const auto found = list()->findItems(u(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        list()->setCurrentItem(found.first());
    }
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < list()->count(); ++i)
            names << list()->item(i)->text();
        return names;
    }
    // Index 0 is the category node at the top of the common-tools tree and index n its (n-1)th
    // child; an empty tree or a missing child gives nullptr.
    QTreeWidgetItem *commonNode(int index) const
    {
        QTreeWidget *t = tree("树型框_常规启动");
        QTreeWidgetItem *first = t->topLevelItem(0);
        if (!first)
            return nullptr;
        return index == 0 ? first : first->child(index - 1);
    }

    // Members initialise in declaration order, so both catalogue paths are computed after dir
    // exists; window is declared last, so it is destroyed before the dialog guard and the scratch
    // directory.
    test::ScratchRunDirectory dir;
    const QString quickFile = QuickLaunchCatalogFile();
    const QString commonFile = CommonToolsCatalogFile();
    // The guard keeps the scripted dialogs installed for the fixture's lifetime; dialogs records
    // what was shown and answers from its paths queue.
    std::pair<test::ScriptedDialogs *, std::unique_ptr<test::ScriptedDialogs::Guard>> script =
        test::ScriptedDialogs::install();
    test::ScriptedDialogs &dialogs = *script.first;
    std::unique_ptr<LauncherManagerWindow> window;
};

} // namespace

TEST_F(Manager, ModeChoosesTheEditorAndTheCaption)
{
    open(0);
    EXPECT_EQ(window->windowTitle(), u("快速启动分类管理"));
    // Mode 0 hides the common-tools frame; mode 1 shows it and sets both the caption and the
    // heading.
    EXPECT_TRUE(test::findControl<QFrame>(window.get(), "外形框_常用工具管理")->isHidden());
    open(1);
    EXPECT_EQ(window->windowTitle(), u("常用工具管理"));
    EXPECT_TRUE(test::findControl<QFrame>(window.get(), "外形框_常用工具管理")->isVisible());
    EXPECT_EQ(test::findControl<QLabel>(window.get(), "标签_常用工具_标题")->text(), u("常用工具管理"));
}

TEST_F(Manager, CategoriesAreAddedRenamedAndDeleted)
{
    open(0);
    QTreeWidget *categories = tree("树型框_表显示");
    const auto expectCategories = [&](QStringList names) {
        EXPECT_EQ(test::topLevelTexts(categories), names);
        EXPECT_EQ(CategoryNames(quickFile), names);
    };
    edit("编辑框1")->setText(u("工具"));
    click("按钮2");
    expectCategories({u("工具")});
    EXPECT_FALSE(categories->topLevelItem(0)->font(0).bold()) << "the manager's tree has no items";
    // An empty name adds nothing.
    edit("编辑框1")->clear();
    click("按钮2");
    expectCategories({u("工具")});
    edit("编辑框1")->setText(u("游戏"));
    click("按钮2");
    expectCategories({u("工具"), u("游戏")});

    // No category selected: no new name for anyone.
    edit("编辑框1")->setText(u("软件"));
    click("按钮1");
    expectCategories({u("工具"), u("游戏")});

    selectCategory("工具");
    // Selecting a category copies its name into the edit box, which renaming then reads.
    EXPECT_EQ(edit("编辑框1")->text(), u("工具"));
    edit("编辑框1")->setText(u("软件"));
    click("按钮1");
    expectCategories({u("软件"), u("游戏")});

    selectCategory("游戏");
    click("按钮4");
    expectCategories({u("软件")});
    click("按钮4"); // nothing selected after the refresh
    expectCategories({u("软件")});
}

TEST_F(Manager, ItemsAreAddedChangedAndDeleted)
{
    // Set-up steps: the assertions check their effect, not each outcome.
    std::ignore = AddCategory(u("工具"), quickFile);
    std::ignore = AddCategory(u("其他"), quickFile);
    std::ignore = AddItem(u("其他"), u("别的"), QString(), u("/bin/true"), quickFile);
    open(0);
    selectCategory("工具");

    // Choosing a file fills path, title and picture.
    const QString green = writeDesktopFile(dir, u("Green Tool"), Qt::green);
    // The queued path answers the next file chooser.
    dialogs.paths.push_back(green);
    click("按钮8");
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().kind, u("open"));
    EXPECT_EQ(dialogs.shown.back().title, u("请选择文件路径"));
    EXPECT_EQ(edit("编辑框3")->text(), green);
    // The title is the desktop file's base name, not its Name=x line.
    EXPECT_EQ(edit("编辑框2")->text(), u("Green Tool"));
    EXPECT_EQ(canvasColour("画板1", {8, 8}), QColor(Qt::green));
    EXPECT_EQ(canvasColour("画板1", {1, 1}), QColor(Qt::white)) << "the icon is rendered on white";

    click("按钮6");
    EXPECT_EQ(listed(), QStringList()) << "adding does not refresh the list";
    click("按钮9");
    // Listing with 按钮9 shows the stored name with its blank turned into an underscore; the stored
    // picture is 16 pixels wide.
    EXPECT_EQ(listed(), QStringList({u("Green_Tool")}));
    EXPECT_EQ(GetItemPath(u("工具"), u("Green_Tool"), quickFile), green);
    const QString firstIcon = GetItemIcon(u("工具"), u("Green_Tool"), quickFile);
    const auto picture = storedPicture(u("工具"), u("Green_Tool"), quickFile);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 16);
    EXPECT_EQ(centreOf(picture), QColor(Qt::green));

    // Selecting the item shows it; a title change alone keeps the picture file.
    canvas("画板1")->clear();
    selectItem("Green_Tool");
    EXPECT_EQ(edit("编辑框2")->text(), u("Green_Tool"));
    EXPECT_EQ(edit("编辑框3")->text(), green);
    EXPECT_EQ(canvasColour("画板1", {8, 8}), QColor(Qt::green));
    // Each blank becomes its own underscore, so two blanks give Tool__B; the icon name and its
    // file stay because the path is unchanged.
    edit("编辑框2")->setText(u("Tool  B"));
    click("按钮7");
    EXPECT_EQ(listed(), QStringList({u("Tool__B")}));
    EXPECT_EQ(GetItemIcon(u("工具"), u("Tool__B"), quickFile), firstIcon);
    EXPECT_TRUE(QFileInfo::exists(ResolveIconPath(firstIcon)));

    // A new path brings a new picture file; the old one goes.
    selectItem("Tool__B");
    const QString red = writeDesktopFile(dir, u("Red"), Qt::red);
    // Choosing the red file also sets the title to Red, so the change gives a new name, path and
    // picture, and the old picture file is deleted.
    dialogs.paths.push_back(red);
    click("按钮8");
    click("按钮7");
    EXPECT_EQ(listed(), QStringList({u("Red")}));
    EXPECT_EQ(GetItemPath(u("工具"), u("Red"), quickFile), red);
    const QString secondIcon = GetItemIcon(u("工具"), u("Red"), quickFile);
    EXPECT_NE(secondIcon, firstIcon);
    EXPECT_FALSE(QFileInfo::exists(ResolveIconPath(firstIcon)));
    EXPECT_EQ(centreOf(storedPicture(u("工具"), u("Red"), quickFile)), QColor(Qt::red));

    // Deleting removes the item and its picture; the other category keeps its item.
    selectItem("Red");
    // Deleting the item deletes its picture file too.
    click("按钮10");
    EXPECT_EQ(listed(), QStringList());
    EXPECT_EQ(ItemNames(u("工具"), quickFile), QStringList());
    EXPECT_FALSE(QFileInfo::exists(ResolveIconPath(secondIcon)));
    EXPECT_EQ(ItemNames(u("其他"), quickFile), QStringList({u("别的")}));
}

TEST_F(Manager, ActionsWithoutSelectionChangeNothing)
{
    std::ignore = AddCategory(u("工具"), quickFile);
    std::ignore = AddItem(u("工具"), u("甲"), QString(), u("/bin/a"), quickFile);
    open(0);
    // The catalogue bytes are kept so that each later step can be checked to write nothing.
    const QByteArray before = test::readBytes(quickFile);

    // No category: nothing is stored, but the picture file is written all the same.
    edit("编辑框2")->setText(u("乙"));
    edit("编辑框3")->setText(u("/bin/b"));
    // With no category, 按钮6 stores nothing but still saves the picture, so exactly one picture
    // file exists.
    click("按钮6");
    EXPECT_EQ(test::readBytes(quickFile), before);
    EXPECT_EQ(test::iconFiles(dir).size(), 1);

    // 按钮9 without a category lists the category names themselves.
    click("按钮9");
    EXPECT_EQ(listed(), QStringList({u("工具")}));

    // A category but no item: deleting and changing touch nothing, even an
    // item whose name was typed.
    selectCategory("工具");
    edit("编辑框2")->setText(u("甲"));
    edit("编辑框3")->setText(u("/bin/changed"));
    // With no item selected, the typed name 甲 does not make 按钮7 or 按钮10 act on the item of that
    // name.
    click("按钮7");
    click("按钮10");
    EXPECT_EQ(test::readBytes(quickFile), before);
    EXPECT_EQ(test::iconFiles(dir).size(), 1);

    // A cancelled file dialog changes nothing.
    edit("编辑框3")->setText(u("/bin/kept"));
    // No path is queued, so the scripted chooser returns nothing and both edit boxes keep their
    // text.
    click("按钮8");
    EXPECT_EQ(edit("编辑框3")->text(), u("/bin/kept"));
    EXPECT_EQ(edit("编辑框2")->text(), u("甲"));
}

TEST_F(Manager, CommonToolsAreAddedChangedAndDeleted)
{
    // Starting without a DATA directory means adding must create the catalogue's location.
    ASSERT_FALSE(QFileInfo::exists(dir.file(u("DATA")))) << "a fresh install has no DATA directory";
    open(1);
    EXPECT_EQ(tree("树型框_常规启动")->topLevelItemCount(), 0);

    const QString green = writeDesktopFile(dir, u("Green"), Qt::green);
    dialogs.paths.push_back(green);
    click("按钮_打开路径");
    EXPECT_EQ(dialogs.shown.back().title, u("请选择文件路径"));
    EXPECT_EQ(edit("编辑框_常用工具_路径")->text(), green);
    EXPECT_EQ(canvasColour("画板_图标显示", {16, 16}), QColor(Qt::green));
    edit("编辑框_常用工具_标题")->setText(u("My Tool"));
    // The first add creates the common-tools catalogue with its one category, stores My_Tool with
    // a 32-pixel picture, and leaves the category node expanded.
    click("按钮_常用工具_添加");

    // The first tool creates the catalogue with its category.
    EXPECT_EQ(CategoryNames(commonFile), QStringList({CommonToolsCategory}));
    ASSERT_NE(commonNode(0), nullptr);
    EXPECT_TRUE(commonNode(0)->isExpanded());
    ASSERT_NE(commonNode(1), nullptr);
    EXPECT_EQ(commonNode(1)->text(0), u("My_Tool"));
    const QString firstIcon = GetItemIcon(CommonToolsCategory, u("My_Tool"), commonFile);
    const auto picture = LoadItemPicture(firstIcon);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 32);
    EXPECT_EQ(centreOf(picture), QColor(Qt::green));

    // Selecting node 0, the category, shows nothing; an item fills the editor.
    edit("编辑框_常用工具_标题")->clear();
    // Selecting the category node leaves the title empty; selecting the item then fills title,
    // path and canvas.
    tree("树型框_常规启动")->setCurrentItem(commonNode(0));
    EXPECT_EQ(edit("编辑框_常用工具_标题")->text(), QString());
    canvas("画板_图标显示")->clear();
    tree("树型框_常规启动")->setCurrentItem(commonNode(1));
    EXPECT_EQ(edit("编辑框_常用工具_标题")->text(), u("My_Tool"));
    EXPECT_EQ(edit("编辑框_常用工具_路径")->text(), green);
    EXPECT_EQ(canvasColour("画板_图标显示", {16, 16}), QColor(Qt::green));

    // The title alone: the picture stays.
    edit("编辑框_常用工具_标题")->setText(u("Tool B"));
    // A change of title alone keeps the icon name and the node's expansion.
    click("按钮_常用工具_修改");
    ASSERT_NE(commonNode(1), nullptr);
    EXPECT_EQ(commonNode(1)->text(0), u("Tool_B"));
    EXPECT_TRUE(commonNode(0)->isExpanded());
    EXPECT_EQ(GetItemIcon(CommonToolsCategory, u("Tool_B"), commonFile), firstIcon);

    // A new path: a new picture replaces the old one.
    tree("树型框_常规启动")->setCurrentItem(commonNode(1));
    // A new path gets a new picture name, and the old picture file is removed.
    edit("编辑框_常用工具_路径")->setText(u("/bin/true"));
    click("按钮_常用工具_修改");
    const QString secondIcon = GetItemIcon(CommonToolsCategory, u("Tool_B"), commonFile);
    EXPECT_NE(secondIcon, firstIcon);
    EXPECT_FALSE(QFileInfo::exists(ResolveIconPath(firstIcon)));
    EXPECT_EQ(GetItemPath(CommonToolsCategory, u("Tool_B"), commonFile), u("/bin/true"));

    // Deleting the category node changes nothing; deleting the item removes it.
    const QByteArray before = test::readBytes(commonFile);
    // With the category node selected, both deleting and changing leave the file's bytes as they
    // were.
    tree("树型框_常规启动")->setCurrentItem(commonNode(0));
    click("按钮_常用工具_删除");
    click("按钮_常用工具_修改");
    EXPECT_EQ(test::readBytes(commonFile), before);
    tree("树型框_常规启动")->setCurrentItem(commonNode(1));
    // Deleting the item removes its node and its picture file.
    click("按钮_常用工具_删除");
    EXPECT_EQ(ItemNames(CommonToolsCategory, commonFile), QStringList());
    EXPECT_EQ(commonNode(1), nullptr);
    EXPECT_FALSE(QFileInfo::exists(ResolveIconPath(secondIcon)));
}

TEST_F(Manager, AnItemIsNeverChangedOntoAnotherItemsTitle)
{
    // Both catalogues hold items a and b with their own picture files; renaming b to a must be
    // refused in each mode.
    const QString pictureA = test::writePicture(dir, u("a.tmp.ico"), 16, Qt::red);
    const QString pictureB = test::writePicture(dir, u("b.tmp.ico"), 16, Qt::blue);
    std::ignore = AddCategory(u("工具"), quickFile);
    std::ignore = AddItem(u("工具"), u("a"), pictureA, u("/bin/a"), quickFile);
    std::ignore = AddItem(u("工具"), u("b"), pictureB, u("/bin/b"), quickFile);
    std::ignore = AddCategory(CommonToolsCategory, commonFile);
    std::ignore = AddItem(CommonToolsCategory, u("a"), pictureA, u("/bin/a"), commonFile);
    std::ignore = AddItem(CommonToolsCategory, u("b"), pictureB, u("/bin/b"), commonFile);
    const QByteArray quickBefore = test::readBytes(quickFile);
    const QByteArray commonBefore = test::readBytes(commonFile);
    const QStringList picturesBefore = test::iconFiles(dir);

    open(0);
    selectCategory("工具");
    click("按钮9");
    selectItem("b");
    edit("编辑框2")->setText(u("a"));
    edit("编辑框3")->setText(u("/bin/new"));
    click("按钮7");
    EXPECT_EQ(listed(), QStringList({u("a"), u("b")}));

    open(1);
    // commonNode(2) is b, the second child.
    tree("树型框_常规启动")->setCurrentItem(commonNode(2));
    edit("编辑框_常用工具_标题")->setText(u("a"));
    edit("编辑框_常用工具_路径")->setText(u("/bin/new"));
    click("按钮_常用工具_修改");
    EXPECT_EQ(test::childTexts(commonNode(0)), QStringList({u("a"), u("b")}));

    // Nothing is written: both catalogues keep their bytes and the picture files are the same set.
    EXPECT_EQ(test::readBytes(quickFile), quickBefore);
    EXPECT_EQ(test::readBytes(commonFile), commonBefore);
    EXPECT_EQ(test::iconFiles(dir), picturesBefore) << "no picture lost, none left behind";
}

TEST_F(Manager, CommonToolsAreAddedAfterAnUnreadableCatalogueWasSetAside)
{
    // GBK text of a catalogue cut off inside an element, so it cannot be parsed.
    const QByteArray damaged = test::gbkText("<所有分类>\r\n\t<常用工具>\r\n\t\t<计");
    QDir().mkpath(QFileInfo(commonFile).absolutePath());
    test::writeBytes(commonFile, damaged);
    open(1);
    // Each add succeeds: the damaged file is set aside at UnreadableCopyPath with its bytes kept,
    // and a new catalogue receives both tools in order.
    for (const char *title : {"First", "Second"}) {
        edit("编辑框_常用工具_标题")->setText(u(title));
        edit("编辑框_常用工具_路径")->setText(u("/bin/true"));
        click("按钮_常用工具_添加");
    }
    EXPECT_EQ(test::childTexts(commonNode(0)), QStringList({u("First"), u("Second")}));
    EXPECT_EQ(ItemNames(CommonToolsCategory, commonFile), QStringList({u("First"), u("Second")}));
    EXPECT_EQ(test::readBytes(UnreadableCopyPath(commonFile)), damaged);
}

namespace {

// An .ico file with one 32-bit picture of one colour per size.
QByteArray icoFile(const std::vector<std::pair<int, QColor>> &pictures)
{
    // Builds the ICO container: a 6-byte header, one 16-byte directory entry per picture, then
    // each picture's data at the offset its entry records.
    QByteArray header, data;
    const auto u16 = [](QByteArray &b, int v) { b.append(char(v & 0xff)).append(char(v >> 8 & 0xff)); };
    const auto u32 = [&](QByteArray &b, quint32 v) { u16(b, int(v & 0xffff)), u16(b, int(v >> 16)); };
    // Reserved 0, type 1 for an icon, then the picture count.
    u16(header, 0), u16(header, 1), u16(header, int(pictures.size()));
    // The first picture starts after the header and all entries, e.g. 6 + 16*3 = 54 for three
    // pictures.
    quint32 offset = 6 + 16 * quint32(pictures.size());
    for (const auto &[size, colour] : pictures) {
        QByteArray dib;
        // A 40-byte info header with the height doubled, since an icon's height covers both colour
        // pixels and mask; then one plane, 32 bits and six zero fields.
        u32(dib, 40), u32(dib, quint32(size)), u32(dib, quint32(size * 2)), u16(dib, 1), u16(dib, 32);
        for (int i = 0; i < 6; ++i)
            u32(dib, 0);
        // size*size pixels, each stored B, G, R, A with full alpha.
        for (int i = 0; i < size * size; ++i)
            dib.append(char(colour.blue()))
                .append(char(colour.green()))
                .append(char(colour.red()))
                .append('\xff');
        // The mask has one bit per pixel and rows padded to four bytes: 48 pixels give (48+31)/32
        // = 2 words, 8 bytes a row, 384 bytes in all.
        dib.append(QByteArray(((size + 31) / 32) * 4 * size, '\0')); // the AND mask
        // Entry: width and height as single bytes, colour count 0 and a reserved 0, then planes,
        // bit count, data size and offset.
        header.append(char(size)).append(char(size)).append('\0').append('\0');
        u16(header, 1), u16(header, 32), u32(header, quint32(dib.size())), u32(header, offset);
        offset += quint32(dib.size());
        data += dib;
    }
    return header + data;
}

} // namespace

TEST(FileIcon, TheIconSizeNearestToThirtyTwoIsTaken)
{
    // 32 wins outright; in the second case 16 and 48 are both 16 away, 64 is 32 away, and 48 is
    // expected, which is both the larger and the later picture; in the third, 24 is 8 away against
    // 16.
    const struct {
        std::vector<std::pair<int, QColor>> pictures;
        QColor expected;
    } cases[] = {
        {{{16, Qt::red}, {32, Qt::green}, {48, Qt::blue}}, Qt::green},
        {{{16, Qt::red}, {64, Qt::green}, {48, Qt::blue}}, Qt::blue},
        {{{16, Qt::red}, {24, Qt::green}}, Qt::green},
    };
    for (const auto &c : cases) {
        const QImage best = BestIcoPicture(icoFile(c.pictures));
        ASSERT_FALSE(best.isNull());
        EXPECT_EQ(best.pixelColor(best.width() / 2, best.height() / 2), c.expected) << best.width();
    }
    // Bytes that are not an icon, and a missing file, give a null image.
    EXPECT_TRUE(BestIcoPicture("not an icon").isNull());
    test::ScratchRunDirectory dir;
    EXPECT_TRUE(FirstIconOnWhite(dir.file(u("missing.exe"))).isNull());
}
