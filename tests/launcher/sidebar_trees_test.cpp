/*
 * Drives the sidebar's quick-launch and common-tools trees in a real window and checks what
 * catalogue files and pictures on disk turn into. Each test writes catalogue XML and BMP pictures
 * into the scratch run directory, or adds entries with AddCategory and AddItem, and only then
 * calls start(). It then reads node texts, the number, picture and selected-picture roles, fonts
 * and expansion. Selection, double clicks and named buttons are driven the way a user would drive
 * them. Program runs are seen through marker files that shell scripts write, and the last test
 * checks when closing the launcher manager rebuilds both trees.
 */
#include "app/shellfixture.h"
#include "launcher/catalog.h"
#include "launcher/launchertool.h"
#include "launcher/launchtree.h"
#include "windowtest.h"

#include <QLineEdit>
#include <QTest>

using namespace orvo;
using namespace orvo::launcher;
using orvo::test::u;

namespace {

// Quick launch: a category whose first item has no picture, a category with
// pictures (one missing in between), an empty category.
const char *const QuickLaunch = R"(<?xml version="1.0" encoding="gb2312"?>
<所有分类>
	<娱乐>
		<无图>
			<路径>/bin/true</路径>
			<图标>ICON\gone.tmp.ico</图标>
		</无图>
	</娱乐>
	<办公>
		<记事本>
			<路径>/bin/true</路径>
			<图标>ICON\red.tmp.ico</图标>
		</记事本>
		<缺图>
			<路径>/bin/true</路径>
			<图标>ICON\missing.tmp.ico</图标>
		</缺图>
		<Word_2003>
			<路径>/bin/true</路径>
			<图标>ICON\blue.tmp.ico</图标>
		</Word_2003>
	</办公>
	<空分类/>
</所有分类>
)";

// One category with a 32-pixel item picture and one item whose picture element is empty; the first
// test expects that item to get picture index FormPictureCount.
const char *const CommonTools = R"(<?xml version="1.0" encoding="gb2312"?>
<所有分类>
	<常用工具>
		<终端>
			<路径>/bin/true</路径>
			<图标>ICON\green.tmp.ico</图标>
		</终端>
		<计算器>
			<路径>/bin/true</路径>
			<图标/>
		</计算器>
	</常用工具>
</所有分类>
)";

// Adds tree accessors and user-like input to ShellTest; the tests that use catalogue files call
// writeFixtures before start(), because start-up is what fills the trees.
class SidebarTrees : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The lambda is handed the SidebarWindow and installs the launcher tool on it, which the
        // tests need so that the launcher buttons and the manager are present.
        installTools = [](SidebarWindow &s) { installLauncherTool(s); };
    }
    void writeFixtures()
    {
        // The quick-launch catalogue sits at the top of the run directory and the common-tools one
        // under DATA. writeCatalog stores both as GBK with CR LF line ends.
        test::writeCatalog(dir.file(u("MainUsedFiles.xml")), QuickLaunch);
        test::writeCatalog(dir.file(u("DATA/Start_Up_Main.XML")), CommonTools);
        // Only red, blue and green are written, so gone.tmp.ico and missing.tmp.ico stay without a
        // file and their items have no readable picture; green is 32 pixels to match the common
        // tree's 32x32 icon size.
        test::writePicture(dir, u("red.tmp.ico"), 16, Qt::red);
        test::writePicture(dir, u("blue.tmp.ico"), 16, Qt::blue);
        test::writePicture(dir, u("green.tmp.ico"), 32, Qt::green);
    }
    // Same as start(); tests that click buttons keep the returned window.
    SidebarWindow &startWithTool() { return start(); }
    QTreeWidget *quick() const { return sidebar->quickLaunchTree(); }
    QTreeWidget *common() const { return sidebar->commonToolsTree(); }
    // Finds the first top-level node whose text is category and, when item is given, its first
    // child with that text. If nothing matches, it records a non-fatal gtest failure and returns
    // nullptr, so callers that dereference it ASSERT_NE first.
    QTreeWidgetItem *quickNode(const char *category, const char *item = nullptr) const
    {
        for (int i = 0; i < quick()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *c = quick()->topLevelItem(i);
            if (c->text(0) != u(category))
                continue;
            if (!item)
                return c;
            for (int j = 0; j < c->childCount(); ++j)
                if (c->child(j)->text(0) == u(item))
                    return c->child(j);
        }
        // ADD_FAILURE lets the test go on, naming the path that was looked for.
        ADD_FAILURE() << "no node " << category << "/" << (item ? item : "");
        return nullptr;
    }
    // A real double click: press and release, then the second press.
    static void doubleClick(QTreeWidgetItem *node)
    {
        QTreeWidget *tree = node->treeWidget();
        // visualItemRect is in viewport coordinates, which is why the mouse events go to
        // viewport() and not to the tree itself.
        const QPoint at = tree->visualItemRect(node).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    void select(QTreeWidgetItem *node)
    {
        // Clearing first and then making the node current gives the tree a fresh selection of that
        // node, the change that the category toggling reacts to.
        node->treeWidget()->clearSelection();
        node->treeWidget()->setCurrentItem(node);
    }
};

