// The log-in, account and disk windows by their control names; the disk
// window against the real test mail servers.
#include "fakepop3.h"
#include "host/toolhost.h"
#include "mail/mailaccount.h"
#include "mailservices.h"
#include "netdisk/accountstore.h"
#include "netdisk/diskoptions.h"
#include "netdisk/mailaccountwindow.h"
#include "netdisk/netdiskloginwindow.h"
#include "netdisk/netdisktool.h"
#include "netdisk/netdiskwindow.h"
#include "support/controls.h"
#include "support/scripteddialogs.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::netdisk;
using orvo::test::findControl;

namespace {

// qWaitFor keeps processing events while it polls. The 20-second default leaves time for real
// server round trips.
bool waitFor(const std::function<bool()> &condition, int ms = 20000)
{
    return QTest::qWaitFor(condition, ms);
}

// Matches an exact title among every dialog shown since the scripted dialogs were installed, not
// just the latest one.
bool saw(const test::ScriptedDialogs &dialogs, const char *title)
{
    for (const auto &shown : dialogs.shown)
        if (shown.title == QString::fromUtf8(title))
            return true;
    return false;
}

} // namespace

// With an empty account table, the log-in window opens the account window as a child. The test
// fills in an account there and then logs in with it.
TEST(NetDiskWindows, EmptyTableLeadsThroughAccountCreationToLogIn)
{
    test::ScratchRunDirectory run;
    auto [dialogs, guard] = test::ScriptedDialogs::install();
    QList<int> opened;
    // The callback records the target it is given, so the test can check that a log-in happened
    // and with which value: 0, the first constructor argument.
    auto *login = new NetDiskLoginWindow(0, [&](int target) { opened << target; });
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    login->start();
    auto *accounts = login->findChild<MailAccountWindow *>();
    ASSERT_NE(accounts, nullptr);
    // The init-capture gives the lambda a plain pointer to the scripted dialogs object. The wait
    // ends once the empty-table dialog has been shown.
    ASSERT_TRUE(waitFor([&, d = &*dialogs] { return saw(*d, "还没有帐号记录"); }));
    EXPECT_TRUE(findControl<QPushButton>(accounts, "按钮_帐号_添加")->isVisibleTo(accounts));
    EXPECT_FALSE(findControl<QPushButton>(accounts, "按钮_帐号_修改")->isVisibleTo(accounts));

    // Typing the address fills in the login name, the receive server and the send port shown
    // below. The receive port is then overwritten with 995 by hand.
    QTest::keyClicks(findControl<QLineEdit>(accounts, "编辑框_邮箱输入"), QStringLiteral("me@example.org"));
    EXPECT_EQ(findControl<QLineEdit>(accounts, "编辑框_登陆帐号")->text(), QStringLiteral("me"));
    EXPECT_EQ(findControl<QLineEdit>(accounts, "编辑框_接收服务器")->text(),
              QStringLiteral("pop3.example.org"));
    EXPECT_EQ(findControl<QLineEdit>(accounts, "编辑框_发送端口")->text(), QStringLiteral("25"));
    findControl<QLineEdit>(accounts, "编辑框_接收端口")->setText(QStringLiteral("995"));
    findControl<QPushButton>(accounts, "按钮_帐号_添加")->click();
    findControl<QPushButton>(accounts, "按钮_帐号_退出")->click();
    // Processes the events that the exit click queued, so the log-in window has reloaded the table
    // before it is checked.
    QCoreApplication::processEvents();

    // The log-in shows the new account and fills the process's account.
    auto *choice = findControl<QComboBox>(login, "组合框_邮箱选择");
    ASSERT_EQ(choice->count(), 1);
    // Records are numbered from 1, so the first stored account carries item data 1.
    EXPECT_EQ(choice->itemData(0).toInt(), 1);
    EXPECT_EQ(mail::currentMailAccount().pop3Port, 995);
    EXPECT_EQ(mail::currentMailAccount().pop3Server, QStringLiteral("pop3.example.org"));

    // The first click has no password. It must show the empty-password dialog and must not call
    // the callback.
    findControl<QPushButton>(login, "按钮_登陆")->click();
    EXPECT_TRUE(saw(*dialogs, "密码不能为空"));
    EXPECT_TRUE(opened.isEmpty());
    findControl<QLineEdit>(login, "编辑框_邮箱密码")->setText(QStringLiteral("secret"));
    findControl<QPushButton>(login, "按钮_登陆")->click();
    EXPECT_EQ(opened, QList<int>{0});
    EXPECT_EQ(mail::currentMailAccount().password, QStringLiteral("secret"));
    // The password reaches the in-process account but must never be written to the run directory's
    // Config.ini.
    EXPECT_FALSE(test::readBytes(run.file(QStringLiteral("Config.ini"))).contains("secret"));
}

