// The browser window driven by its controls' names over a copy of a fixture.
#include "dbbrowser/databasebrowserwindow.h"
#include "mdb_fixture.h"
#include "support/controls.h"
#include "support/scripteddialogs.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>
#include <QTreeWidget>

#include <sys/stat.h>

namespace orvo::dbbrowser::test {
namespace {

using orvo::test::findControl;

// Copies the gen_small.mdb fixture into a scratch run directory, queues its path for the scripted
// file dialog and clicks the open button, so every test starts with that database open.
// ScriptedDialogs answers file dialogs from paths and records each message box in shown.
class BrowserWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = scratchCopy(dir.path(), QStringLiteral("gen_small.mdb"));
        // The open button's file dialog takes this path instead of asking.
        dialogs->paths.push_back(file);
        click("按钮_打开数据库");
    }

    void click(const char *name) { findControl<QPushButton>(&window, name)->click(); }
    QTreeWidget *tree() { return findControl<QTreeWidget>(&window, "树型框_表显示"); }
    QTreeView *grid() { return findControl<QTreeView>(&window, "列表框_字段显示"); }
    QTreeWidget *panel() { return findControl<QTreeWidget>(&window, "列表框_记录显示"); }
    // Row of the grid's current index, which is -1 when nothing is current.
    int gridRow() { return grid()->currentIndex().row(); }

    // Selecting the first table starts a load, and tableShown marks its end. An ASSERT in a helper
    // returns only from the helper, so a timeout fails the test but lets the caller go on.
    void selectTable()
    {
        QSignalSpy shown(&window, &DatabaseBrowserWindow::tableShown);
        tree()->setCurrentItem(tree()->topLevelItem(0)->child(0));
        ASSERT_TRUE(shown.wait(20000));
    }

    orvo::test::ScratchRunDirectory dir;
    // Members are built in declaration order, so the scripted dialogs are installed before the
    // window exists and are removed only after it is destroyed.
    std::pair<orvo::test::ScriptedDialogs *, std::unique_ptr<orvo::test::ScriptedDialogs::Guard>> script =
        orvo::test::ScriptedDialogs::install();
    orvo::test::ScriptedDialogs *dialogs = script.first;
    DatabaseBrowserWindow window;
    QString file;
};

TEST_F(BrowserWindowTest, OpensListsTablesAndIgnoresTheRoot)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("数据库浏览器"));
    EXPECT_EQ(window.size(), QSize(661, 496));
    ASSERT_EQ(tree()->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("gen_small.mdb"));
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Big"));
    // Selecting the database root must start no load and leave the record model without columns.
    tree()->setCurrentItem(root);
    EXPECT_FALSE(window.isLoading());
    EXPECT_EQ(window.records().columnCount(), 0);
}

TEST_F(BrowserWindowTest, RecordButtonsStayWithinTheRowsAndThePanelKeepsItsField)
{
    selectTable();
    // The Big table has 1000 rows and 10 fields, and the fields fill the field combo box.
    EXPECT_EQ(window.records().rowCount(), 1000);
    EXPECT_EQ(window.records().headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
    EXPECT_EQ(findControl<QComboBox>(&window, "组合框_字段显示")->count(), 10);
    const struct {
        const char *button;
        int row;
    } steps[] = {{"按钮_记录_首记录", 0},   {"按钮_记录_上一条", 0},   {"按钮_记录_下一条", 1},
                 {"按钮_记录_尾记录", 999}, {"按钮_记录_下一条", 999}, {"按钮_记录_上一条", 998}};
    for (const auto &step : steps) {
        click(step.button);
        EXPECT_EQ(gridRow(), step.row) << step.button;
        ASSERT_EQ(panel()->topLevelItemCount(), 10);
        // The first panel item holds the ID, which is one more than the row in this fixture.
        EXPECT_EQ(panel()->topLevelItem(0)->text(1), QString::number(step.row + 1)) << step.button;
    }
    auto *edit = findControl<QPlainTextEdit>(&window, "编辑框_记录修改");
    EXPECT_FALSE(edit->isEnabled());
    // Choosing a field in the panel enables the edit box and loads that field's text into it.
    panel()->setCurrentItem(panel()->topLevelItem(4));
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->toPlainText(), panel()->topLevelItem(4)->text(1));
    // Moving to another record keeps the chosen field selected and refreshes the edit box with its
    // value.
    click("按钮_记录_首记录");
    EXPECT_EQ(panel()->currentItem(), panel()->topLevelItem(4));
    EXPECT_EQ(edit->toPlainText(), panel()->topLevelItem(4)->text(1));
}