// One expected row for a quick-launch node; picture and selectedPicture are indexes into the
// tree's picture list.
struct NodeLook {
    const char *category;
    const char *item; // nullptr: the category node
    // 1-based position among siblings: the categories are 1 to 3, and the items of 办公 are 1 to 3.
    int number;
    int picture;
    int selectedPicture;
};

} // namespace

TEST_F(SidebarTrees, StartUpFillsBothTreesWithNumbersPicturesAndBoldCategories)
{
    writeFixtures();
    start();
    // Top-level order follows the catalogue, and the empty category still gets a node.
    EXPECT_EQ(test::topLevelTexts(quick()), QStringList({u("娱乐"), u("办公"), u("空分类")}));
    EXPECT_EQ(test::childTexts(quickNode("办公")), QStringList({u("记事本"), u("缺图"), u("Word_2003")}));
    // The list holds the form's 44 pictures, then red (44) and blue (45). An
    // item without a readable picture takes the one last in the list.
    const NodeLook looks[] = {
        {"娱乐", nullptr, 1, 0, 43},   {"娱乐", "无图", 1, 43, 43}, {"办公", nullptr, 2, 0, 43},
        {"办公", "记事本", 1, 44, 44}, {"办公", "缺图", 2, 44, 44}, {"办公", "Word_2003", 3, 45, 45},
        {"空分类", nullptr, 3, 0, 43},
    };
    // Worked through: 无图 has no file, so it takes 43, the last form picture. 记事本 appends red as
    // 44, 缺图 then takes 44 as the last entry, and Word_2003 appends blue as 45. Categories use 0,
    // and 43 while selected.
    for (const NodeLook &look : looks) {
        const QTreeWidgetItem *node = quickNode(look.category, look.item);
        ASSERT_NE(node, nullptr);
        // The loop shares its EXPECTs, so each failure is labelled with the node's text.
        SCOPED_TRACE(node->text(0).toStdString());
        EXPECT_EQ(node->data(0, NodeNumberRole).toInt(), look.number);
        EXPECT_EQ(node->data(0, NodePictureRole).toInt(), look.picture);
        EXPECT_EQ(node->data(0, NodeSelectedPictureRole).toInt(), look.selectedPicture);
        // Bold exactly for the category nodes, the rows with item == nullptr.
        EXPECT_EQ(node->font(0).bold(), look.item == nullptr);
    }
    // The list grows only by red and blue; the two missing files add nothing.
    EXPECT_EQ(treePictures(quick()).size(), FormPictureCount + 2);
    // 缺图 reuses index 44, so it shows red; (8,8) lies inside the one-pixel white frame of the
    // 16-pixel picture.
    EXPECT_EQ(test::nodeColour(quickNode("办公", "缺图"), {8, 8}), QColor(Qt::red));
    EXPECT_EQ(test::nodeColour(quickNode("办公", "Word_2003"), {8, 8}), QColor(Qt::blue));
    // Category nodes show another picture while selected.
    const QTreeWidgetItem *office = quickNode("办公");
    // Both samples come from the same node and point and differ only in QIcon mode, so any
    // difference comes from the Selected pixmap.
    EXPECT_NE(test::nodeColour(office, {8, 12}), test::nodeColour(office, {8, 12}, QIcon::Selected));

    // Start-up expands the categories that have items; an empty one has nothing to show.
    EXPECT_TRUE(quickNode("办公")->isExpanded());
    // 娱乐 is expanded even though its only item has no picture of its own.
    EXPECT_TRUE(quickNode("娱乐")->isExpanded());
    // 空分类 gets no children; its expansion is not checked.
    EXPECT_EQ(quickNode("空分类")->childCount(), 0);

    // Common tools: node 0 is the category, open, with its closed picture also when selected.
    ASSERT_EQ(common()->topLevelItemCount(), 1);
    QTreeWidgetItem *tools = common()->topLevelItem(0);
    EXPECT_EQ(tools->text(0), u("常用工具"));
    EXPECT_TRUE(tools->isExpanded());
    EXPECT_TRUE(tools->font(0).bold());
    // In this tree the category keeps picture 0 when selected, unlike the 43 it uses in the
    // quick-launch tree.
    EXPECT_EQ(tools->data(0, NodeSelectedPictureRole).toInt(), 0);
    EXPECT_EQ(test::childTexts(tools), QStringList({u("终端"), u("计算器")}));
    // At 32x32, nodeColour samples (16,16), the centre of the 32-pixel green picture.
    EXPECT_EQ(common()->iconSize(), QSize(32, 32));
    EXPECT_EQ(test::nodeColour(tools->child(0), {16, 16}), QColor(Qt::green));
    // 计算器's empty picture element gives it the last entry: the 44 form pictures are 0 to 43, green
    // is appended as FormPictureCount, and so it takes that index.
    EXPECT_EQ(tools->child(1)->data(0, NodePictureRole).toInt(), FormPictureCount);
}