// Changes one account in a table of two, then deletes the other. A later modify must not write the
// deleted account's boxes back.
TEST(NetDiskWindows, AccountWindowChangesAndDeletesTheSelectedAccount)
{
    test::ScratchRunDirectory run;
    auto [dialogs, guard] = test::ScriptedDialogs::install();
    // The store is filled inside its own block, so it is closed before the window opens the same
    // file.
    ASSERT_TRUE(AccountStore::createIfMissing(AccountStore::defaultPath()).ok());
    {
        AccountStore store;
        ASSERT_TRUE(store.open(AccountStore::defaultPath()).ok());
        // Judging by the later comparison, the fields are address, login, send server, send port,
        // receive server and receive port.
        ASSERT_TRUE(store.add({"a@b.c", "a", "smtp.b.c", "25", "pop3.b.c", "110"}).ok());
        ASSERT_TRUE(store.add({"d@e.f", "d", "smtp.e.f", "25", "pop3.e.f", "110"}).ok());
    }
    MailAccountWindow window;
    window.show();
    auto *tree = findControl<QTreeWidget>(&window, "树型框_邮箱选择");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    // Selecting the second row loads its fields into the edit boxes. That is why the login box
    // shows d and the modify button is visible.
    tree->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(findControl<QLineEdit>(&window, "编辑框_登陆帐号")->text(), QStringLiteral("d"));
    EXPECT_TRUE(findControl<QPushButton>(&window, "按钮_帐号_修改")->isVisible());
    findControl<QLineEdit>(&window, "编辑框_发送服务器")->setText(QStringLiteral("mail.e.f"));
    findControl<QPushButton>(&window, "按钮_帐号_修改")->click();
    AccountStore check;
    ASSERT_TRUE(check.open(AccountStore::defaultPath()).ok());
    // The change is read back through a fresh store, so it must be on disk. The second record is
    // number 2.
    EXPECT_EQ(check.record(2).smtpServer, QStringLiteral("mail.e.f"));

    // setCurrentItem moves the current item the way a click does. Deletion acts on that item.
    tree->setCurrentItem(tree->topLevelItem(0)); // as a click selects
    // The queued Yes answers the delete confirmation. Its text names the account's address.
    dialogs->answers.push_back(ui::Answer::Yes);
    findControl<QPushButton>(&window, "按钮_删除帐号")->click();
    EXPECT_EQ(dialogs->shown.back().text, QStringLiteral("您真的决定删除a@b.c的帐号吗?"));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("d@e.f"));

    // The boxes may still hold the deleted account: modifying now changes nothing.
    findControl<QPushButton>(&window, "按钮_帐号_修改")->click();
    AccountStore after;
    ASSERT_TRUE(after.open(AccountStore::defaultPath()).ok());
    ASSERT_EQ(after.count(), 1);
    EXPECT_EQ(after.record(1), (AccountRecord{"d@e.f", "d", "mail.e.f", "25", "pop3.e.f", "110"}));
}