TEST_F(BrowserWindowTest, SearchesAndExports)
{
    selectTable();
    findControl<QComboBox>(&window, "组合框_字段显示")->setCurrentIndex(1);
    // The keyword 'ÄÖÜ 99' must match text holding 'äöü 99', so the search also ignores case for
    // these non-ASCII letters.
    findControl<QLineEdit>(&window, "编辑框_关键字")->setText(QStringLiteral("ÄÖÜ 99"));
    click("按钮_查找关键字");
    const RecordModel &found = window.records();
    ASSERT_EQ(found.rowCount(), 10); // 99 and 990..999 but 994, which is NULL
    for (int row = 0; row < found.rowCount(); ++row)
        EXPECT_TRUE(found.data(found.index(row, 1)).toString().contains(QStringLiteral("äöü 99")));

    const QString target = dir.file(QStringLiteral("found"));
    dialogs->paths.push_back(target);
    click("按钮_记录_导出所有记录");
    // The export writes to the chosen path with .txt appended.
    const QByteArray text = orvo::test::readBytes(target + QStringLiteral(".txt"));
    EXPECT_TRUE(text.startsWith("\xb5\xb1\xc7\xb0\xbc\xc7\xc2\xbc\xca\xfd:1\r\n")); // GBK
    // Ten blank-line separators, one for each record found.
    EXPECT_EQ(text.count("\r\n\r\n"), 10);
    ASSERT_FALSE(dialogs->shown.empty());
    EXPECT_EQ(dialogs->shown.back().text, QStringLiteral("导出记录成功!"));

    findControl<QLineEdit>(&window, "编辑框_关键字")->setText(QStringLiteral("no such name"));
    click("按钮_查找关键字");
    EXPECT_EQ(window.records().rowCount(), 0);
    dialogs->paths.push_back(dir.file(QStringLiteral("none.txt")));
    click("按钮_记录_导出单条记录");
    // Exporting a single record when there are no rows fails with a warning box.
    EXPECT_EQ(dialogs->shown.back().kind, QStringLiteral("warn"));
    EXPECT_EQ(dialogs->shown.back().text, QStringLiteral("导出记录失败!"));
}

TEST_F(BrowserWindowTest, ModifiesTheRecordThePanelShowsOrSaysWhyNot)
{
    selectTable();
    click("按钮_记录_尾记录");
    panel()->setCurrentItem(panel()->topLevelItem(4)); // Qty
    // An export moves the record set; the change still goes to the panel's record.
    dialogs->paths.push_back(dir.file(QStringLiteral("all.txt")));
    click("按钮_记录_导出所有记录");
    // From the last record, previous shows row 998, which is the row the change must land in.
    click("按钮_记录_上一条");
    findControl<QPlainTextEdit>(&window, "编辑框_记录修改")->setPlainText(QStringLiteral("4321"));
    click("按钮_修改记录");
    EXPECT_EQ(panel()->topLevelItem(4)->text(1), QStringLiteral("4321"));
    EXPECT_EQ(window.records().data(window.records().index(998, 4)).toString(), QStringLiteral("4321"));
    // The change is checked in the panel, in the model, and in the rows that exportedRows gives
    // for the file.
    EXPECT_EQ(exportedRows(file, QStringLiteral("Big"))[998][4], QStringLiteral("4321"));

    panel()->setCurrentItem(panel()->topLevelItem(8)); // Notes, a memo
    findControl<QPlainTextEdit>(&window, "编辑框_记录修改")->setPlainText(QStringLiteral("new memo"));
    // A change to the memo field is refused with a warning box.
    click("按钮_修改记录");
    ASSERT_EQ(dialogs->shown.back().kind, QStringLiteral("warn"));
    EXPECT_TRUE(dialogs->shown.back().text.startsWith(QStringLiteral("修改数据失败!")));
    EXPECT_EQ(dialogs->shown.back().title, QStringLiteral("修改失败"));
}