TEST_F(SidebarTrees, TopLeftColourOfAnItemPictureIsTransparent)
{
    test::writeCatalog(dir.file(u("MainUsedFiles.xml")), R"(<?xml version="1.0" encoding="gb2312"?>
<所有分类>
	<工具>
		<框>
			<路径>/bin/true</路径>
			<图标>ICON\frame.tmp.ico</图标>
		</框>
	</工具>
</所有分类>
)");
    test::writePicture(dir, u("frame.tmp.ico"), 16, Qt::red); // white frame, red inside
    start();
    const QTreeWidgetItem *node = quickNode("工具", "框");
    ASSERT_NE(node, nullptr);
    // writePicture draws a white one-pixel frame, and the tree makes the top-left colour
    // transparent. So (0,0) and (15,8), both on the frame, must have alpha 0, while the centre
    // keeps red.
    EXPECT_EQ(test::nodeColour(node, {0, 0}).alpha(), 0);
    EXPECT_EQ(test::nodeColour(node, {15, 8}).alpha(), 0);
    EXPECT_EQ(test::nodeColour(node, {8, 8}), QColor(Qt::red));
}

TEST_F(SidebarTrees, EmptyOrMissingCataloguesGiveEmptyTreesAndButtonsDoNothing)
{
    // No catalogue is written, so both trees start with no catalogue file at all.
    SidebarWindow &s = startWithTool();
    EXPECT_EQ(quick()->topLevelItemCount(), 0);
    EXPECT_EQ(common()->topLevelItemCount(), 0);
    // click finds each button by object name; with empty trees, expand all, collapse all and run
    // must leave the trees empty and raise nothing.
    for (const char *button : {"按钮_全部展开", "按钮_全部收拢", "按钮_运行程序"})
        test::click(&s, button);
    EXPECT_EQ(quick()->topLevelItemCount(), 0);
}