// Disk options edited in the account window are stored apart from the account table. The log-in
// copies them into the in-process account.
TEST(NetDiskWindows, AccountWindowKeepsTheDiskOptionsBesideTheTable)
{
    test::ScratchRunDirectory run;
    auto [dialogs, guard] = test::ScriptedDialogs::install();
    ASSERT_TRUE(AccountStore::createIfMissing(AccountStore::defaultPath()).ok());
    {
        AccountStore store;
        ASSERT_TRUE(store.open(AccountStore::defaultPath()).ok());
        ASSERT_TRUE(store.add({"a@b.c", "a", "smtp.b.c", "25", "mail.b.c", "995"}).ok());
    }
    // The table's size is recorded before the edit. If it is unchanged afterwards, the options did
    // not go into the table.
    const qint64 tableSize = QFileInfo(AccountStore::defaultPath()).size();
    {
        MailAccountWindow window;
        window.show();
        findControl<QTreeWidget>(&window, "树型框_邮箱选择")->topLevelItem(0)->setSelected(true);
        auto *folder = findControl<QLineEdit>(&window, "编辑框_IMAP文件夹");
        EXPECT_FALSE(folder->isEnabled());
        // Index 1 of the protocol box enables the folder box and changes the receive port from 995
        // to 993.
        findControl<QComboBox>(&window, "组合框_接收协议")->setCurrentIndex(1);
        EXPECT_TRUE(folder->isEnabled());
        EXPECT_EQ(findControl<QLineEdit>(&window, "编辑框_接收端口")->text(), QStringLiteral("993"));
        folder->setText(QStringLiteral("网盘"));
        findControl<QCheckBox>(&window, "选择框_加密文件")->setChecked(true);
        // The part size is entered in the spin box in MiB. The log-in later turns it into 20 << 20
        // = 20971520 bytes.
        findControl<QSpinBox>(&window, "数字框_分卷大小")->setValue(20);
        findControl<QPushButton>(&window, "按钮_帐号_修改")->click();
    }
    // The window is destroyed before this check, so the options were saved by the modify click.
    EXPECT_EQ(DiskOptions::of(QStringLiteral("a@b.c")),
              (DiskOptions{true, QStringLiteral("网盘"), true, 20}));
    AccountStore check;
    ASSERT_TRUE(check.open(AccountStore::defaultPath()).ok());
    EXPECT_EQ(check.record(1).pop3Port, QStringLiteral("993"));
    EXPECT_EQ(QFileInfo(AccountStore::defaultPath()).size(), tableSize) << "the table keeps its layout";

    // The log-in hands the options to the disk; the passphrase is asked for later.
    NetDiskLoginWindow login(0, [](int) {});
    // No start() and no click happen here. The log-in window's construction alone fills the
    // in-process account with the stored options.
    const mail::MailAccount account = mail::currentMailAccount();
    EXPECT_TRUE(account.useImap);
    EXPECT_EQ(account.diskFolder(), QStringLiteral("网盘"));
    EXPECT_TRUE(account.encryptDisk);
    EXPECT_EQ(account.diskPartSize, qint64(20) << 20);
    EXPECT_TRUE(account.diskPassphrase.isEmpty());
}

// Each test starts with the orvo5 user's mailbox emptied, the test CA trusted by the disk session,
// and that user's POP3 account as the process's account. SetUp fails the test if the servers are
// not reachable.
class DiskWindowServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString problem;
        std::optional<test::MailServices> found = test::mailServices(QStringLiteral("orvo5"), problem);
        ASSERT_TRUE(found.has_value()) << problem.toStdString();
        s = *found;
        // Emptying the mailbox keeps mails left by earlier tests out of this test's counts.
        s.emptyMailbox();
        diskSession().setTrustedCertificates(s.ca);
        mail::setCurrentMailAccount(s.account);
    }

    test::MailServices s;
    test::ScratchRunDirectory run;
    QTemporaryDir files;
};