TEST_F(BrowserWindowTest, ClosingEmptiesEverythingAndTheLayoutFollowsTheSize)
{
    selectTable();
    click("按钮_记录_首记录");
    // Closing clears the tree, the combo box, the model and the panel, and disables the modify
    // button.
    click("按钮_关闭数据库");
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_EQ(findControl<QComboBox>(&window, "组合框_字段显示")->count(), 0);
    EXPECT_EQ(window.records().columnCount(), 0);
    EXPECT_EQ(panel()->topLevelItemCount(), 0);
    EXPECT_FALSE(findControl<QPushButton>(&window, "按钮_修改记录")->isEnabled());

    // The window grows by 200 by 100 from its default 661 by 496, and the geometries below show
    // which controls stretch and which move.
    window.resize(861, 596);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(findControl<QWidget>(&window, "外形框_背景2")->size(), QSize(665, 508));
    EXPECT_EQ(findControl<QWidget>(&window, "标签_日期说明")->geometry(), QRect(-5, 544, 873, 24));
    EXPECT_EQ(findControl<QWidget>(&window, "列表框_字段显示")->size(), QSize(661, 338));
    EXPECT_EQ(findControl<QWidget>(&window, "外形框_记录位置")->y(), 341);
    EXPECT_EQ(findControl<QWidget>(&window, "按钮_查找关键字")->x(), 778);
    EXPECT_EQ(findControl<QWidget>(&window, "编辑框_记录修改")->geometry(), QRect(259, 366, 404, 118));
}

// Builds a two-row SQLite file with the sqlite3 command-line tool, which must be on PATH. execute
// blocks until the tool exits, and its result is not checked.
void makeNotes(const QString &path)
{
    QProcess::execute(QStringLiteral("sqlite3"),
                      {path, QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                                            "INSERT INTO notes (body) VALUES ('first'), ('second');")});
}

