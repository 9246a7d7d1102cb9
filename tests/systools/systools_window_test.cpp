/*
 * Drives the system tool windows through the shell's sidebar menu, using scripted dialogs, a fake
 * CD drive, a recorder for desktop URL opens and a fixed clock. Each SetUp installs the scripted
 * dialogs before the shell starts, then registers the tools with the fake drive. TearDown deletes
 * the three tool windows and resets the clock. A private dconf session shared by the suite gives
 * the backup tests a scratch settings database. The tests cover listing and ending processes, CD
 * tray operations from both window and tray menu, and backup and restore started from the tray or
 * the window.
 */
#include "../app/shellfixture.h"
#include "core/clock.h"
#include "core/zip.h"
#include "dconfsession.h"
#include "support/controls.h"
#include "support/scripteddialogs.h"
#include "systools/cddrive.h"
#include "systools/cddrivewindow.h"
#include "systools/processmanagerwindow.h"
#include "systools/registrybackupwindow.h"
#include "systools/systoolstool.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>

using namespace orvo;
using namespace orvo::systools;

namespace {

// Counts tray opens and closes and returns whatever drive and disc root the test has set. With
// drive left empty, as at the start of the CD test, the window reports that no drive was found.
class FakeCdDrive : public CdDrive {
public:
    QString FindCdDrive() override { return drive; }
    void OpenCdTray() override { ++opened; }
    void CloseCdTray() override { ++closed; }
    QString discRoot(const QString &) override { return root; }

    QString drive, root;
    // The test polls these counts with qWaitFor until each reaches two.
    std::atomic<int> opened = 0, closed = 0;
};

// Records what the desktop was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public Q_SLOTS:
    // Called by name through QDesktopServices::setUrlHandler, which is why it is declared as a
    // slot.
    void open(const QUrl &url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

class SystemToolsTest : public orvo::test::ShellTest {
protected:
    static void SetUpTestSuite() { session = new orvo::systools::test::PrivateDconfSession; }
    static void TearDownTestSuite() { delete session; }

    void SetUp() override
    {
        ShellTest::SetUp();
        // The fixed clock matches the archive name used by the tray backup test, which is the
        // default backup name for this moment.
        Clock::set(QDateTime(QDate(2005, 5, 28), QTime(8, 5, 7)));
        // Installed before start() so the shell's dialogs go to the script; the guard is held for
        // the life of the fixture.
        auto [script, guard] = orvo::test::ScriptedDialogs::install();
        dialogs = script;
        dialogsGuard = std::move(guard);
        // file: URLs opened through QDesktopServices reach urls.open instead of the desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
        start();
        // Only the CD drive back end is supplied; the other two entries are null.
        installSystemTools(*sidebar, {nullptr, drive, nullptr});
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // Deletes whatever tool windows the test opened, so the next test starts with none.
        for (ToolId tool : {Tool::ProcessManager, Tool::CdDrive, Tool::RegistryBackup})
            delete sidebar->router().window(tool);
        Clock::reset();
        ShellTest::TearDown();
    }

    template <typename T = QAbstractButton> T *control(ToolId tool, const char *name)
    {
        return orvo::test::findControl<T>(sidebar->router().window(tool), name);
    }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &shown : dialogs->shown)
            texts.append(shown.kind + u':' + shown.text);
        return texts;
    }
    // Polls for up to ten seconds, letting pending events run on each round, until the router
    // reports the tool closed. Returns false on timeout.
    bool waitUntilGone(ToolId tool)
    {
        return QTest::qWaitFor(
            [&] {
                settle();
                return !sidebar->router().isOpen(tool);
            },
            10000);
    }

    std::shared_ptr<FakeCdDrive> drive = std::make_shared<FakeCdDrive>();
    UrlRecorder urls;
    orvo::test::ScriptedDialogs *dialogs = nullptr;
    std::unique_ptr<orvo::test::ScriptedDialogs::Guard> dialogsGuard;
    static orvo::systools::test::PrivateDconfSession *session;
};
orvo::systools::test::PrivateDconfSession *SystemToolsTest::session = nullptr;