// Walks the disk window through upload by button and by drop, refusal cases, download and deletion
// against the real POP3 server.
TEST_F(DiskWindowServerTest, UploadListDownloadAndDeleteThroughTheControls)
{
    auto [dialogs, guard] = test::ScriptedDialogs::install();
    // The foreign mail is not a disk file. It must stay out of the list and survive the delete-all
    // at the end.
    s.deliver("From: x@example.org\r\nSubject: foreign\r\n\r\nhello\r\n");
    NetDiskWindow window({});
    window.show();
    window.start();
    auto *tree = findControl<QTreeWidget>(&window, "树型框_目录显示");
    auto *list = findControl<QListWidget>(&window, "文件显示区");
    auto *statusLine = findControl<QLabel>(&window, "标签_说明显示");
    // The list of files comes from a scan that runs after start(). Every check waits for the scan
    // to end first.
    ASSERT_TRUE(waitFor([&] { return !window.fetchRunning(); }));
    EXPECT_EQ(statusLine->text(), QString::fromUtf8(" ::: 获取riRe数据成功!"));
    // The directory tree has five top-level items, and the first one is selected after the scan.
    // Uploads go into that item.
    ASSERT_EQ(tree->topLevelItemCount(), 5);
    EXPECT_TRUE(tree->topLevelItem(0)->isSelected());

    // Upload by button into "我的图片", then by drop.
    const QString first = files.filePath(QString::fromUtf8("图片一.jpg"));
    test::writeBytes(first, QByteArray(100000, 'p'));
    // The scripted file dialog returns the queued path to the upload button.
    dialogs->paths.push_back(first);
    findControl<QPushButton>(&window, "按钮_上传文件")->click();
    ASSERT_TRUE(waitFor([&, d = &*dialogs] { return saw(*d, "上传成功"); }));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("图片一.jpg"));

    const QString second = files.filePath(QStringLiteral("b.txt"));
    test::writeBytes(second, "dropped");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(second)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The drag-enter must be accepted, or the viewport would never receive the drop.
    QCoreApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QCoreApplication::sendEvent(list->viewport(), &drop);
    // Right after the drop, the list is hidden behind the wait box. It is visible again only when
    // the upload ends, so the wait needs both conditions.
    EXPECT_FALSE(list->isVisible()); // the wait box covers it until the upload ends
    ASSERT_TRUE(waitFor([&] { return list->count() == 2 && list->isVisible(); }));

    // Files uploaded since the scan cannot be deleted yet; the status says why.
    list->setCurrentRow(0);
    dialogs->answers.push_back(ui::Answer::Yes);
    findControl<QPushButton>(&window, "按钮_删除文件")->click();
    // The refused delete re-enables the list without removing anything. The status line gives the
    // reason.
    ASSERT_TRUE(waitFor([&] { return list->isEnabled(); }));
    EXPECT_TRUE(statusLine->text().contains(QString::fromUtf8("上次[刷新]之后上传")))
        << statusLine->text().toStdString();
    EXPECT_EQ(list->count(), 2);

    // A second upload of the same name is refused.
    dialogs->paths.push_back(first);
    // The second upload of the same path is refused with a dialog, so no wait is needed.
    findControl<QPushButton>(&window, "按钮_上传文件")->click();
    EXPECT_TRUE(saw(*dialogs, "文件已经存在!"));

    // Refresh, then download the first file byte for byte.
    findControl<QPushButton>(&window, "按钮_刷新")->click();
    // The refresh rescans the mailbox. After it, both uploads are in the list and can be deleted.
    ASSERT_TRUE(waitFor([&] { return !window.fetchRunning() && list->count() == 2 && list->isEnabled(); }));
    list->setCurrentRow(0);
    EXPECT_TRUE(
        findControl<QLabel>(&window, "标签_文件说明")->text().startsWith(QString::fromUtf8(" 文件大小:")));
    const QString saved = files.filePath(QStringLiteral("saved.jpg"));
    dialogs->paths.push_back(saved);
    // The queued No answers the yes/no question the download asks after the save-path dialog.
    dialogs->answers.push_back(ui::Answer::No);
    findControl<QPushButton>(&window, "按钮_下载文件")->click();
    ASSERT_TRUE(waitFor([&, d = &*dialogs] { return saw(*d, "下载成功"); }));
    EXPECT_EQ(test::readBytes(saved), QByteArray(100000, 'p'));
    EXPECT_EQ(statusLine->text(), QString::fromUtf8(" ::: 下载远程文件成功!"));

    // Delete both by selection; the foreign mail stays.
    list->selectAll();
    // selectAll, together with a single Yes, deletes both files in one job.
    dialogs->answers.push_back(ui::Answer::Yes);
    findControl<QPushButton>(&window, "按钮_删除文件")->click();
    ASSERT_TRUE(waitFor([&] { return list->isEnabled() && list->count() == 0; }));
    EXPECT_EQ(statusLine->text(), QString::fromUtf8(" ::: 文件删除成功!"));
    // Only the foreign mail is left in the Maildir.
    EXPECT_EQ(s.mailFiles().size(), 1);
}