// After another file is opened, the panel still shows the first file's
// record: "修  改" stays disabled, and nothing is written into either file,
// until a record of the new file's table is shown; then the change goes into
// the new file only.
TEST(BrowserWindowFiles, AChangeGoesOnlyIntoTheFileThePanelShows)
{
    const struct {
        const char *first, *second;
        int field;
    } cases[] = {{"first.mdb", "second.mdb", 4}, {"first.db", "second.db", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        orvo::test::ScratchRunDirectory dir;
        const QString first = dir.file(QString::fromLatin1(c.first));
        const QString second = dir.file(QString::fromLatin1(c.second));
        for (const QString &path : {first, second}) {
            if (path.endsWith(QStringLiteral(".db")))
                makeNotes(path);
            else
                QFile::copy(fixture(QStringLiteral("gen_small.mdb")), path);
            // Both files get owner read and write, so a change can be written to either one.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        auto [dialogs, guard] = orvo::test::ScriptedDialogs::install();
        DatabaseBrowserWindow window;
        auto *tree = findControl<QTreeWidget>(&window, "树型框_表显示");
        auto *panel = findControl<QTreeWidget>(&window, "列表框_记录显示");
        auto *modify = findControl<QPushButton>(&window, "按钮_修改记录");
        auto *edit = findControl<QPlainTextEdit>(&window, "编辑框_记录修改");
        // Loads the first table, goes to its last record and picks the field; it is used for each
        // file in turn.
        auto showLastRecordField = [&] {
            QSignalSpy shown(&window, &DatabaseBrowserWindow::tableShown);
            tree->setCurrentItem(tree->topLevelItem(0)->child(0));
            ASSERT_TRUE(shown.wait(20000));
            findControl<QPushButton>(&window, "按钮_记录_尾记录")->click();
            panel->setCurrentItem(panel->topLevelItem(c.field));
        };
        window.openDatabase(first);
        showLastRecordField();
        ASSERT_TRUE(modify->isEnabled());
        // Byte copies of both files, kept to show later that nothing was written.
        const QByteArray firstBefore = orvo::test::readBytes(first);
        const QByteArray secondBefore = orvo::test::readBytes(second);

        window.openDatabase(second);
        EXPECT_FALSE(modify->isEnabled());
        EXPECT_FALSE(edit->isEnabled());
        // Text is typed and a disabled modify is clicked; together with the panel and record moves
        // below, none of this may reach either file.
        edit->setPlainText(QStringLiteral("777"));
        modify->click();
        // Choosing another panel row and moving to another record must not re-enable modify while
        // the panel still shows the first file's record.
        panel->setCurrentItem(panel->topLevelItem(c.field - 1));
        findControl<QPushButton>(&window, "按钮_记录_首记录")->click();
        EXPECT_FALSE(modify->isEnabled()) << "the panel still shows the first file's record";
        EXPECT_TRUE(orvo::test::readBytes(first) == firstBefore);
        EXPECT_TRUE(orvo::test::readBytes(second) == secondBefore);

        showLastRecordField();
        ASSERT_TRUE(modify->isEnabled());
        edit->setPlainText(QStringLiteral("777"));
        modify->click();
        // No message box appears, so the change went through.
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_TRUE(orvo::test::readBytes(first) == firstBefore);
        // Only the second file's bytes changed.
        EXPECT_FALSE(orvo::test::readBytes(second) == secondBefore);
        EXPECT_EQ(panel->topLevelItem(c.field)->text(1), QStringLiteral("777"));
    }
}

// A reading thread stuck in a library cannot be stopped: closing the window
// must not wait for it. The file is replaced by a pipe with no writer after
// its tables are listed, so the read blocks in opening it until the test
// writes to the pipe.
TEST(BrowserWindowClose, ClosingDoesNotWaitForAReadThatHangs)
{
    orvo::test::ScratchRunDirectory dir;
    const QString path = scratchCopy(dir.path(), QStringLiteral("gen_small.mdb"));
    auto [dialogs, guard] = orvo::test::ScriptedDialogs::install();
    // The window is on the heap so it can be deleted while its read is still blocked.
    auto *window = new DatabaseBrowserWindow;
    window->openDatabase(path);
    auto *tree = findControl<QTreeWidget>(window, "树型框_表显示");
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    ASSERT_TRUE(QFile::remove(path));
    // mkfifo returns 0 on success; mode 0600 gives the pipe to the owner alone.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    // The table read is under way, blocked in the pipe, when the window is deleted.
    ASSERT_TRUE(window->isLoading());
    delete window; // returns at once
    // Lets the read go on and end: the pipe gives an empty file.
    QFile pipe(path);
    // Opening for writing does not block here, because the reader is already waiting on the pipe.
    ASSERT_TRUE(pipe.open(QIODevice::WriteOnly));
    pipe.close();
}

TEST(BrowserWindowSqlite, OpensAndChangesASqliteFile)
{
    orvo::test::ScratchRunDirectory dir;
    const QString path = dir.file(QStringLiteral("notes.db"));
    makeNotes(path);
    auto [dialogs, guard] = orvo::test::ScriptedDialogs::install();
    DatabaseBrowserWindow window;
    window.openDatabase(path);
    auto *tree = findControl<QTreeWidget>(&window, "树型框_表显示");
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    QSignalSpy shown(&window, &DatabaseBrowserWindow::tableShown);
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    ASSERT_TRUE(shown.wait(20000));
    // notes has the two rows that makeNotes inserted.
    ASSERT_EQ(window.records().rowCount(), 2);
    findControl<QPushButton>(&window, "按钮_记录_尾记录")->click();
    auto *panel = findControl<QTreeWidget>(&window, "列表框_记录显示");
    panel->setCurrentItem(panel->topLevelItem(1));
    // The text closes a quoted SQL literal and adds a statement. Reading it back unchanged from a
    // table that still exists shows it was stored as a value and not run as SQL.
    findControl<QPlainTextEdit>(&window, "编辑框_记录修改")
        ->setPlainText(QStringLiteral("'); DROP TABLE notes; --"));
    findControl<QPushButton>(&window, "按钮_修改记录")->click();
    EXPECT_TRUE(dialogs->shown.empty());
    QProcess dump;
    dump.start(QStringLiteral("sqlite3"), {path, QStringLiteral("SELECT body FROM notes WHERE id = 2;")});
    // waitForFinished waits, up to its default timeout, for sqlite3 to exit before the output is
    // read.
    dump.waitForFinished();
    EXPECT_EQ(QString::fromUtf8(dump.readAllStandardOutput()).trimmed(),
              QStringLiteral("'); DROP TABLE notes; --"));
}

} // namespace
} // namespace orvo::dbbrowser::test