QStringList headerTexts(QTreeWidget *list)
{
    QStringList texts;
    // Each entry reads title/width, for example 进程ID/60, so a single comparison checks both header
    // text and column width.
    for (int i = 0; i < list->columnCount(); ++i)
        texts.append(list->headerItem()->text(i) + u'/' + QString::number(list->columnWidth(i)));
    return texts;
}

// The ids' eight hex digits fit their columns whole (the widest digit
// throughout, as no real id shows it), at the columns' own widths.
TEST_F(SystemToolsTest, ProcessAndModuleIdsFitTheirColumns)
{
    sidebar->chooseMenuEntry(QStringLiteral("进程管理器"));
    auto *list = control<QTreeWidget>(Tool::ProcessManager, "超级列表框_进程信息");
    auto *modules = control<QTreeWidget>(Tool::ProcessManager, "超级列表框_进程模块信息");
    // Pids are listed as eight upper-case hex digits with leading zeros; pid 4660, for example,
    // becomes 00001234.
    const QString self =
        QString::number(QCoreApplication::applicationPid(), 16).toUpper().rightJustified(8, u'0');
    const auto found = list->findItems(self, Qt::MatchExactly, 1);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found[0]); // this test's own modules
    ASSERT_GT(modules->topLevelItemCount(), 0);
    // Room a cell needs beside its text: the focus frame margin plus one pixel, on each side. A
    // margin of 2 gives 6.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const struct {
        QTreeWidget *list;
        int column, width;
    } columns[] = {{list, 1, 60}, {list, 5, 60}, {modules, 2, 60}, {modules, 3, 60}};
    for (const auto &c : columns) {
        EXPECT_EQ(c.list->columnWidth(c.column), c.width) << c.column;
        const QFont font = c.list->topLevelItem(0)->font(c.column);
        EXPECT_GE(QFontInfo(font).pixelSize(), 8) << c.column;
        // Eight copies of every hex digit must fit, because which digit is widest depends on the
        // font.
        for (const QChar digit : QStringLiteral("0123456789ABCDEF")) {
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(QString(8, digit)) + margins,
                      c.list->columnWidth(c.column))
                << c.column << " " << digit.toLatin1();
        }
    }
}