TEST_F(SidebarTrees, SelectingACategoryTogglesItAndTheButtonsExpandOrCollapseAll)
{
    writeFixtures();
    SidebarWindow &s = startWithTool();
    QTreeWidgetItem *office = quickNode("办公");
    QTreeWidgetItem *games = quickNode("娱乐");
    ASSERT_TRUE(office->isExpanded());
    // select() changes the selection, and selecting a category flips its expansion.
    select(office);
    EXPECT_FALSE(office->isExpanded()) << "selecting an open category closes it";
    select(quickNode("办公", "记事本"));
    EXPECT_FALSE(office->isExpanded()) << "selecting an item changes no category";
    select(office);
    EXPECT_TRUE(office->isExpanded()) << "selecting a closed category opens it";
    // Clicking the node that is already selected changes no selection, so nothing toggles.
    quick()->setCurrentItem(office);
    EXPECT_TRUE(office->isExpanded());

    test::click(&s, "按钮_全部收拢");
    EXPECT_FALSE(office->isExpanded());
    EXPECT_FALSE(games->isExpanded());
    // A double click toggles a category once, by the selection its first click makes.
    test::click(&s, "热点按钮_1");
    // The first click selects the closed games node and opens it; the double click changes no
    // selection, so it is not toggled a second time.
    doubleClick(games);
    EXPECT_TRUE(games->isExpanded());
    test::click(&s, "按钮_全部展开");
    EXPECT_TRUE(office->isExpanded());
    EXPECT_TRUE(games->isExpanded());
}

TEST_F(SidebarTrees, RunningTheSelectedItemStartsItsProgram)
{
    const QString quickMarker = dir.file(u("quick ran.txt"));
    const QString commonMarker = dir.file(u("common ran.txt"));
    // The blank in the directory name checks that a path naming an existing file is run whole.
    test::writeMarkerScript(dir.file(u("bin dir/quick tool.sh")), quickMarker);
    test::writeMarkerScript(dir.file(u("common.sh")), commonMarker);
    // Set-up steps: the assertions check their effect, not each outcome.
    std::ignore = AddCategory(u("脚本"), QuickLaunchCatalogFile());
    // A path that names an existing file is started whole, blanks and all.
    std::ignore = AddItem(u("脚本"), u("标记"), QString(), dir.file(u("bin dir/quick tool.sh")),
                          QuickLaunchCatalogFile());
    std::ignore = AddCategory(CommonToolsCategory, CommonToolsCatalogFile());
    // Otherwise the text is a command line.
    std::ignore = AddItem(CommonToolsCategory, u("标记"), QString(),
                          dir.file(u("common.sh")) + u(" one \"two words\""), CommonToolsCatalogFile());
    SidebarWindow &s = startWithTool();

    select(quickNode("脚本", "标记"));
    test::click(&s, "按钮_运行程序");
    EXPECT_EQ(test::waitForFile(quickMarker), "ran \n");
    // Removing the marker makes the next wait see the run that the double click starts, not the
    // file from the button run.
    QFile::remove(quickMarker);
    test::click(&s, "热点按钮_1"); // the quick-launch panel
    doubleClick(quickNode("脚本", "标记"));
    EXPECT_EQ(test::waitForFile(quickMarker), "ran \n");

    test::click(&s, "热点按钮_4"); // the common-tools panel
    // topLevelItem(0) is the CommonToolsCategory node and child 0 its only item.
    doubleClick(common()->topLevelItem(0)->child(0));
    EXPECT_EQ(test::waitForFile(commonMarker), "ran one two words\n");
}