// An encrypted file split into parts is sent over IMAP and downloaded again. Then one part is
// removed behind the disk's back, and the orphaned parts are cleaned up.
TEST_F(DiskWindowServerTest, SealedFileInPartsOverImapAndItsOrphans)
{
    auto [dialogs, guard] = test::ScriptedDialogs::install();
    mail::MailAccount account = s.imapAccount(QStringLiteral("INBOX"));
    account.encryptDisk = true;
    // With 1 MiB parts, the file of (2 << 20) + 77 = 2097229 bytes goes out as three mails: 1 MiB,
    // 1 MiB and 77 bytes. That is why three mail files are expected.
    account.diskPartSize = 1 << 20;
    mail::setCurrentMailAccount(account);
    NetDiskWindow window({});
    window.show();
    window.start();
    auto *list = findControl<QListWidget>(&window, "文件显示区");
    ASSERT_TRUE(waitFor([&] { return !window.fetchRunning(); }));

    // The passphrase is asked for once, at the first upload.
    const QByteArray content = test::randomBytes((2 << 20) + 77, 8);
    const QString path = files.filePath(QStringLiteral("大.bin"));
    test::writeBytes(path, content);
    // The passphrase dialog takes its answer from the inputs queue.
    dialogs->inputs.push_back(QStringLiteral("窗口口令"));
    dialogs->paths.push_back(path);
    findControl<QPushButton>(&window, "按钮_上传文件")->click();
    ASSERT_TRUE(waitFor([&, d = &*dialogs] { return saw(*d, "上传成功"); }));
    EXPECT_TRUE(saw(*dialogs, "加密口令"));
    EXPECT_EQ(s.mailFiles().size(), 3);
    EXPECT_FALSE(test::readBytes(run.file(QStringLiteral("Config.ini"))).contains("窗口口令"));

    findControl<QPushButton>(&window, "按钮_刷新")->click();
    ASSERT_TRUE(waitFor([&] { return !window.fetchRunning() && list->count() == 1 && list->isEnabled(); }));
    list->setCurrentRow(0);
    const QString saved = files.filePath(QStringLiteral("saved.bin"));
    dialogs->paths.push_back(saved);
    dialogs->answers.push_back(ui::Answer::No);
    // Only the dialogs shown after this count are checked, so the passphrase asked for at upload
    // is not counted against the download.
    const qsizetype asked = dialogs->shown.size();
    findControl<QPushButton>(&window, "按钮_下载文件")->click();
    ASSERT_TRUE(waitFor([&, d = &*dialogs] { return saw(*d, "下载成功"); }));
    EXPECT_EQ(test::readBytes(saved), content);
    for (qsizetype i = asked; i < dialogs->shown.size(); ++i)
        EXPECT_NE(dialogs->shown[i].title, QStringLiteral("加密口令")) << "asked once per session";

    // A part goes missing: the next list offers the rest for deletion.
    ASSERT_EQ(s.removeMailsContaining("part=1/3"), 1);
    // The Yes answers the refresh's question about the incomplete file. Accepting it deletes the
    // two remaining parts, which leaves the Maildir empty.
    dialogs->answers.push_back(ui::Answer::Yes);
    findControl<QPushButton>(&window, "按钮_刷新")->click();
    ASSERT_TRUE(waitFor([&, d = &*dialogs] { return saw(*d, "不完整的文件"); }));
    ASSERT_TRUE(waitFor([&] { return list->isEnabled() && s.mailFiles().isEmpty(); }));
    EXPECT_EQ(list->count(), 0);
}

// While a scan runs, closing the window is refused with a dialog. Once the scan is cancelled, a
// close deletes the window.
TEST_F(DiskWindowServerTest, CloseGuardHoldsDuringTheScanUntilCancelled)
{
    auto [dialogs, guard] = test::ScriptedDialogs::install();
    // Three hundred mails keep the scan running long enough for the close to happen during it.
    for (int i = 0; i < 300; ++i)
        s.deliver("From: x@example.org\r\nSubject: foreign\r\n\r\nhello\r\n");
    auto *window = new NetDiskWindow({});
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<NetDiskWindow> alive = window;
    window->show();
    window->start();
    // Right after start(), the scan is already running.
    ASSERT_TRUE(window->fetchRunning());
    // The first close is refused. The QPointer shows that the window was not deleted.
    window->close();
    EXPECT_TRUE(saw(*dialogs, "请先退出数据刷新!"));
    ASSERT_TRUE(alive);
    findControl<QPushButton>(window, "按钮_取消数据读取")->click();
    window->close();
    // WA_DeleteOnClose deletes the window after the close, and the QPointer then becomes null.
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); }, 2000));
}