TEST_F(SystemToolsTest, ProcessManagerEndsThreeSelectedProcessesAndRefreshesOnce)
{
    std::vector<std::unique_ptr<QProcess>> sleepers;
    QStringList pids;
    // Three sleep children that live long enough to be listed and then ended from the window.
    for (int i = 0; i < 3; ++i) {
        sleepers.push_back(std::make_unique<QProcess>());
        sleepers.back()->start(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(sleepers.back()->waitForStarted());
        pids.append(QString::number(sleepers.back()->processId(), 16).toUpper().rightJustified(8, u'0'));
    }
    sidebar->chooseMenuEntry(QStringLiteral("进程管理器"));
    auto *window = qobject_cast<ProcessManagerWindow *>(sidebar->router().window(Tool::ProcessManager));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvo-进程管理器"));
    EXPECT_EQ(window->size(), QSize(691, 560));
    auto *list = control<QTreeWidget>(Tool::ProcessManager, "超级列表框_进程信息");
    auto *modules = control<QTreeWidget>(Tool::ProcessManager, "超级列表框_进程模块信息");
    EXPECT_EQ(headerTexts(list), QStringList({"进程名称/170", "进程ID/60", "优先级/50", "线程数/50",
                                              "引用数/50", "父进程ID/60"}));
    EXPECT_EQ(headerTexts(modules).size(), 7);

    QList<QTreeWidgetItem *> ours;
    for (const QString &pid : pids) {
        const auto found = list->findItems(pid, Qt::MatchExactly, 1);
        ASSERT_EQ(found.size(), 1) << pid.toStdString();
        EXPECT_EQ(found[0]->text(0), QStringLiteral("sleep"));
        ours.append(found[0]);
    }
    // Clicking one shows its mapped files and its package.
    QSignalSpy versionShown(window, &ProcessManagerWindow::versionShown);
    list->setCurrentItem(ours[0]);
    EXPECT_FALSE(modules->findItems(QStringLiteral("libc.so"), Qt::MatchStartsWith, 0).isEmpty());
    // Waited for through the signal, since the version list may be filled after the click returns.
    ASSERT_TRUE(versionShown.wait(15000));
    auto *version = control<QListWidget>(Tool::ProcessManager, "列表框_版本信息");
    EXPECT_FALSE(version->findItems(QStringLiteral("产品名称：  coreutils"), Qt::MatchExactly).isEmpty());

    // Refreshing keeps the module list of the clicked process.
    const int moduleCount = modules->topLevelItemCount();
    // After this refresh the modules pane must still hold the same number of rows.
    control(Tool::ProcessManager, "按钮_删除目录")->click();
    EXPECT_EQ(modules->topLevelItemCount(), moduleCount);

    list->clearSelection();
    for (const QString &pid : pids)
        list->findItems(pid, Qt::MatchExactly, 1).value(0)->setSelected(true);
    QSignalSpy filled(window, &ProcessManagerWindow::processListFilled);
    // Ending the three processes must refill the list exactly once. The short wait gives any
    // second refill time to arrive and raise the count.
    control(Tool::ProcessManager, "按钮_结束进程")->click();
    ASSERT_TRUE(filled.wait(10000));
    QTest::qWait(100);
    EXPECT_EQ(filled.count(), 1);
    // Ended processes leave the list even before their parent collects them.
    for (const QString &pid : pids)
        EXPECT_TRUE(list->findItems(pid, Qt::MatchExactly, 1).isEmpty());
    EXPECT_TRUE(dialogs->shown.empty());
    // The sleepers must really have exited within three seconds each.
    for (auto &sleeper : sleepers)
        EXPECT_TRUE(QTest::qWaitFor([&] { return sleeper->state() == QProcess::NotRunning; }, 3000));

    // Asked for 200 pixels of height, the window stays 320 high.
    window->resize(691, 200);
    EXPECT_EQ(window->height(), 320);
}

TEST_F(SystemToolsTest, CdDriveWindowAndTrayEntriesCallTheSameOperations)
{
    sidebar->chooseMenuEntry(QStringLiteral("光驱小管家"));
    QWidget *window = sidebar->router().window(Tool::CdDrive);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(343, 185));
    EXPECT_EQ(control(Tool::CdDrive, "按钮_打开光驱")->text(), QStringLiteral("弹出光驱"));
    control(Tool::CdDrive, "按钮_打开光驱")->click();
    control(Tool::CdDrive, "按钮_关闭光驱")->click();
    sidebar->chooseMenuEntry(QStringLiteral("打开光驱"));
    sidebar->chooseMenuEntry(QStringLiteral("关闭光驱"));
    // The window buttons and the tray entries each opened and closed once, so both counts reach
    // two.
    EXPECT_TRUE(QTest::qWaitFor([&] { return drive->opened == 2 && drive->closed == 2; }, 5000));

    // No drive: the message, from the window and from the tray, and nothing opened.
    control(Tool::CdDrive, "按钮_浏览光盘内容")->click();
    sidebar->chooseMenuEntry(QStringLiteral("浏览光盘内容"));
    // With drive empty, the window button and the tray entry show the same warning, and no URL is
    // opened.
    EXPECT_EQ(shownTexts(), QStringList(2, QStringLiteral("warn:在您的电脑未发现光驱!")));
    EXPECT_EQ(dialogs->shown.at(0).title, QStringLiteral("找不到光驱"));

    drive->drive = QStringLiteral("/dev/sr0");
    drive->root = QStringLiteral("/media/u/DISC");
    sidebar->chooseMenuEntry(QStringLiteral("浏览光盘内容"));
    // With a drive and a disc root set, browsing opens the root as a file URL, which the recorder
    // catches. No new dialog appears, so the count stays at two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !urls.urls.isEmpty(); }, 5000));
    EXPECT_EQ(urls.urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/media/u/DISC"))});
    EXPECT_EQ(dialogs->shown.size(), 2u);
}

TEST_F(SystemToolsTest, TrayBackupAndRestoreRunWithoutAWindowAndEndWithItGone)
{
    ASSERT_TRUE(session->ok());
    const QString archive = dir.file(QStringLiteral("2005-5-28 8时5分7秒.rbak"));
    orvo::systools::test::PrivateDconfSession::dconf({"write", "/org/orvo/tray/value", "'before'"});
    // Scripted answer for the save dialog.
    dialogs->paths.push_back(archive);
    sidebar->chooseMenuEntry(QStringLiteral("备份注册表"));
    QWidget *window = sidebar->router().window(Tool::RegistryBackup);
    ASSERT_NE(window, nullptr);
    // Started from the tray, the window exists but is never put on screen, and it closes by itself
    // once the job is done.
    EXPECT_TRUE(window->testAttribute(Qt::WA_DontShowOnScreen));
    ASSERT_TRUE(waitUntilGone(Tool::RegistryBackup));
    EXPECT_EQ(shownTexts(), QStringList({"save:", "inform:已经成功压缩备份注册表文件!"}));
    EXPECT_EQ(dialogs->shown.at(0).title, QStringLiteral("请输入要保存的注册表备份文件名"));
    EXPECT_EQ(orvo::zip::entryNames(archive).valueOr({}), QStringList{QStringLiteral("RegBack.reg")});

    orvo::systools::test::PrivateDconfSession::dconf({"write", "/org/orvo/tray/value", "'after'"});
    dialogs->shown.clear();
    dialogs->paths.push_back(archive);
    sidebar->chooseMenuEntry(QStringLiteral("恢复注册表"));
    ASSERT_TRUE(waitUntilGone(Tool::RegistryBackup));
    EXPECT_EQ(shownTexts(), QStringList({"open:", "inform:成功恢复您的注册表!"}));
    // The restore brought back the value stored before the backup.
    EXPECT_EQ(orvo::systools::test::PrivateDconfSession::dconf({"read", "/org/orvo/tray/value"}),
              QStringLiteral("'before'"));

    // The sidebar's reminder timer is still running, once per second, after both jobs.
    auto *reminder = sidebar->findChild<QTimer *>(QStringLiteral("时钟_闹铃备忘提醒"));
    ASSERT_NE(reminder, nullptr);
    EXPECT_TRUE(reminder->isActive());
    EXPECT_EQ(reminder->interval(), 1000);
}

TEST_F(SystemToolsTest, CancelledTrayBackupLeavesNothingAndNotAZipIsReported)
{
    // No path is scripted, so the save dialog returns empty as if cancelled, and no archive is
    // written.
    sidebar->chooseMenuEntry(QStringLiteral("备份注册表"));
    ASSERT_TRUE(waitUntilGone(Tool::RegistryBackup));
    EXPECT_EQ(shownTexts(), QStringList({"save:"}));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.rbak")}).isEmpty());

    dialogs->shown.clear();
    const QString text = dir.file(QStringLiteral("not zip.rbak"));
    orvo::test::writeBytes(text, "hello");
    dialogs->paths.push_back(text);
    sidebar->chooseMenuEntry(QStringLiteral("注册表备份专家"));
    auto *window = qobject_cast<RegistryBackupWindow *>(sidebar->router().window(Tool::RegistryBackup));
    ASSERT_NE(window, nullptr);
    // Opened from the menu, the window is shown normally and stays open after a job.
    EXPECT_FALSE(window->testAttribute(Qt::WA_DontShowOnScreen));
    QSignalSpy finished(window, &RegistryBackupWindow::jobFinished);
    control(Tool::RegistryBackup, "按钮_恢复注册表")->click();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(shownTexts(),
              QStringList({"open:", "warn:解压缩您的注册表备份文件失败,请检测备份文件是否正确!"}));
    // The busy picture is hidden again once the job ends, even after a failure.
    EXPECT_FALSE(control<QWidget>(Tool::RegistryBackup, "图片框_备份等待")->isVisible());
    // Gives a window that would close by itself time to do so before the check.
    QTest::qWait(300);
    EXPECT_TRUE(sidebar->router().isOpen(Tool::RegistryBackup)) << "a plain window stays open";

    // The tray's backup entry while the window is open starts a backup in it.
    dialogs->shown.clear();
    dialogs->paths.push_back(dir.file(QStringLiteral("again.rbak")));
    // With the window already open, the tray entry runs the backup in that same window rather than
    // opening another.
    sidebar->chooseMenuEntry(QStringLiteral("备份注册表"));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(shownTexts(), QStringList({"save:", "inform:已经成功压缩备份注册表文件!"}));
    EXPECT_EQ(sidebar->router().window(Tool::RegistryBackup), window);
}

} // namespace

#include "systools_window_test.moc"