TEST_F(SidebarTrees, CategoryNodesRunNothing)
{
    std::ignore = AddCategory(u("脚本"), QuickLaunchCatalogFile());
    std::ignore = AddItem(u("脚本"), u("标记"), QString(), u("/bin/true"), QuickLaunchCatalogFile());
    std::ignore = AddCategory(CommonToolsCategory, CommonToolsCatalogFile());
    std::ignore =
        AddItem(CommonToolsCategory, u("标记"), QString(), u("/bin/true"), CommonToolsCatalogFile());
    startWithTool();
    select(quickNode("脚本"));
    // A category node has no program, so running it returns a failed Result; the item with
    // /bin/true succeeds.
    EXPECT_FALSE(RunSelectedQuickLaunchItem(quick(), QuickLaunchCatalogFile()).ok());
    select(quickNode("脚本", "标记"));
    EXPECT_TRUE(RunSelectedQuickLaunchItem(quick(), QuickLaunchCatalogFile()).ok());
    select(common()->topLevelItem(0));
    EXPECT_FALSE(RunSelectedCommonTool(common(), CommonToolsCatalogFile()).ok());
    select(common()->topLevelItem(0)->child(0));
    EXPECT_TRUE(RunSelectedCommonTool(common(), CommonToolsCatalogFile()).ok());
}

TEST_F(SidebarTrees, ClosingTheManagerRefreshesTheTreesUnlessItWasOpenedFromTheTray)
{
    writeFixtures();
    SidebarWindow &s = startWithTool();
    // Baseline for the picture-list growth checked after the refresh.
    const qsizetype picturesAtStart = treePictures(quick()).size();

    // From the sidebar: the sidebar hides, and comes back with refreshed trees.
    test::click(&s, "按钮_项目设置");
    QWidget *manager = s.router().window(Tool::LauncherManager);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(s.isHidden());
    // 编辑框1 and 按钮2 add the category 新分类, which the rebuilt tree must then show last.
    test::findControl<QLineEdit>(manager, "编辑框1")->setText(u("新分类"));
    test::click(manager, "按钮2");
    // Collapsing 办公 here lets the later check prove that the rebuild expands it again.
    quickNode("办公")->setExpanded(false);
    manager->close();
    // settle runs the deferred deletion of the closed manager, so the close has been handled
    // before the checks.
    test::settle();
    EXPECT_FALSE(s.isHidden());
    EXPECT_EQ(test::topLevelTexts(quick()), QStringList({u("娱乐"), u("办公"), u("空分类"), u("新分类")}));
    EXPECT_TRUE(quickNode("办公")->isExpanded()) << "every category is expanded again";
    EXPECT_TRUE(common()->topLevelItem(0)->isExpanded());
    EXPECT_EQ(common()->topLevelItem(0)->data(0, NodeSelectedPictureRole).toInt(), 0);
    // The picture list grew by the two readable pictures again.
    EXPECT_EQ(treePictures(quick()).size(), picturesAtStart + 2);
    // Worked through: if the list held 46 at start, it now holds 48, and Word_2003, the second
    // picture appended, is at 47.
    EXPECT_EQ(quickNode("办公", "Word_2003")->data(0, NodePictureRole).toInt(), picturesAtStart + 1);

    // From the tray: the sidebar stays hidden and its trees as they were.
    s.chooseMenuEntry(u("常用工具设定"));
    manager = s.router().window(Tool::LauncherManager);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(s.isHidden());
    test::findControl<QLineEdit>(manager, "编辑框_常用工具_标题")->setText(u("新工具"));
    test::findControl<QLineEdit>(manager, "编辑框_常用工具_路径")->setText(u("/bin/true"));
    test::click(manager, "按钮_常用工具_添加");
    manager->close();
    test::settle();
    EXPECT_TRUE(s.isHidden());
    // After the close, the tray flag for the manager is no longer set.
    EXPECT_FALSE(s.router().openedFromTray(Tool::LauncherManager));
    // The tool was added to the catalogue, but the tree keeps its old two items.
    EXPECT_EQ(test::childTexts(common()->topLevelItem(0)), QStringList({u("终端"), u("计算器")}));

    // The next close of a manager opened from the sidebar shows the change.
    s.showFromTray();
    // Opened from the sidebar this time and closed with no edits, so the rebuild is what brings in
    // 新工具 from the earlier tray session.
    test::click(&s, "按钮_常用工具设置");
    s.router().window(Tool::LauncherManager)->close();
    test::settle();
    EXPECT_EQ(test::childTexts(common()->topLevelItem(0)),
              QStringList({u("终端"), u("计算器"), u("新工具")}));
}