// A 24 MiB download is cancelled partway through, leaving no file behind. The account-change menu
// action then calls the callback and closes the window.
TEST_F(DiskWindowServerTest, DownloadCancelsAndAccountChangeHandsOverToTheLogIn)
{
    auto [dialogs, guard] = test::ScriptedDialogs::install();
    const QString big = files.filePath(QStringLiteral("big.bin"));
    test::writeBytes(big, QByteArray(24 << 20, 'b'));
    // The file is sent directly through the disk session into the folder that the second tree item
    // shows.
    ASSERT_EQ(diskSession().send(s.account, QString::fromUtf8("我的软件"), big).code<SendOutcome>(),
              SendOutcome::Sent);

    int changes = 0;
    // The callback counts account changes. The action that triggers it should also close the
    // window.
    auto *window = new NetDiskWindow([&] { ++changes; });
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<NetDiskWindow> alive = window;
    window->show();
    window->start();
    ASSERT_TRUE(waitFor([&] { return !window->fetchRunning(); }));
    auto *tree = findControl<QTreeWidget>(window, "树型框_目录显示");
    auto *list = findControl<QListWidget>(window, "文件显示区");
    tree->setCurrentItem(tree->topLevelItem(1));
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);

    const QString target = files.filePath(QStringLiteral("never.bin"));
    dialogs->paths.push_back(target);
    findControl<QPushButton>(window, "按钮_下载文件")->click();
    auto *progress = findControl<QProgressBar>(window, "进度条_下载进度");
    // The wait ends on the first progress, or on the list reappearing if the download finished too
    // fast to show any.
    ASSERT_TRUE(waitFor([&] { return progress->value() > 0 || list->isVisible(); }));
    EXPECT_TRUE(findControl<QLabel>(window, "标签_下载字节")->text().endsWith(QStringLiteral("K")));
    // After the cancel, the list reappears, the status line reports the cancellation, and the
    // target file must not exist.
    findControl<QPushButton>(window, "按钮_取消下载")->click();
    auto *statusLine = findControl<QLabel>(window, "标签_说明显示");
    ASSERT_TRUE(waitFor([&] { return list->isVisible(); }));
    EXPECT_EQ(statusLine->text(), QString::fromUtf8(" ::: 您取消了riRe文件下载!"));
    EXPECT_FALSE(QFile::exists(target));

    // The action is found by its menu text and triggered directly.
    for (QAction *action : window->findChildren<QAction *>())
        if (action->text() == QString::fromUtf8("更改帐号(&M)"))
            action->trigger();
    // The callback ran exactly once, and the window, set to delete on close, is gone within 2
    // seconds.
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); }, 2000));
}

// Clicks on other jobs during the scan each get a wait dialog. They do not replace the scan's own
// wait box and do not start their own work.
TEST_F(DiskWindowServerTest, RequestsDuringAJobAreAnsweredNotDropped)
{
    auto [dialogs, guard] = test::ScriptedDialogs::install();
    NetDiskWindow window({});
    window.show();
    window.start();
    // The scan is running from start(), so both clicks below land during it.
    ASSERT_TRUE(window.fetchRunning());
    auto *scanBox = findControl<QWidget>(&window, "传输等待框_取结构数据");
    const QString file = files.filePath(QStringLiteral("late.txt"));
    test::writeBytes(file, "late");
    dialogs->paths.push_back(file);
    // The upload click is answered before its file dialog opens, so the queued path stays unused.
    findControl<QPushButton>(&window, "按钮_上传文件")->click();
    findControl<QPushButton>(&window, "按钮_创建目录")->click();
    int told = 0;
    for (const auto &shown : dialogs->shown)
        told += shown.title == QString::fromUtf8("请稍候");
    // One wait dialog for the upload and one for creating a directory.
    EXPECT_EQ(told, 2) << "each request gets an answer";
    EXPECT_TRUE(scanBox->isVisible()) << "the scan keeps its wait box";
    EXPECT_EQ(dialogs->paths.size(), 1) << "no file was asked for";
    ASSERT_TRUE(waitFor([&] { return !window.fetchRunning(); }));
    EXPECT_TRUE(s.mailFiles().isEmpty());
}

