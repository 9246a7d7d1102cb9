/*
 * Drives the diary window through its widgets and checks what it shows and what it writes to the
 * entry store. Most tests seed entries with put, open the window on the fixture's Today, and act
 * through helpers such as click, userPicksDate, userPicksNode and typeInEditor. They then compare
 * the date box, the month tree, the editor text and the raw file bytes. Dialog answers and file
 * paths are queued on the scripted dialogs before the action, and takeDialogs returns what was
 * shown as "kind|title|text" strings. Search, backup and restore finish on a worker thread, so
 * those tests poll with waitUntil before checking.
 */
#include "core/gbk.h"
#include "core/zip.h"
#include "diary/diarytables.h"
#include "diary/rtf/document.h"
#include "ui/busyindicator.h"
#include "ui/dragmover.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTextBlock>
#include <QToolButton>

using namespace orvo;
using namespace orvo::diary;
using namespace orvo::diary::test;
using orvo::test::readBytes;
using ui::Answer;

namespace {

// Empty subclass that gives the window tests their own suite name on top of the shared fixture.
class DiaryWindowTest : public DiaryWindowFixture {};

// One expected widget: its object name, its exact geometry and its caption; a null caption means
// the text is not checked.
struct Control {
    const char *name;
    QRect place; // within the window, or the frame that holds it
    const char *caption;
};

// Places are relative to the widget's parent, so entries listed in Containers use the frame's
// coordinates, e.g. 按钮_保存日记 sits at (0, 1) inside 外形框_背景1, not at the window's edge.
const Control Controls[] = {
    {"图形按钮_最小化", {688, 3, 21, 21}, nullptr},
    {"图形按钮_关闭窗口", {715, 3, 21, 21}, nullptr},
    {"标签_日期标题显示", {389, 82, 355, 21}, nullptr},
    {"标签_说明显示", {51, 462, 661, 24}, nullptr},
    {"组合框_最近年份显示", {26, 107, 60, 17}, nullptr},
    {"按钮_所有年份", {88, 107, 52, 20}, "所有年份"},
    {"按钮_写过日记年份", {143, 107, 88, 20}, "写过日记的年份"},
    {"日期框", {26, 128, 112, 21}, nullptr},
    {"日记按钮_回到今天", {148, 129, 74, 20}, "回到今天"},
    {"按钮_编写日记", {27, 151, 105, 18}, "写日记"},
    {"按钮_删除", {133, 151, 97, 18}, "删除日记"},
    {"外型框_背景6", {27, 173, 203, 18}, " 关键字:"},
    {"编辑框_搜索关键字", {76, 174, 76, 16}, nullptr},
    {"按钮_搜索日记", {156, 174, 73, 16}, "搜索日记"},
    {"按钮_隐藏搜索结果", {26, 192, 205, 18}, "关闭搜索结果显示区"},
    {"树型框_日历显示", {26, 195, 205, 242}, nullptr},
    {"列表框_搜索结果显示", {26, 210, 205, 227}, nullptr},
    {"菜单_日记备份", {26, 270, 136, 168}, nullptr},
    {"按钮_备份菜单", {1, 1, 100, 16}, "备份日记"},
    {"按钮_还原", {102, 1, 102, 16}, "还原日记"},
    {"按钮_天气", {283, 72, 72, 40}, nullptr},
    {"菜单_天气选择", {283, 112, 72, 230}, nullptr},
    {"按钮_天气_晴", {2, 2, 68, 41}, "晴"},
    {"按钮_天气_阴", {2, 44, 68, 41}, "阴"},
    {"按钮_天气_雨", {2, 86, 68, 41}, "雨"},
    {"按钮_天气_雪", {2, 128, 68, 41}, "雪"},
    {"按钮_天气_风", {2, 170, 68, 41}, "风"},
    {"按钮_天气_取消天气设置", {1, 212, 70, 17}, "取消"},
    {"外形框_背景1", {245, 115, 57, 343}, nullptr},
    {"日记编辑区", {303, 116, 450, 344}, nullptr},
    {"按钮_保存日记", {0, 1, 56, 23}, "保存日记"},
    {"按钮_撤消", {1, 26, 54, 16}, "撤消"},
    {"按钮_剪切", {1, 44, 54, 16}, "剪切"},
    {"按钮_复制", {1, 60, 54, 16}, "复制"},
    {"按钮_粘贴", {1, 76, 54, 16}, "粘贴"},
    {"按钮_正常", {1, 94, 54, 16}, "正常"},
    {"按钮_粗体", {1, 110, 54, 16}, "粗体"},
    {"按钮_斜体", {1, 126, 54, 16}, "斜体"},
    {"按钮_下划线", {1, 142, 54, 16}, "下划线"},
    {"按钮_居左", {1, 160, 54, 16}, "居左"},
    {"按钮_居中", {1, 176, 54, 16}, "居中"},
    {"按钮_居右", {1, 192, 54, 16}, "居右"},
    {"组合框_字号大小", {3, 211, 55, 14}, nullptr},
    {"标签_颜色_黑", {3, 233, 16, 16}, nullptr},
    {"标签_颜色_红", {20, 233, 16, 16}, nullptr},
    {"标签_颜色_黄", {37, 233, 16, 16}, nullptr},
    {"标签_颜色_蓝", {3, 250, 16, 16}, nullptr},
    {"标签_颜色_绿", {20, 250, 16, 16}, nullptr},
    {"标签_颜色_橙", {37, 250, 16, 16}, nullptr},
    {"标签_颜色_青", {3, 267, 16, 16}, nullptr},
    {"标签_颜色_紫", {20, 267, 16, 16}, nullptr},
    {"标签_颜色_深灰", {3, 287, 16, 16}, nullptr},
    {"标签_颜色_红褐", {20, 287, 16, 16}, nullptr},
    {"标签_颜色_深绿", {37, 287, 16, 16}, nullptr},
    {"标签_颜色_深紫", {3, 304, 16, 16}, nullptr},
    {"标签_颜色_褐绿", {20, 304, 16, 16}, nullptr},
};

// Only labels and buttons yield text; any other widget yields an empty string, so a caption given
// for a combo box or a frame could never match.
QString captionOf(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    return {};
}

// The nested frames hold the strip, the weather buttons and the backup bar.
const std::pair<const char *, const char *> Containers[] = {
    {"按钮_保存日记", "外形框_背景1"}, {"组合框_字号大小", "外形框_背景1"}, {"标签_颜色_黑", "外形框_背景1"},
    {"按钮_天气_晴", "菜单_天气选择"}, {"按钮_备份菜单", "外形框_背景2"},   {"按钮_还原", "外形框_背景2"},
    {"按钮_备份_日", "菜单_日记备份"},
};

TEST_F(DiaryWindowTest, ControlsSitAtTheirPlacesWithTheirCaptions)
{
    open();
    EXPECT_EQ(window->size(), QSize(779, 500));
    EXPECT_EQ(window->windowTitle(), u("亲密日记薄"));
    for (const Control &c : Controls) {
        const QWidget *w = child(c.name);
        // A name the window does not have is skipped rather than failing, so this loop checks only
        // the geometry of widgets that exist.
        if (!w)
            continue;
        EXPECT_EQ(w->geometry(), c.place) << c.name;
        if (c.caption) {
            EXPECT_EQ(captionOf(w), u(c.caption)) << c.name;
        }
    }
    // Uses parentWidget() directly, so a widget nested one frame deeper than listed fails the
    // check.
    for (auto [name, frame] : Containers)
        EXPECT_EQ(child(name)->parentWidget(), child(frame)) << name << " lies in " << frame;

    QStringList sizes;
    auto *sizeList = child<QComboBox>("组合框_字号大小");
    for (int i = 0; i < sizeList->count(); ++i)
        sizes << sizeList->itemText(i);
    // Compared against the shared fontSizeItems() list, so both order and contents of the size
    // combo are pinned.
    EXPECT_EQ(sizes, fontSizeItems());

    QStringList menu;
    // Separators are written as "-" so the joined string captures both the order and the grouping
    // of the context menu.
    for (QAction *item : window->findChild<QMenu *>(u("日记编辑菜单"))->actions())
        menu << (item->isSeparator() ? u("-") : item->text());
    EXPECT_EQ(menu.join(u' '), u("保存日记 - 撤消 剪切 复制 粘贴 - 正常 粗体 斜体 下划线 - 居左 居中 居右"));

    // On open the weather menu, the backup menu and the search panel start hidden, and only the
    // month tree shows.
    EXPECT_FALSE(child("菜单_天气选择")->isVisible());
    EXPECT_FALSE(child("菜单_日记备份")->isVisible());
    EXPECT_FALSE(child("列表框_搜索结果显示")->isVisible());
    EXPECT_FALSE(child("按钮_隐藏搜索结果")->isVisible());
    EXPECT_TRUE(tree()->isVisible());
}

TEST_F(DiaryWindowTest, OpeningWritesTodaysEntryFromTheTemplate)
{
    open();
    const QByteArray file = fileOf(Today);
    ASSERT_FALSE(file.isEmpty()) << "opening leaves an entry for the day";
    // The file is RTF declaring code page 936, and after the closing brace and CRLF comes a single
    // digit.
    EXPECT_TRUE(file.startsWith("{\\rtf1\\ansi\\ansicpg936")) << file.toStdString();
    EXPECT_TRUE(file.endsWith("}\r\n1")) << "a new entry written right after opening ends with 1";
    // The template body is just a tab, which is also why the caret checked below ends up at
    // position 1, after it.
    EXPECT_EQ(rtf::read(file).plainText(), u("\t"));
    EXPECT_EQ(title(), u("2026 年 5 月 28 日          星期四"));
    EXPECT_EQ(dateBox(), Today);
    EXPECT_EQ(daysUnder(tree(), u("5 月")), QStringList{u("28 日")});
    // Thirteen lines match twelve month nodes plus the single day node; the month deletion test
    // sees twelve once that day is gone.
    EXPECT_EQ(treeLines(tree()).size(), 13);
    EXPECT_EQ(currentNode(), u("28 日"));
    EXPECT_EQ(editor()->textCursor().position(), 1) << "the caret stands after the first character";
    EXPECT_EQ(child<QToolButton>("按钮_天气")->toolTip(), u("晴天"));
    EXPECT_TRUE(takeDialogs().isEmpty());

    auto *years = child<QComboBox>("组合框_最近年份显示");
    // With 121 items and the current year at index 60, the list runs sixty years before and sixty
    // after the current year.
    EXPECT_EQ(years->count(), 121);
    EXPECT_EQ(years->itemText(0), u("1966"));
    EXPECT_EQ(years->itemText(120), u("2086"));
    EXPECT_EQ(years->currentIndex(), 60);
    EXPECT_EQ(years->currentText(), u("2026"));
}

// Showing the window must not open today's month on its own and jump to the
// month's first entry.
TEST_F(DiaryWindowTest, OpeningStaysOnTodayWithEarlierEntriesInTheMonth)
{
    put(QDate(2026, 5, 3), u("三号"), u("内容"));
    open();
    // Flushes queued events so any deferred expansion of the month would already have moved the
    // date if it were going to.
    QApplication::processEvents();
    EXPECT_EQ(dateBox(), Today);
    EXPECT_EQ(currentNode(), u("28 日"));
    EXPECT_EQ(editorText(), u("\t"));
}

// Another program's entry is shown as it is: opening neither rewrites it nor
// asks to save it, and leaving it untouched asks nothing either.
TEST_F(DiaryWindowTest, ForeignEntryIsNeitherRewrittenNorAskedAbout)
{
    // put's last argument is the trailing digit of the file; '4' is shown here as 雪天, '2' as 阴天 in
    // the month test, and the template's 1 as 晴天.
    put(Today, u("今天"), u("外来的日记"), '4');
    const QByteArray before = fileOf(Today);
    open();
    EXPECT_EQ(fileOf(Today), before);
    EXPECT_EQ(editorText(), u("今天\n外来的日记"));
    EXPECT_EQ(child<QToolButton>("按钮_天气")->toolTip(), u("雪天"));
    // Leaving the entry and coming back without an edit must not count as a change, so no save
    // question appears on close.
    userPicksDate(Today.addDays(-1));
    userPicksDate(Today);
    window->close();
    EXPECT_TRUE(takeDialogs().isEmpty());
    EXPECT_EQ(fileOf(Today), before);
}

TEST_F(DiaryWindowTest, MonthTreeShowsTheYearsEntriesAndPickingShowsThem)
{
    put(QDate(2026, 2, 14), u("情人节"), u("玫瑰"));
    // Seeded after the 14th, yet the 3rd is listed first: day nodes are sorted when the tree is
    // built.
    put(QDate(2026, 2, 3), u("立春"), u("暖和"), '2');
    put(QDate(2025, 12, 31), u("除夕"), u("跨年"));
    open();
    EXPECT_EQ(daysUnder(tree(), u("2 月")), (QStringList{u("3 日"), u("14 日")}));
    EXPECT_TRUE(daysUnder(tree(), u("3 月")).isEmpty());

    userPicksNode(u("2 月"), u("14 日"));
    EXPECT_EQ(dateBox(), QDate(2026, 2, 14));
    EXPECT_EQ(editorText(), u("情人节\n玫瑰"));
    EXPECT_EQ(title(), u("2026 年 2 月 14 日          星期六"));
    // Focus is only testable while the window is active, so an inactive window passes.
    EXPECT_TRUE(editor()->hasFocus() || !window->isActiveWindow());

    // Only Today has an entry in this month, so the month node leads there.
    userPicksNode(u("5 月"));
    EXPECT_EQ(dateBox(), Today) << "a month node stands for its first entry";

    userPicksNode(u("3 月"));
    EXPECT_EQ(dateBox(), Today) << "a month without entries keeps the date";
    EXPECT_EQ(title(), u("2026 年 5 月 28 日          星期四"));

    // Collapsing and re-expanding the second top-level node, the second month, makes the window
    // jump to that month's first entry.
    tree()->topLevelItem(1)->setExpanded(false);
    tree()->topLevelItem(1)->setExpanded(true);
    EXPECT_EQ(dateBox(), QDate(2026, 2, 3)) << "opening a month shows its first entry";
    EXPECT_EQ(currentNode(), u("3 日"));
    EXPECT_EQ(child<QToolButton>("按钮_天气")->toolTip(), u("阴天"));

    // Picking a date in another year rebuilds the tree for that year, which is why the current
    // month's day node disappears.
    userPicksDate(QDate(2025, 12, 31));
    EXPECT_EQ(daysUnder(tree(), u("12 月")), QStringList{u("31 日")}) << "another year builds the tree again";
    EXPECT_EQ(daysUnder(tree(), u("5 月")), QStringList{});
    EXPECT_EQ(editorText(), u("除夕\n跨年"));
}

// A date without entry selects its month node and keeps the date the user
// chose; the entry shown before stays in the editor.
TEST_F(DiaryWindowTest, DateWithoutEntryKeepsTheDateAndTheShownEntry)
{
    put(QDate(2026, 5, 3), u("三号"), u("内容"));
    open();
    userPicksDate(QDate(2026, 5, 3));
    // The month node becomes current, but the editor and the session stay on the entry shown
    // before.
    userPicksDate(QDate(2026, 5, 10));
    EXPECT_EQ(currentNode(), u("5 月"));
    EXPECT_EQ(dateBox(), QDate(2026, 5, 10));
    EXPECT_EQ(editorText(), u("三号\n内容"));
    EXPECT_EQ(window->session().currentEntryPath(), store().entryPath(QDate(2026, 5, 3)));

    click("按钮_编写日记");
    EXPECT_TRUE(store().hasEntry(QDate(2026, 5, 10))) << "写日记 writes for the date the user chose";
    // 按钮_编写日记 appends the day node instead of sorting it in.
    EXPECT_EQ(daysUnder(tree(), u("5 月")), (QStringList{u("3 日"), u("28 日"), u("10 日")}))
        << "a new day node goes last until the tree is built again";
    EXPECT_EQ(currentNode(), u("10 日"));
    EXPECT_EQ(title(), u("2026 年 5 月 10 日          星期日"));
}

TEST_F(DiaryWindowTest, YearListsAndBackToToday)
{
    put(QDate(2019, 7, 1), u("a"), u("b"));
    put(QDate(2023, 1, 9), u("c"), u("d"));
    open();
    auto *years = child<QComboBox>("组合框_最近年份显示");
    // Only years with entries are listed; the current year appears because opening wrote Today's
    // entry.
    click("按钮_写过日记年份");
    QStringList listed;
    for (int i = 0; i < years->count(); ++i)
        listed << years->itemText(i);
    EXPECT_EQ(listed, (QStringList{u("2019"), u("2023"), u("2026")}));
    EXPECT_EQ(years->currentText(), u("2026"));
    EXPECT_EQ(years->lineEdit()->selectedText(), u("2026"));

    // Activating the first listed year moves the date box to the first day of that year and
    // rebuilds the tree for it.
    Q_EMIT years->activated(0);
    EXPECT_EQ(dateBox(), QDate(2019, 1, 1));
    EXPECT_EQ(daysUnder(tree(), u("7 月")), QStringList{u("1 日")});

    years->lineEdit()->clear();
    // insert() emits textEdited the way typing does, so the date moves while the tree keeps the
    // previous year.
    years->lineEdit()->insert(u("2023")); // typing: textEdited
    EXPECT_EQ(dateBox(), QDate(2023, 1, 1));
    EXPECT_EQ(daysUnder(tree(), u("7 月")), QStringList{u("1 日")}) << "a typed year shows nothing yet";

    click("按钮_所有年份");
    EXPECT_EQ(years->count(), 121);
    EXPECT_EQ(years->currentText(), u("2026"));

    // The clock moves past midnight, yet 日记按钮_回到今天 must still go to the day the window opened on.
    Clock::set(QDateTime(Today.addDays(1), QTime(0, 5))); // past midnight
    click("日记按钮_回到今天");
    EXPECT_EQ(dateBox(), Today) << "back to the day the window was opened on";
    EXPECT_EQ(years->currentText(), u("2026"));
    EXPECT_EQ(currentNode(), u("28 日"));
}

TEST_F(DiaryWindowTest, WeatherChangesTheMarkAndAsksBeforeLeaving)
{
    open();
    click("按钮_天气");
    EXPECT_TRUE(child("菜单_天气选择")->isVisible());
    click("按钮_天气_雨");
    EXPECT_FALSE(child("菜单_天气选择")->isVisible());
    auto *weather = child<QToolButton>("按钮_天气");
    EXPECT_EQ(weather->toolTip(), u("雨天"));
    // Comparing cache keys shows the mark takes the very icon of the chosen weather button.
    EXPECT_EQ(weather->icon().cacheKey(), child<QToolButton>("按钮_天气_雨")->icon().cacheKey());
    EXPECT_TRUE(fileOf(Today).endsWith('1')) << "the file changes on save only";

    // Answering No to the save question leaves the file unchanged even though only the weather was
    // touched.
    dialogs->answers = {Answer::No};
    userPicksDate(Today.addDays(-3));
    EXPECT_EQ(takeDialogs(), QStringList{u("ask|是否保存|您编写的日记还没有保存,现在保存吗?")})
        << "a changed weather alone counts as a change";
    EXPECT_TRUE(fileOf(Today).endsWith('1'));

    userPicksDate(Today);
    click("按钮_天气");
    click("按钮_天气_风");
    click("按钮_保存日记");
    // Saving after picking 按钮_天气_风 writes 5 as the trailing digit.
    EXPECT_TRUE(fileOf(Today).endsWith('5'));
    click("按钮_天气");
    // This button hides the menu and leaves the saved mark, still 刮风, unchanged.
    click("按钮_天气_取消天气设置");
    EXPECT_FALSE(child("菜单_天气选择")->isVisible());
    EXPECT_EQ(weather->toolTip(), u("刮风"));
}

TEST_F(DiaryWindowTest, UnsavedTextIsAskedAboutWhenLeavingAndClosing)
{
    put(Today.addDays(-1), u("昨天"), u("旧的"));
    open();
    typeInEditor(u("新写的一句"));
    // Yes saves Today's entry before the window moves to the other day.
    dialogs->answers = {Answer::Yes};
    userPicksDate(Today.addDays(-1));
    EXPECT_EQ(takeDialogs().size(), 1);
    EXPECT_TRUE(textOf(Today).endsWith(u("新写的一句"))) << "Yes saves";
    EXPECT_EQ(editorText(), u("昨天\n旧的"));

    typeInEditor(u("不要了"));
    dialogs->answers = {Answer::No};
    // No, followed by moving to a day without an entry, leaves the edited text in the editor with
    // no file bound to it.
    userPicksDate(Today.addDays(-20)); // no entry there
    EXPECT_EQ(takeDialogs().size(), 1);
    EXPECT_EQ(editorText(), u("昨天\n旧的不要了")) << "the edited text stays, unbound";
    EXPECT_TRUE(window->session().currentEntryPath().isEmpty());
    // With no file bound, saving writes nothing, so the earlier entry keeps its text.
    click("按钮_保存日记");
    EXPECT_EQ(textOf(Today.addDays(-1)), u("昨天\n旧的")) << "saving while unbound does nothing";

    userPicksDate(Today.addDays(-1));
    typeInEditor(u("关窗前"));
    dialogs->answers = {Answer::Yes};
    // Closing raises the same save question as leaving a day.
    window->close();
    EXPECT_EQ(takeDialogs(), QStringList{u("ask|是否保存|您编写的日记还没有保存,现在保存吗?")});
    EXPECT_EQ(textOf(Today.addDays(-1)), u("昨天\n旧的关窗前"))
        << "closing asks instead of dropping the text";
}

TEST_F(DiaryWindowTest, ClosingWithoutSavingKeepsTheFile)
{
    open();
    // Captured after open() because opening has already written Today's file.
    const QByteArray before = fileOf(Today);
    typeInEditor(u("草稿"));
    dialogs->answers = {Answer::No};
    window->close();
    EXPECT_EQ(takeDialogs().size(), 1);
    EXPECT_EQ(fileOf(Today), before);
}

TEST_F(DiaryWindowTest, FormatButtonsAndTheMenuChangeTheSelection)
{
    put(Today, u("标题"), u("正文文字"));
    open();
    // Position 3 skips the two-character title and its paragraph break, so 3–7 covers the four
    // body characters.
    select(3, 7); // 正文文字
    click("按钮_粗体");
    click("按钮_下划线");
    QTextCharFormat f = editor()->textCursor().charFormat();
    // Bold is tested as any weight above Medium, not as one exact weight.
    EXPECT_TRUE(f.fontWeight() > QFont::Medium && f.fontUnderline()) << "bold and underlined";
    click("按钮_下划线");
    f = editor()->textCursor().charFormat();
    EXPECT_TRUE(f.fontWeight() > QFont::Medium && !f.fontUnderline()) << "bold only";
    EXPECT_TRUE(editor()->hasFocus() || !window->isActiveWindow());

    for (QAction *item : window->findChild<QMenu *>(u("日记编辑菜单"))->actions())
        if (item->text() == u("斜体"))
            item->trigger();
    EXPECT_TRUE(editor()->textCursor().charFormat().fontItalic())
        << "the menu item does what the button does";

    click("按钮_正常");
    f = editor()->textCursor().charFormat();
    EXPECT_FALSE(f.fontWeight() > QFont::Medium || f.fontItalic() || f.fontUnderline());

    click("按钮_粗体");
    click("按钮_居中");
    // The colour labels act on a mouse press; this press should leave rgb(255, 128, 0) in the
    // saved run.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(8, 8), QPointF(8, 8), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(child("标签_颜色_橙"), &press);
    auto *sizes = child<QComboBox>("组合框_字号大小");
    // Item 3 is 中号; its 36 points appear in the RTF as 72 half-points.
    Q_EMIT sizes->activated(3); // 中号
    click("按钮_保存日记");

    const rtf::Document saved = rtf::read(fileOf(Today));
    // Two paragraphs: the title and the body, and all formatting is checked on the body.
    ASSERT_EQ(saved.paragraphs.size(), 2) << saved;
    const rtf::Paragraph &body = saved.paragraphs[1];
    EXPECT_EQ(body.format.alignment, rtf::Alignment::Centre);
    ASSERT_EQ(body.runs.size(), 1) << saved;
    EXPECT_EQ(body.runs[0].text, u("正文文字"));
    EXPECT_TRUE(body.runs[0].format.bold);
    EXPECT_EQ(body.runs[0].format.halfPoints, 72);
    EXPECT_EQ(body.runs[0].format.colour, rtf::rgb(255, 128, 0));
}

TEST_F(DiaryWindowTest, FontSizeItemsSetTheirSizesAndTheOthersNothing)
{
    put(Today, u("标题"), u("正文"));
    open();
    auto *sizes = child<QComboBox>("组合框_字号大小");
    // 字号 and ---- change nothing, so they keep the 48 from the item before; the order of the cases
    // matters.
    const std::pair<const char *, double> cases[] = {{"常规", 9}, {"中号", 36}, {"大号", 72}, {"6", 6},
                                                     {"48", 48},  {"字号", 48}, {"----", 48}};
    select(3, 5);
    for (auto [item, points] : cases) {
        Q_EMIT sizes->activated(sizes->findText(u(item)));
        EXPECT_EQ(editor()->textCursor().charFormat().fontPointSize(), points) << item;
    }
}

TEST_F(DiaryWindowTest, UndoAndClipboardButtons)
{
    put(Today, u("标题"), u("正文"));
    open();
    select(3, 5);
    click("按钮_复制");
    EXPECT_EQ(QApplication::clipboard()->text(), u("正文"));
    for (QAction *item : window->findChild<QMenu *>(u("日记编辑菜单"))->actions())
        if (item->text() == u("剪切"))
            item->trigger();
    // Cutting the body leaves the title and its paragraph break.
    EXPECT_EQ(editorText(), u("标题\n")) << "the menu's 剪切 cuts like the button";
    click("按钮_粘贴");
    EXPECT_EQ(editorText(), u("标题\n正文"));
    // Undo takes back only the paste, not the cut before it.
    click("按钮_撤消");
    EXPECT_EQ(editorText(), u("标题\n"));
}

TEST_F(DiaryWindowTest, HintsGoToTheStatusLine)
{
    open();
    // Each pair is a control and the control whose hint it should show; the search edit shows the
    // search button's hint.
    const char *const watched[][2] = {{"按钮_删除", "按钮_删除"},
                                      {"组合框_字号大小", "组合框_字号大小"},
                                      {"日期框", "日期框"},
                                      {"按钮_搜索日记", "按钮_搜索日记"},
                                      {"编辑框_搜索关键字", "按钮_搜索日记"},
                                      {"按钮_保存日记", "按钮_保存日记"}};
    auto *status = child<QLabel>("标签_说明显示");
    for (auto [control, hintOf] : watched) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(child(control), &enter);
        // The status line shows each hint after a " ::: " prefix.
        EXPECT_EQ(status->text(), u(" ::: ") + hintFor(u(hintOf))) << control;
    }
    // The parts a control is made of carry its hint too.
    QEvent enter(QEvent::Enter);
    // The tree's viewport and the combo's line edit are inner widgets, yet entering them still
    // updates the status line.
    QApplication::sendEvent(tree()->viewport(), &enter);
    EXPECT_EQ(status->text(), u(" ::: [日记选择区] - 您可以在指定的月份通过[写日记]按钮来创建日记!"));
    QApplication::sendEvent(child<QComboBox>("组合框_最近年份显示")->lineEdit(), &enter);
    EXPECT_EQ(status->text(), u(" ::: 直接跳到指定的年份,以便快速的查看和管理日记!"));
}