// Two mailboxes whose servers number their UIDLs 1, 2, ...: the same UIDL
// names a mail in each of them.
TEST(NetDiskTwoMailboxes, JobsStayWithTheMailboxTheirListCameFrom)
{
    // Each mailbox is renumbered and given one mail, so both hold a mail with the same first UIDL.
    // A delete in one must not reach the other.
    QString problem;
    std::optional<test::MailServices> a = test::mailServices(QStringLiteral("orvo10"), problem);
    ASSERT_TRUE(a.has_value()) << problem.toStdString();
    std::optional<test::MailServices> b = test::mailServices(QStringLiteral("orvo11"), problem);
    ASSERT_TRUE(b.has_value()) << problem.toStdString();
    test::ScratchRunDirectory run;
    QTemporaryDir files;
    auto [dialogs, guard] = test::ScriptedDialogs::install();
    // Renumbering both mailboxes makes each server start its UIDLs at 1 again.
    a->emptyAndRenumber();
    b->emptyAndRenumber();
    // Only mailbox A's CA is installed, and it is used for both mailboxes.
    diskSession().setTrustedCertificates(a->ca);
    const QString inA = files.filePath(QStringLiteral("a.txt"));
    const QString inB = files.filePath(QStringLiteral("b.txt"));
    test::writeBytes(inA, "mailbox A");
    test::writeBytes(inB, "mailbox B");
    ASSERT_EQ(diskSession().send(a->account, QString::fromUtf8("我的图片"), inA).code<SendOutcome>(),
              SendOutcome::Sent);
    ASSERT_EQ(diskSession().send(b->account, QString::fromUtf8("我的图片"), inB).code<SendOutcome>(),
              SendOutcome::Sent);

    mail::setCurrentMailAccount(a->account);
    NetDiskWindow window({});
    window.show();
    window.start();
    auto *list = findControl<QListWidget>(&window, "文件显示区");
    // The window scans mailbox A, the process's account when start() runs.
    ASSERT_TRUE(waitFor([&] { return !window.fetchRunning() && list->isEnabled(); }));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("a.txt"));

    // Choosing the other account in the log-in window changes the process's
    // account, not the mailbox this window's list came from.
    mail::setCurrentMailAccount(b->account);
    // The delete runs after the process's account has been switched to B. It must still go to A,
    // the mailbox the list was scanned from.
    list->setCurrentRow(0);
    dialogs->answers.push_back(ui::Answer::Yes);
    findControl<QPushButton>(&window, "按钮_删除文件")->click();
    ASSERT_TRUE(waitFor([&] { return list->isEnabled() && list->count() == 0; }));
    EXPECT_EQ(findControl<QLabel>(&window, "标签_说明显示")->text(), QString::fromUtf8(" ::: 文件删除成功!"));
    EXPECT_TRUE(a->mailFiles().isEmpty());
    // A is empty and B still has its mail, even though B's mail has the same UIDL.
    EXPECT_EQ(b->mailFiles().size(), 1) << "the other mailbox's mail with the same UIDL stays";

    // A log-in for the other mailbox turns the window to it with a new scan.
    window.useAccount(b->account);
    // After useAccount, a new scan lists B's file, and the window reports B's address.
    ASSERT_TRUE(waitFor([&] { return !window.fetchRunning() && list->isEnabled() && list->count() == 1; }));
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("b.txt"));
    EXPECT_EQ(window.account().address, b->account.address);
}

// A scan cut off partway through reports the failure and shows none of the files it read before
// the break.
TEST(NetDiskBrokenScan, AScanThatBreaksOffShowsTheFailureAndNoPartialList)
{
    test::ScratchRunDirectory run;
    auto [dialogs, guard] = test::ScriptedDialogs::install();
    QList<test::FakeMail> mails;
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        mails.append({QByteArray(name),
                      test::fakeDiskMail(QString::fromLatin1(name), QString::fromUtf8("我的图片"), name)});
    test::FakePop3Server::Script script;
    // The fake server breaks off on TOP 3 3, the header request for the third mail. By then the
    // first two mails have been read.
    script.onCommand = [](int, const QByteArray &command) {
        return command == "TOP 3 3" ? test::FakePop3Server::Reply::BreakOff
                                    : test::FakePop3Server::Reply::Normal;
    };
    test::FakePop3Server server(mails, script);
    mail::setCurrentMailAccount(server.account());
    NetDiskWindow window({});
    window.show();
    window.start();
    auto *list = findControl<QListWidget>(&window, "文件显示区");
    ASSERT_TRUE(waitFor([&] { return !window.fetchRunning() && list->isEnabled(); }));
    const QString status = findControl<QLabel>(&window, "标签_说明显示")->text();
    EXPECT_TRUE(status.startsWith(QString::fromUtf8(" ::: 获取riRe数据失败"))) << status.toStdString();
    // a.txt and b.txt were read before the break, yet the list stays empty.
    EXPECT_EQ(list->count(), 0);
}

namespace {

// What the disk tool needs of the sidebar: its router.
class RouterOnlyHost : public ToolHost {
public:
    // Only the router does anything. Every other host member returns null or ignores its
    // arguments.
    ToolRouter &router() override { return m_router; }
    QWidget *hostWindow() override { return nullptr; }
    QSystemTrayIcon *trayIcon() const override { return nullptr; }
    void addReminderTickHook(std::function<void()>) override {}
    void setTrayEntryAction(const QString &, std::function<void()>) override {}
    void setButtonAction(const QString &, std::function<void()>) override {}
    QTreeWidget *quickLaunchTree() const override { return nullptr; }
    QTreeWidget *commonToolsTree() const override { return nullptr; }
    void whenLaunchTreesMade(std::function<void()>) override {}
    QAbstractButton *runProgramButton() const override { return nullptr; }

private:
    // The router is built with two functions that do nothing.
    ToolRouter m_router{{[] {}, [] {}}};
};

} // namespace

// Two log-ins through the installed tool: the first opens the disk window, and the second, for
// another mailbox, turns the same window to that mailbox.
TEST(NetDiskTool, ALogInForAnotherMailboxTurnsTheOpenDiskWindowToIt)
{
    test::ScratchRunDirectory run;
    auto [dialogs, guard] = test::ScriptedDialogs::install();
    // Each fake POP3 server holds one disk mail named after the file it carries.
    auto server = [](const char *name) {
        return std::make_unique<test::FakePop3Server>(
            QList<test::FakeMail>{
                {"1", test::fakeDiskMail(QString::fromLatin1(name), QString::fromUtf8("我的图片"), name)}},
            test::FakePop3Server::Script{});
    };
    const auto first = server("first.txt");
    const auto second = server("second.txt");
    ASSERT_TRUE(AccountStore::createIfMissing(AccountStore::defaultPath()).ok());
    {
        AccountStore store;
        ASSERT_TRUE(store.open(AccountStore::defaultPath()).ok());
        for (const auto *s : {first.get(), second.get()}) {
            const mail::MailAccount a = s->account();
            ASSERT_TRUE(store
                            .add({QStringLiteral("u%1@fake.test").arg(a.pop3Port), a.login, a.pop3Server,
                                  QStringLiteral("25"), a.pop3Server, QString::number(a.pop3Port)})
                            .ok());
        }
    }
    RouterOnlyHost host;
    // Installing the tool registers its windows with the host's router. The log-in window is then
    // opened through the router.
    installNetDiskTool(host);
    // Opens a log-in window each time, picks the account at the given combo index, and logs in
    // with a password.
    auto logIn = [&](int choice) {
        auto *login = qobject_cast<NetDiskLoginWindow *>(host.router().openOwned(Tool::Login, nullptr));
        ASSERT_NE(login, nullptr);
        findControl<QComboBox>(login, "组合框_邮箱选择")->setCurrentIndex(choice);
        findControl<QLineEdit>(login, "编辑框_邮箱密码")->setText(QStringLiteral("pw"));
        findControl<QPushButton>(login, "按钮_登陆")->click();
    };
    logIn(0);
    auto *disk = qobject_cast<NetDiskWindow *>(host.router().window(Tool::NetDisk));
    ASSERT_NE(disk, nullptr);
    auto *list = findControl<QListWidget>(disk, "文件显示区");
    ASSERT_TRUE(waitFor([&] { return !disk->fetchRunning() && list->isEnabled() && list->count() == 1; }));
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("first.txt"));

    // Logging in to the other mailbox turns the open window to it.
    logIn(1);
    // The second log-in reuses the open disk window instead of making a new one.
    EXPECT_EQ(host.router().window(Tool::NetDisk), disk);
    ASSERT_TRUE(waitFor([&] {
        return !disk->fetchRunning() && list->isEnabled() && list->count() == 1 &&
               list->item(0)->text() == QStringLiteral("second.txt");
    }));
    EXPECT_EQ(disk->account().pop3Port, second->account().pop3Port);
    // The disk window is closed at the end. It is not deleted here.
    disk->close();
}