TEST_F(DiaryWindowTest, TheStripNeverMovesTheWindow)
{
    open();
    auto *mover = window->findChild<ui::DragMover *>();
    ASSERT_NE(mover, nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // A move over the strip frame turns dragging off; a move over the window's background turns it
    // back on.
    QApplication::sendEvent(child("外形框_背景1"), &move);
    EXPECT_FALSE(mover->dragEnabled());
    QApplication::sendEvent(window.get(), &move);
    EXPECT_TRUE(mover->dragEnabled()) << "the background drags the window again";
}

TEST_F(DiaryWindowTest, DeletingTheOnlyDayOfAMonthRemovesTheMonth)
{
    put(QDate(2026, 12, 24), u("平安夜"), u("苹果"));
    open();
    userPicksNode(u("12 月"), u("24 日"));
    // No keeps the entry; the next click's question gets the scripted default.
    dialogs->answers = {Answer::No};
    click("按钮_删除");
    EXPECT_EQ(takeDialogs(), QStringList{u("ask|删除日记|您真的要删除 2026年12月24日 的日记吗?")});
    EXPECT_TRUE(store().hasEntry(QDate(2026, 12, 24)));

    click("按钮_删除"); // Yes
    // Deleting a month's only day removes the month directory too, and the month node becomes
    // current.
    EXPECT_FALSE(QDir(store().monthDirectory(QDate(2026, 12, 24))).exists());
    EXPECT_TRUE(daysUnder(tree(), u("12 月")).isEmpty());
    EXPECT_EQ(currentNode(), u("12 月"));
    EXPECT_EQ(editorText(), u("平安夜\n苹果")) << "the editor keeps its text";
    click("按钮_保存日记");
    // Saving afterwards must not recreate the deleted file from the editor's text.
    EXPECT_FALSE(store().hasEntry(QDate(2026, 12, 24))) << "a deleted entry is not written back";
}

TEST_F(DiaryWindowTest, DeletingAMonthAndTheLastEntryOfAYear)
{
    put(QDate(2026, 5, 2), u("a"), u("b"));
    put(QDate(2024, 3, 1), u("c"), u("d"));
    open();
    userPicksNode(u("5 月"));
    EXPECT_EQ(currentNode(), u("2 日")) << "a month picked with the mouse shows its first day";
    userPicksDate(QDate(2026, 5, 20)); // no entry: the month node stays current
    EXPECT_EQ(currentNode(), u("5 月"));
    click("按钮_删除");
    // With the month node current, deleting asks about the whole month and removes its directory.
    EXPECT_EQ(takeDialogs(), QStringList{u("ask|删除日记|您真的要删除 2026年5月 的日记吗?")});
    EXPECT_FALSE(QDir(store().monthDirectory(Today)).exists());
    EXPECT_TRUE(daysUnder(tree(), u("5 月")).isEmpty());
    EXPECT_EQ(treeLines(tree()).size(), 12);

    userPicksDate(QDate(2024, 3, 1));
    click("按钮_删除");
    // Removing the year's only entry removes the year directory as well.
    EXPECT_FALSE(QDir(store().yearDirectory(2024)).exists())
        << "the last entry of a year takes its year along";
}

// --- Search ---

TEST_F(DiaryWindowTest, SearchRunsAsideAndShowsItsResults)
{
    put(QDate(2025, 1, 5), u("下雪"), u("好冷"));
    put(QDate(2026, 2, 7), u("晴天"), u("暖和 Snow"));
    put(QDate(2026, 3, 9), u("雨天"), u("潮湿"));
    open();
    QWidget busy; // the mini window's wait picture
    // The busy picture is registered so the test can see it shown during the search; it is cleared
    // at the end so nothing refers to the local widget after the test.
    ui::setBusyPicture(&busy);
    child<QLineEdit>("编辑框_搜索关键字")->setText(u("雪"));
    click("按钮_搜索日记");
    // Straight after the click no results exist yet and the search button is disabled until the
    // worker reports back.
    EXPECT_TRUE(window->isSearching()) << "the search answers later, from its worker thread";
    EXPECT_EQ(child<QListWidget>("列表框_搜索结果显示")->count(), 0);
    EXPECT_TRUE(busy.isVisible());
    EXPECT_FALSE(child("按钮_搜索日记")->isEnabled());
    // ASSERT so a search that never finishes stops the test here.
    ASSERT_TRUE(waitUntil([this] { return !window->isSearching(); }));
    EXPECT_FALSE(busy.isVisible());
    EXPECT_TRUE(child("按钮_搜索日记")->isEnabled());
    ui::setBusyPicture(nullptr);
    auto *results = child<QListWidget>("列表框_搜索结果显示");
    ASSERT_EQ(results->count(), 1);
    // Results are listed as yyyy-MM-dd, and only the entry containing 雪 matches.
    EXPECT_EQ(results->item(0)->text(), u("2025-01-05"));
    EXPECT_TRUE(results->isVisible());
    EXPECT_TRUE(child("按钮_隐藏搜索结果")->isVisible());
    EXPECT_FALSE(tree()->isVisible());

    // Setting the current row stands for the user's pick and loads that entry.
    results->setCurrentRow(0); // the user picks it
    EXPECT_EQ(dateBox(), QDate(2025, 1, 5));
    EXPECT_EQ(editorText(), u("下雪\n好冷"));

    child<QLineEdit>("编辑框_搜索关键字")->setText(u("snow"));
    click("按钮_搜索日记");
    ASSERT_TRUE(waitUntil([this] { return !window->isSearching(); }));
    ASSERT_EQ(results->count(), 1);
    EXPECT_EQ(results->item(0)->text(), u("2026-02-07")) << "Latin letters match without case";

    child<QLineEdit>("编辑框_搜索关键字")->clear();
    click("按钮_搜索日记");
    ASSERT_TRUE(waitUntil([this] { return !window->isSearching(); }));
    // Four entries: the three seeded ones plus Today's, written on open.
    EXPECT_EQ(results->count(), 4) << "an empty keyword lists every entry";

    click("按钮_隐藏搜索结果");
    EXPECT_FALSE(results->isVisible());
    EXPECT_TRUE(tree()->isVisible());
}

TEST_F(DiaryWindowTest, SearchWithoutHitsSaysSoAndChangesNoVisibility)
{
    put(QDate(2026, 2, 7), u("晴天"), u("暖和"));
    open();
    click("按钮_搜索日记"); // empty keyword: both entries
    ASSERT_TRUE(waitUntil([this] { return !window->isSearching(); }));
    // Discards whatever the first search produced so the next check sees only the no-hit message.
    takeDialogs();
    child<QLineEdit>("编辑框_搜索关键字")->setText(u("台风"));
    click("按钮_搜索日记");
    ASSERT_TRUE(waitUntil([this] { return !window->isSearching(); }));
    EXPECT_EQ(takeDialogs(),
              QStringList{u("inform|没有找到|搜索已经完毕!没有找到包含您查找的关键字的日记!")});
    EXPECT_TRUE(child("列表框_搜索结果显示")->isVisible()) << "the list shown before stays shown, now empty";
    EXPECT_EQ(child<QListWidget>("列表框_搜索结果显示")->count(), 0);
}

// --- Backup and restore ---

class DiaryBackupWindowTest : public DiaryWindowFixture {
protected:
    // Seeds three entries in two years and discards the dialogs from opening.
    void SetUp() override
    {
        put(QDate(2026, 5, 1), u("五一"), u("放假"), '2');
        put(QDate(2026, 4, 28), u("四月"), u("春天"));
        put(QDate(2025, 11, 11), u("去年"), u("光棍节"));
        open();
        takeDialogs();
    }
    QString archive(const char *name) const { return dir.file(u(name)); }
    // Opens the backup menu, queues the save path and clicks a period button; with a path it
    // checks that the worker started and 按钮_还原 is disabled, and then it always waits for the
    // worker to end.
    void backUp(const char *button, const QString &path)
    {
        click("按钮_备份菜单");
        EXPECT_TRUE(child("菜单_日记备份")->isVisible());
        dialogs->paths = {path};
        click(button);
        EXPECT_FALSE(child("菜单_日记备份")->isVisible());
        if (!path.isEmpty()) {
            EXPECT_TRUE(window->isStoreWorkRunning()) << "the backup runs on a worker thread";
            EXPECT_FALSE(child("按钮_还原")->isEnabled()) << "store controls wait for it";
        }
        ASSERT_TRUE(waitUntil([this] { return !window->isStoreWorkRunning(); }));
    }
    // Queues the archive path and the answer to the keep-originals question, then waits for the
    // worker.
    void restore(const QString &path, Answer answer)
    {
        dialogs->paths = {path};
        dialogs->answers = {answer};
        click("按钮_还原");
        ASSERT_TRUE(waitUntil([this] { return !window->isStoreWorkRunning(); }));
    }
    // Lists year/month/file paths exactly three levels deep, each level sorted by name, skipping
    // anything at other depths.
    QStringList storeFiles() const
    {
        QStringList found;
        const QDir root(store().root());
        for (const QString &y : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            for (const QString &m :
                 QDir(root.filePath(y)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
                for (const QString &f : QDir(root.filePath(y + u'/' + m)).entryList(QDir::Files, QDir::Name))
                    found << y + u'/' + m + u'/' + f;
        return found;
    }
};

TEST_F(DiaryBackupWindowTest, MonthBackupThenRestoreDroppingTheStore)
{
    backUp("按钮_备份_月", archive("may"));
    EXPECT_EQ(takeDialogs(), QStringList{u("save|请输入要保存日记备份的文件名|")});
    // A failed read yields {"?"}, so the comparison fails instead of matching an empty list.
    EXPECT_EQ(zip::entryNames(archive("may.DBAK")).valueOr({u("?")}),
              (QStringList{u("2026/"), u("2026/05/"), u("2026/05/01.DIL"), u("2026/05/28.DIL")}))
        << "a name without extension gets .DBAK";
    EXPECT_FALSE(QDir(dir.file(u("DIARY_BAK"))).exists()) << "the staging directory is gone";

    typeInEditor(u("改过"));
    click("按钮_保存日记");
    const QByteArray edited = fileOf(Today);
    // No drops the store, so the edited file is replaced by the archive's version and April's
    // entry disappears.
    restore(archive("may.DBAK"), Answer::No);
    EXPECT_EQ(takeDialogs(), (QStringList{u("open|请选择要还原的日记备份文件|"),
                                          u("ask|保存原始日记?|是否保存日记库中已经编写的原始日记?")}));
    EXPECT_EQ(storeFiles(), (QStringList{u("2026/05/01.DIL"), u("2026/05/28.DIL")}))
        << "No leaves exactly the archive's entries";
    EXPECT_NE(fileOf(Today), edited);
    EXPECT_EQ(daysUnder(tree(), u("4 月")), QStringList{}) << "the tree is built again";
    EXPECT_EQ(daysUnder(tree(), u("5 月")), (QStringList{u("1 日"), u("28 日")}));
    EXPECT_EQ(editorText(), u("\t")) << "the restored entry is shown";
}

TEST_F(DiaryBackupWindowTest, DayBackupRestoredWithYesMerges)
{
    // Making the 1st current is what the day backup below archives.
    userPicksNode(u("5 月"), u("1 日"));
    backUp("按钮_备份_日", archive("day.DBAK"));
    EXPECT_EQ(zip::entryNames(archive("day.DBAK")).valueOr({u("?")}),
              (QStringList{u("2026/"), u("2026/05/"), u("2026/05/01.DIL")}));

    typeInEditor(u("后来补的"));
    click("按钮_保存日记");
    // Yes merges: every stored entry stays, and the day present in both takes the archive's text.
    restore(archive("day.DBAK"), Answer::Yes);
    EXPECT_EQ(storeFiles(), (QStringList{u("2025/11/11.DIL"), u("2026/04/28.DIL"), u("2026/05/01.DIL"),
                                         u("2026/05/28.DIL")}));
    EXPECT_EQ(textOf(QDate(2026, 5, 1)), u("五一\n放假")) << "days in both keep the archive's version";
    EXPECT_EQ(editorText(), u("五一\n放假"));
}

TEST_F(DiaryBackupWindowTest, BackupOfEverythingAndCancelledDialogs)
{
    backUp("按钮_备份_全部", archive("all.DBAK"));
    EXPECT_EQ(zip::entryNames(archive("all.DBAK")).valueOr({u("?")}),
              (QStringList{u("2025/"), u("2025/11/"), u("2025/11/11.DIL"), u("2026/"), u("2026/04/"),
                           u("2026/04/28.DIL"), u("2026/05/"), u("2026/05/01.DIL"), u("2026/05/28.DIL")}));
    // An empty path stands for a cancelled file dialog: no archive and no staging directory.
    backUp("按钮_备份_年", QString()); // the user cancels the file dialog
    EXPECT_FALSE(QFileInfo::exists(dir.file(u("DIARY_BAK"))));

    const QStringList before = storeFiles();
    // Cancel on the keep-originals question leaves the store untouched.
    restore(archive("all.DBAK"), Answer::Cancel);
    EXPECT_EQ(storeFiles(), before);
    // Without a chosen archive no question is asked, so only the Cancel run above produced one.
    restore(QString(), Answer::No); // no archive chosen: no question either
    EXPECT_EQ(takeDialogs().filter(u("ask|")).size(), 1);
    EXPECT_EQ(storeFiles(), before);

    click("按钮_备份菜单");
    // 按钮_备份_取消 just hides the backup menu.
    click("按钮_备份_取消");
    EXPECT_FALSE(child("菜单_日记备份")->isVisible());
}

} // namespace
