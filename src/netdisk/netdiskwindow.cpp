/*
 * Shows a mailbox used as a file store: directories in a tree and the selected directory's files
 * in a list, both drawn from an index fetched from the mailbox. Fetching, sending (an upload or a
 * new directory), downloading and deleting each run as a job on DiskJobs, whose work is posted to
 * the shared POP3 client's queue. While a job runs the window shows a wait box or disables the
 * tree and list, and the matching *Finished handler restores them. Commands refuse to start while
 * a job runs; an account change that arrives during a job is parked in m_pendingAccount and
 * applied from jobEnded. A deletion marks entries as the server accepts them, and rolls the index
 * back to a snapshot if the server never commits.
 */
#include "netdisk/netdiskwindow.h"

#include "core/clock.h"
#include "core/pathbytes.h"
#include "core/rundir.h"
#include "mail/mailaccount.h"
#include "mail/mimeengine.h"
#include "mail/pop3client.h"
#include "mail/smtpsender.h"
#include "netdisk/droppath.h"
#include "netdisk/netdiskloginwindow.h"
#include "netdisk/passwordmemory.h"
#include "ui/bringtofront.h"
#include "ui/busyindicator.h"
#include "ui/dialogs.h"

#include "ui_netdiskwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <optional>

namespace orvo::netdisk {

namespace {

// Tree items at indexes below this are the fixed system directories and survive rebuilds; items
// from this index on are mailbox directories that get removed and rebuilt.
constexpr int SystemDirectoryCount = 5;
const QString Signature = QStringLiteral(" - Orvo");
const QString Welcome = QStringLiteral(" ::: 欢迎使用Plumo,希望得到大家的支持!");
const QString FileWelcome =
    QStringLiteral(" 欢迎使用riRe网络U盘: 选择左边的目录查看文件, 把文件拖到这里即可上传");
const QString RefreshHint =
    QStringLiteral(" ::: riRe文件下载失败!可能是邮件序号发生改变,请点击左边的[刷新],再下载改文件!");

// Icons are read from the Qt resource path :/netdisk/.
QIcon picture(const QString &name)
{
    return QIcon(QStringLiteral(":/netdisk/") + name);
}

} // namespace

DiskSession &diskSession()
{
    // One session, built on the shared POP3 client and SMTP sender, is used by every disk window.
    static DiskSession session(mail::Pop3Client::shared(), mail::SmtpSender::shared());
    return session;
}

void NetDiskWindow::connectJobs()
{
    connect(m_jobs, &DiskJobs::fetchProgress, this, &NetDiskWindow::showFetchProgress);
    connect(m_jobs, &DiskJobs::downloadProgress, this, &NetDiskWindow::showDownloadProgress);
    connect(m_jobs, &DiskJobs::deletedSoFar, this, &NetDiskWindow::showDeletedSoFar);
    // Progress signals all arrive before their job's result.
    const auto thenEnd = [this](auto show) {
        return [this, show](const auto &result) {
            show(result);
            jobEnded();
        };
    };
    connect(m_jobs, &DiskJobs::fetched, this, thenEnd([this](const FetchResult &r) { fetchFinished(r); }));
    connect(m_jobs, &DiskJobs::sent, this,
            thenEnd([this](const SendResult &r) { sendFinished(r, m_sendDirectory, m_sendFile); }));
    connect(m_jobs, &DiskJobs::downloaded, this,
            thenEnd([this](const DownloadResult &r) { downloadFinished(r, m_savePath); }));
    connect(m_jobs, &DiskJobs::removed, this,
            thenEnd([this](const DeleteResult &r) { deletionFinished(r, QList<DiskEntry>(m_deleting)); }));
}

void NetDiskWindow::jobEnded()
{
    // A handler may itself start another job, such as the refresh after a deletion; in that case
    // the switch waits for that job's end.
    if (m_pendingAccount && !m_jobs->isRunning())
        switchToPendingAccount();
}

NetDiskWindow::NetDiskWindow(std::function<void()> changeAccount, QWidget *owner)
    : QWidget(owner, Qt::Window), m_ui(std::make_unique<Ui::NetDiskWindow>()),
      m_changeAccount(std::move(changeAccount)), m_account(mail::currentMailAccount()),
      m_jobs(new DiskJobs(
          diskSession(), [](std::function<void()> work) { mail::Pop3Client::shared().post(std::move(work)); },
          this))
{
    m_ui->setupUi(this);
    setFixedSize(size());
    // The MIME module loads here, on the window thread, not inside a job.
    std::ignore = mail::mimeEngine();
    buildImageLists();
    addSystemDirectories();
    buildMenus();
    // The background frame stays hidden until a wait box is shown.
    m_ui->外型框_背景1->hide();
    m_dropTimer.setObjectName(QStringLiteral("时钟_拖放延时调用"));
    m_dropTimer.setSingleShot(true);
    connectJobs();
    // A drop is uploaded only when this single-shot timer fires, 500 ms after dropped(), so the
    // drop event has finished first.
    connect(&m_dropTimer, &QTimer::timeout, this, [this] { SendDiskMail(m_pendingDrop); });

    connect(m_ui->按钮_刷新, &QPushButton::clicked, this, [this] {
        // Refreshing is refused with a message while busy; refresh() on its own would return
        // without one.
        if (!refuseWhileBusy())
            refresh();
    });
    connect(m_ui->按钮_创建目录, &QPushButton::clicked, this, &NetDiskWindow::createDirectory);
    connect(m_ui->按钮_删除目录, &QPushButton::clicked, this, &NetDiskWindow::deleteDirectory);
    connect(m_ui->按钮_上传文件, &QPushButton::clicked, this, &NetDiskWindow::uploadCommand);
    connect(m_ui->按钮_下载文件, &QPushButton::clicked, this, &NetDiskWindow::downloadCommand);
    connect(m_ui->按钮_删除文件, &QPushButton::clicked, this, &NetDiskWindow::deleteFiles);
    connect(m_ui->按钮_刷新目录, &QPushButton::clicked, this, &NetDiskWindow::ShowDirectoryFiles);
    connect(m_ui->按钮_取消数据读取, &QPushButton::clicked, this, [this] {
        m_jobs->stop();
        m_fetchRunning = false; // the window may close now; the scan ends at its next mail
    });
    // Cancelling a download only asks the job to stop; its result still arrives through
    // downloaded.
    connect(m_ui->按钮_取消下载, &QPushButton::clicked, this, [this] { m_jobs->stop(); });
    connect(m_ui->图形按钮_最小化, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(m_ui->图形按钮_关闭窗口, &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_ui->图形按钮4, &QAbstractButton::clicked, this, &NetDiskWindow::openHelp);
    connect(m_ui->树型框_目录显示, &QTreeWidget::itemSelectionChanged, this,
            &NetDiskWindow::ShowDirectoryFiles);
    connect(m_ui->文件显示区, &QListWidget::currentItemChanged, this, &NetDiskWindow::showFileInformation);
    connect(m_ui->文件显示区, &QListWidget::itemDoubleClicked, this, &NetDiskWindow::downloadCommand);

    m_ui->树型框_目录显示->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->树型框_目录显示, &QWidget::customContextMenuRequested, this,
            [this] { m_directoryMenu->popup(QCursor::pos()); });
    m_ui->文件显示区->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->文件显示区, &QWidget::customContextMenuRequested, this,
            [this] { m_fileMenu->popup(QCursor::pos()); });
    m_ui->文件显示区->setAcceptDrops(true);
    m_ui->文件显示区->viewport()->setAcceptDrops(true);
    // Drag and drop events reach the list's viewport rather than the list itself, so the filter is
    // installed there.
    m_ui->文件显示区->viewport()->installEventFilter(this);
}

NetDiskWindow::~NetDiskWindow()
{
    // A job still running is told to stop and ends on its own (DiskJobs).
    ui::BusyIndicator(0);
}

void NetDiskWindow::buildImageLists()
{
    // Directory icons are 16 px and file icons 32 px.
    m_ui->树型框_目录显示->setIconSize(QSize(16, 16));
    m_ui->文件显示区->setIconSize(QSize(32, 32));
}

void NetDiskWindow::addSystemDirectories()
{
    // Each system directory gets the icon tree_<image>.svg.
    for (const SystemDirectory &directory : SystemDirectories) {
        auto *item = new QTreeWidgetItem(QStringList{QString::fromUtf8(directory.name)});
        item->setIcon(0, picture(QStringLiteral("tree_%1.svg").arg(directory.image)));
        m_ui->树型框_目录显示->addTopLevelItem(item);
    }
}

QTreeWidgetItem *NetDiskWindow::addDirectoryItem(const QString &name)
{
    auto *item = new QTreeWidgetItem(QStringList{name});
    QIcon icon;
    // Mailbox directories use tree_0 normally and tree_1 when selected.
    icon.addFile(QStringLiteral(":/netdisk/tree_0.svg"), {}, QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/netdisk/tree_1.svg"), {}, QIcon::Selected, QIcon::Off);
    item->setIcon(0, icon);
    m_ui->树型框_目录显示->addTopLevelItem(item);
    return item;
}

void NetDiskWindow::buildMenus()
{
    m_userMenu = new QMenu(QStringLiteral("&U.用户登陆 "), this);
    // Changing the account runs the callback, which opens the log-in, and then closes this window.
    m_userMenu->addAction(QStringLiteral("更改帐号(&M)"), this, [this] {
        if (m_changeAccount)
            m_changeAccount();
        close();
    });
    m_userMenu->addAction(QStringLiteral("退    出(&X)"), this, &QWidget::close);
    m_directoryMenu = new QMenu(QStringLiteral("&P.目录管理 "), this);
    m_directoryMenu->addAction(QStringLiteral("刷    新(&R)"), this, [this] {
        if (!refuseWhileBusy())
            refresh();
    });
    m_directoryMenu->addAction(QStringLiteral("创建目录(&N)"), this, &NetDiskWindow::createDirectory);
    m_directoryMenu->addAction(QStringLiteral("删除目录(&T)"), this, &NetDiskWindow::deleteDirectory);
    m_fileMenu = new QMenu(QStringLiteral("    &F.文件管理    "), this);
    m_fileMenu->addAction(QStringLiteral("刷新目录文件(&L)"), this, &NetDiskWindow::ShowDirectoryFiles);
    m_fileMenu->addAction(QStringLiteral("上传文件(&F)"), this, &NetDiskWindow::uploadCommand);
    m_fileMenu->addAction(QStringLiteral("下载文件(&D)"), this, &NetDiskWindow::downloadCommand);
    m_fileMenu->addAction(QStringLiteral("删除文件(&K)"), this, &NetDiskWindow::deleteFiles);
    connect(m_ui->图形按钮1, &QAbstractButton::clicked, this,
            [this] { showMenu(m_userMenu, m_ui->图形按钮1); });
    connect(m_ui->图形按钮2, &QAbstractButton::clicked, this,
            [this] { showMenu(m_directoryMenu, m_ui->图形按钮2); });
    connect(m_ui->图形按钮3, &QAbstractButton::clicked, this,
            [this] { showMenu(m_fileMenu, m_ui->图形按钮3); });
}

void NetDiskWindow::showMenu(QMenu *menu, QWidget *button)
{
    // The menu opens 10 px right of the button's left edge and one button height below its top,
    // using button 1's height for all three menus.
    menu->popup(mapToGlobal(QPoint(button->x() + 10, button->y() + m_ui->图形按钮1->height())));
}

void NetDiskWindow::openHelp()
{
    // The help file is opened from the data path with the system's default handler.
    QDesktopServices::openUrl(QUrl::fromLocalFile(dataPath(QStringLiteral("/使用说明.chm"))));
}

// Deletion mode is reset and the first fetch starts once the window is shown.
void NetDiskWindow::start()
{
    ui::BringToFront(this);
    m_directoryDeleteMode = false;
    refresh();
}

void NetDiskWindow::status(const QString &text)
{
    // The label is set only when its text actually changes.
    if (m_ui->标签_说明显示->text() != text)
        m_ui->标签_说明显示->setText(text);
}

// kind picks which box is shown; any value other than upload or download shows the structure box.
// The tree and list are disabled until HideWaitBox.
void NetDiskWindow::ShowWaitBox(const QString &title, int kind)
{
    ui::BusyIndicator(1);
    m_ui->标签_等待标题->setText(title);
    m_ui->进度条_下载进度->setValue(0);
    m_ui->进度条_更新U盘数据->setValue(0);
    m_ui->传输等待框_上传->hide();
    m_ui->传输等待框_下载->hide();
    m_ui->传输等待框_取结构数据->hide();
    m_ui->树型框_目录显示->setEnabled(false);
    m_ui->标签_下载字节->clear();
    m_ui->文件显示区->setEnabled(false);
    m_ui->文件显示区->hide();
    QWidget *box = kind == UploadWait     ? m_ui->传输等待框_上传
                   : kind == DownloadWait ? m_ui->传输等待框_下载
                                          : m_ui->传输等待框_取结构数据;
    box->show();
    m_ui->外型框_背景1->show();
}

// This also ends the busy indicator that ShowWaitBox started.
void NetDiskWindow::HideWaitBox()
{
    m_ui->树型框_目录显示->setEnabled(true);
    m_ui->文件显示区->setEnabled(true);
    m_ui->文件显示区->show();
    m_ui->外型框_背景1->hide();
    ui::BusyIndicator(0);
}

QString NetDiskWindow::selectedDirectory() const
{
    const QList<QTreeWidgetItem *> selected = m_ui->树型框_目录显示->selectedItems();
    // Returns the first selected item's name, or an empty string when nothing is selected.
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

void NetDiskWindow::ShowDirectoryFiles()
{
    QListWidget *list = m_ui->文件显示区;
    list->clear();
    // The index filters files by both the directory name and the account's address.
    for (const ListedFile &file : m_index.filesOf(selectedDirectory(), m_account.address)) {
        // Names come from mails anyone can send: only a bare file name is shown.
        auto *item = new QListWidgetItem(picture(QStringLiteral("file_%1.svg").arg(file.icon)),
                                         safeFileName(file.caption));
        // The mail number is kept in UserRole; download, delete and the info line look the entry
        // up by it.
        item->setData(Qt::UserRole, file.messageNumber);
        list->addItem(item);
    }
    m_ui->标签_文件说明->setText(FileWelcome);
}

void NetDiskWindow::showFileInformation()
{
    QListWidgetItem *item = m_ui->文件显示区->currentItem();
    if (!item)
        return;
    // entryByNumber may find nothing, and fileInfoLine is given its result as is.
    m_ui->标签_文件说明->setText(fileInfoLine(m_index.entryByNumber(item->data(Qt::UserRole).toInt())));
}

void NetDiskWindow::showDeletedSoFar(int count)
{
    // Deleted files leave the list one by one, as the server accepts them.
    const int deleted = qMin(count, int(m_deleting.size()));
    // A repeated or smaller count changes nothing.
    if (deleted <= m_deletedShown)
        return;
    for (; m_deletedShown < deleted; ++m_deletedShown)
        m_index.markDeleted(m_deleting[m_deletedShown].messageNumber);
    ShowDirectoryFiles();
}

void NetDiskWindow::showFetchProgress(int done, int total)
{
    // Progress is ignored unless the structure box is showing.
    if (!m_ui->传输等待框_取结构数据->isVisible())
        return;
    status(QStringLiteral(" ::: 连接到服务器成功,正在组织提取riRe结构信息!"));
    // The percentage is computed in 64 bits: 30 of 120 gives 25, and a total of 0 gives 0.
    m_ui->进度条_更新U盘数据->setValue(total > 0 ? int(qint64(done) * 100 / total) : 0);
}

void NetDiskWindow::showDownloadProgress(qint64 received, qint64 size)
{
    if (!m_ui->传输等待框_下载->isVisible())
        return;
    // The value is capped at 100: 3072 of 2048 bytes gives 150, shown as 100, with the label
    // reading 3K/2K.
    m_ui->进度条_下载进度->setValue(size > 0 ? int(qMin<qint64>(100, received * 100 / size)) : 0);
    m_ui->标签_下载字节->setText(QStringLiteral("%1K/%2K").arg(received / 1024).arg(size / 1024));
}

bool NetDiskWindow::refuseWhileBusy()
{
    if (!m_jobs->isRunning())
        return false;
    ui::Dialogs::inform(this, QStringLiteral("riRe正在进行其他操作, 请等待它完成后再试!"),
                        QStringLiteral("请稍候"));
    return true;
}

void NetDiskWindow::useAccount(const mail::MailAccount &account)
{
    // For the same mailbox key, only the account fields are updated; the listing is kept.
    if (DiskSession::mailboxKey(account) == DiskSession::mailboxKey(m_account)) {
        m_account = account; // the same mailbox: its list stays good
        return;
    }
    // The new account is parked until no job runs; a later call replaces an earlier parked
    // account.
    m_pendingAccount = account;
    if (!m_jobs->isRunning())
        switchToPendingAccount();
}

void NetDiskWindow::switchToPendingAccount()
{
    // Callers guarantee a parked account is present.
    m_account = *m_pendingAccount;
    m_pendingAccount.reset();
    clearListing();
    refresh();
}

void NetDiskWindow::clearListing()
{
    // Clears the index, the sizes and the count, removes the mailbox directories with signals
    // blocked, then shows an empty file list.
    m_index.clear();
    m_sizes.clear();
    m_messageCount = 0;
    QTreeWidget *tree = m_ui->树型框_目录显示;
    {
        const QSignalBlocker quiet(tree);
        while (tree->topLevelItemCount() > SystemDirectoryCount)
            delete tree->takeTopLevelItem(SystemDirectoryCount);
    }
    // Removing a selected mailbox directory leaves no selection, so the first system directory is
    // selected instead.
    if (tree->selectedItems().isEmpty())
        tree->topLevelItem(0)->setSelected(true);
    ShowDirectoryFiles();
}

void NetDiskWindow::refresh()
{
    // While a job runs this returns silently; the buttons and menus check refuseWhileBusy first so
    // the user gets a message.
    if (m_jobs->isRunning())
        return;
    ShowWaitBox(QStringLiteral("正在取riRe的结构数据"), StructureWait);
    // While this flag is set, closeEvent refuses to close the window.
    m_fetchRunning = true;
    m_jobs->fetch(m_account);
}

void NetDiskWindow::fetchFinished(const FetchResult &result)
{
    m_fetchRunning = false;
    // On a log-in failure the previous listing stays as it was.
    if (result.failedWith(FetchOutcome::LoginFailed)) {
        QApplication::beep();
        ui::Dialogs::warn(
            this,
            QStringLiteral(" ! 连接不到远程邮件发送服务器!请检测您的网络连接或者您的邮箱发送服务器设置!"),
            QStringLiteral("连接失败"));
        HideWaitBox();
        return;
    }
    if (result.failedWith(FetchOutcome::Broken)) {
        // A list missing the mails after the break would show files as
        // deleted and let a directory deletion miss them: none is shown.
        QApplication::beep();
        clearListing();
        HideWaitBox();
        status(QStringLiteral(" ::: 获取riRe数据失败,没有读完全部邮件! 错误信息:") + result.error() +
               QStringLiteral(" 请检测您的网络连接后点击[刷新]!"));
        ui::BringToFront(this);
        return;
    }
    // The old index is dropped before the count check, so even a failed count leaves an empty file
    // list.
    m_index.clear();
    if (!result) { // the mailbox could not be counted
        QApplication::beep();
        ui::BringToFront(this);
        status(QStringLiteral(" ::: 获取riRe信息出错,请检测您的网络连接或您的邮箱设置!"));
        HideWaitBox();
        return;
    }
    m_index = result->index;
    m_messageCount = result->messageCount;
    m_sizes = result->sizes;
    QTreeWidget *tree = m_ui->树型框_目录显示;
    // The selected name is remembered so the same directory can be selected again after the
    // rebuild.
    const QString selected = selectedDirectory();
    {
        const QSignalBlocker quiet(tree);
        while (tree->topLevelItemCount() > SystemDirectoryCount)
            delete tree->takeTopLevelItem(SystemDirectoryCount);
        for (const QString &directory : m_index.directories())
            if (tree->findItems(directory, Qt::MatchExactly).isEmpty())
                addDirectoryItem(directory);
        const QList<QTreeWidgetItem *> same = tree->findItems(selected, Qt::MatchExactly);
        if (!same.isEmpty())
            same.first()->setSelected(true);
    }
    HideWaitBox();
    // Once the blocker is gone, selecting an item here also fires itemSelectionChanged, which
    // refreshes the file list.
    if (tree->selectedItems().isEmpty())
        tree->topLevelItem(0)->setSelected(true);
    ShowDirectoryFiles();
    status(QStringLiteral(" ::: 获取riRe数据成功!"));
    ui::BringToFront(this);
    // The offer to delete incomplete uploads comes last, after the view has been updated.
    offerOrphanDeletion(result->orphanedParts);
}

void NetDiskWindow::offerOrphanDeletion(const QList<DiskEntry> &orphans)
{
    if (orphans.isEmpty())
        return;
    QStringList names;
    // Names are listed once each while the count is of parts: three parts of a.zip and one of
    // b.txt give 4 and "a.zip, b.txt".
    for (const DiskEntry &part : orphans)
        if (!names.contains(part.fileName))
            names << part.fileName;
    const QString text =
        QStringLiteral(
            "邮箱中有 %1 "
            "封分卷邮件属于没有上传完整的文件(例如上传被中断):\n%2\n这些文件无法下载。是否删除这些分卷邮件?")
            .arg(orphans.size())
            .arg(names.join(QStringLiteral(", ")));
    // Any answer other than Yes keeps the parts.
    if (ui::Dialogs::ask(this, text, QStringLiteral("不完整的文件")) != ui::Answer::Yes)
        return;
    m_directoryDeleteMode = false;
    startDeletion(orphans);
}

void NetDiskWindow::uploadCommand()
{
    if (refuseWhileBusy())
        return;
    const QString path = ui::Dialogs::openFile(this, QStringLiteral("请选择要上传的文件"), QDir::homePath(),
                                               QStringLiteral("所有文件 (*)"));
    // Cancelling the file dialog does nothing.
    if (path.isEmpty())
        return;
    // The upload box is shown before SendDiskMail, which hides it again on its early exits.
    ShowWaitBox(QStringLiteral("正在上传文件到riRe"), UploadWait);
    SendDiskMail(localFileOf(path));
}

void NetDiskWindow::createDirectory()
{
    if (refuseWhileBusy())
        return;
    const std::optional<QString> typed =
        ui::Dialogs::inputText(this, QStringLiteral("新建目录"), QStringLiteral("请输入要创建的目录的名称:"));
    // A cancelled or blank name is ignored; the name as typed, untrimmed, is the one used below.
    if (!typed || typed->trimmed().isEmpty())
        return;
    QTreeWidget *tree = m_ui->树型框_目录显示;
    // The exact-match check covers every top-level name, the system directories included.
    if (!tree->findItems(*typed, Qt::MatchExactly).isEmpty()) {
        ui::Dialogs::warn(this, QStringLiteral("创建失败:您输入的目录名已经存在!"),
                          QStringLiteral("创建目录失败!"));
        return;
    }
    // The directory appears in the tree before the server confirms it; it is created by sending a
    // mail that carries no file.
    QTreeWidgetItem *item = addDirectoryItem(*typed);
    tree->clearSelection();
    item->setSelected(true);
    // An empty LocalFile makes SendDiskMail use NoFileName as the file name.
    SendDiskMail(LocalFile());
}

void NetDiskWindow::SendDiskMail(const LocalFile &file)
{
    if (m_jobs->isRunning()) {
        // A drop whose upload was due while another job started: the upload
        // box goes, the other job's box stays, and the user hears why.
        if (m_ui->传输等待框_上传->isVisible())
            HideWaitBox();
        refuseWhileBusy();
        return;
    }
    // A send with no file, a directory creation, is named NoFileName.
    const QString name = file.isEmpty() ? NoFileName : file.name;
    const QString directory = selectedDirectory();
    // The duplicate check applies only to real files in the selected directory.
    if (!file.isEmpty() && m_index.hasFile(directory, name)) {
        HideWaitBox();
        ui::Dialogs::warn(this, QStringLiteral("此文件已经存在,不能再次上传!"),
                          QStringLiteral("文件已经存在!"));
        return;
    }
    m_ui->标签_更新数据2->setText(QStringLiteral("  当前上传的文件:") + name);
    // Nothing else may change the selected directory while the mail goes out.
    m_ui->树型框_目录显示->setEnabled(false);
    m_ui->文件显示区->setEnabled(false);
    // These are saved for sendFinished, which receives them through the handler set up in
    // connectJobs.
    m_sendDirectory = directory;
    m_sendFile = file;
    // Without a passphrase the job is not started.
    if (!ensurePassphrase())
        return;
    m_jobs->send(m_account, directory, file);
}

void NetDiskWindow::sendFinished(const SendResult &result, const QString &directory, const LocalFile &file)
{
    HideWaitBox();
    if (result.failedWith(SendOutcome::ConnectFailed)) {
        QApplication::beep();
        status(QStringLiteral("! 连接不到远程邮件发送服务器!请检测您的网络连接或者您的邮箱发送服务器设置!"));
    } else if (!result) {
        ui::Dialogs::warn(this, QStringLiteral("文件上传到 riRe 失败!\r\n失败信息:") + result.error(),
                          QStringLiteral("上传失败"));
    } else {
        DiskEntry entry;
        // The new entry is numbered one past the count from the last fetch; after a fetch of 40
        // mails it becomes 41. This is why the message asks for a refresh before deleting.
        entry.messageNumber = m_messageCount + 1;
        entry.directory = directory;
        // A directory mail has no file, so its size is 0.
        entry.size = file.isEmpty() ? 0 : QFileInfo(pathOfBytes(file.path)).size();
        entry.fileName = *result;
        entry.date = Clock::now();
        // sinceFetch marks an entry that was added locally rather than read by a fetch.
        entry.sinceFetch = true;
        m_index.append(entry);
        // The result holds the stored file name; NoFileName means a directory was created.
        if (*result != NoFileName) {
            ui::Dialogs::warn(
                this,
                QStringLiteral("文件上传到 riRe 成功!\r\n\r\n    ※注意:你只有点左边目录区的[刷新]后才可以"
                               "删除刚才上传的文件,\r\n因为邮件序列发生改变!"),
                QStringLiteral("上传成功"));
        } else {
            status(QStringLiteral(" ::: 目录创建成功!"));
            ui::Dialogs::inform(this, QStringLiteral("成功创建目录到riRe!"), QStringLiteral("创建成功"));
        }
        status(Welcome + Signature);
    }
    ShowDirectoryFiles();
}

void NetDiskWindow::downloadCommand()
{
    QListWidget *list = m_ui->文件显示区;
    if (list->selectedItems().size() > 1) {
        ui::Dialogs::warn(this, QStringLiteral("不能同时下载多项!"), QStringLiteral("提示"));
        return;
    }
    QListWidgetItem *item = list->currentItem();
    if (!item || refuseWhileBusy())
        return;
    // The suggested name is the sanitized item text, placed in the home directory.
    const QString suggested = QDir(QDir::homePath()).filePath(safeFileName(item->text()));
    const QString savePath = ui::Dialogs::saveFile(this, QStringLiteral("请输入要保存的文件名"), suggested,
                                                   QStringLiteral("所有文件 (*)"));
    if (savePath.isEmpty())
        return;
    // If the entry has disappeared from the index, nothing happens.
    const DiskEntry *found = m_index.entryByNumber(item->data(Qt::UserRole).toInt());
    if (!found)
        return;
    const DiskEntry entry = *found;
    // m_sizes is indexed by mail number minus one (number 7 reads m_sizes[6]), and falls back to
    // the index's size when that slot is missing.
    const qint64 listed = m_sizes.value(entry.messageNumber - 1, entry.size);
    ShowWaitBox(QStringLiteral("正在下载riRe上的文件"), DownloadWait);
    status(QStringLiteral(" ::: 正在下载riRe文件到您的电脑!"));
    m_savePath = savePath;
    // The progress display starts at 0 with the listed size before the job begins.
    showDownloadProgress(0, listed);
    if (!ensurePassphrase())
        return;
    m_jobs->download(m_account, entry, listed, savePath);
}

void NetDiskWindow::downloadFinished(const DownloadResult &result, const QString &savePath)
{
    HideWaitBox();
    // Every outcome except Saved shows its message and returns; only Saved goes on to offer
    // opening the file.
    switch (result.code<DownloadOutcome>()) {
    case DownloadOutcome::LoginFailed:
        status(QStringLiteral(
            " ::: 连接邮件接收服务器失败! 请尝试点击[刷新]后重新下载(问题可能出在邮件服务器的设置)"));
        return;
    case DownloadOutcome::Cancelled:
        status(QStringLiteral(" ::: 您取消了riRe文件下载!"));
        return;
    case DownloadOutcome::Gone:
    case DownloadOutcome::NotDiskMail:
        status(RefreshHint);
        return;
    case DownloadOutcome::NotYetListed:
        status(QStringLiteral(" ::: riRe文件下载失败! ") + result.error() + QStringLiteral("后再下载!"));
        return;
    case DownloadOutcome::Refused:
    case DownloadOutcome::TransferFailed:
        status(QStringLiteral(" ::: riRe文件下载失败! 错误信息:") + result.error());
        return;
    case DownloadOutcome::NoAttachment:
        status(QStringLiteral(" ::: 不能成功下载文件! 文件中不具有真实文件或者U盘序号(邮件接收)号错误,"
                              "您可以尝试[刷新]命令后下载!"));
        return;
    case DownloadOutcome::WriteFailed:
        status(QStringLiteral(" ::: 文件保存失败!"));
        ui::Dialogs::warn(this, QStringLiteral("文件保存失败!\r\n失败信息:") + result.error(),
                          QStringLiteral("下载失败"));
        return;
    case DownloadOutcome::PartsDamaged:
        status(QStringLiteral(" ::: riRe文件下载失败! 错误信息:") + result.error());
        ui::Dialogs::warn(this, result.error(), QStringLiteral("下载失败"));
        return;
    case DownloadOutcome::Undecryptable:
        status(QStringLiteral(" ::: riRe文件无法解密! 错误信息:") + result.error());
        // Only for an account with disk encryption, and only if the user agrees, the stored
        // passphrase is forgotten so that ensurePassphrase asks again next time.
        if (m_account.encryptDisk &&
            ui::Dialogs::ask(this, result.error() + QStringLiteral("\r\n\r\n是否在下次下载时重新输入口令?"),
                             QStringLiteral("无法解密")) == ui::Answer::Yes) {
            passwordMemory().forgetPassphrase(m_account.address);
            m_account.diskPassphrase.clear();
        }
        return;
    case DownloadOutcome::Saved:
        break;
    }
    // Yes opens the saved file with the system's default handler.
    if (ui::Dialogs::ask(
            this,
            QStringLiteral("文件下载文件成功!您是否现在就打开此文件/程序?\r\n\r\n  * 选[是]将直接运行此程序"
                           "\r\n  * 选[否]将不运行"),
            QStringLiteral("下载成功")) == ui::Answer::Yes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(savePath));
    status(QStringLiteral(" ::: 下载远程文件成功!"));
}

void NetDiskWindow::deleteFiles()
{
    QListWidget *list = m_ui->文件显示区;
    // Nothing happens without a current item or while a job runs.
    if (!list->currentItem() || refuseWhileBusy())
        return;
    if (ui::Dialogs::ask(this, QStringLiteral("您真的要删除当前选择的文件吗?"),
                         QStringLiteral("是否删除?")) != ui::Answer::Yes)
        return;
    QList<DiskEntry> entries;
    // Every selected row is collected, not only the current one; rows whose entry is not found are
    // skipped.
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        if (!item->isSelected())
            continue;
        if (const DiskEntry *entry = m_index.entryByNumber(item->data(Qt::UserRole).toInt()))
            entries.append(*entry);
    }
    m_directoryDeleteMode = false;
    startDeletion(entries);
}

void NetDiskWindow::deleteDirectory()
{
    const QString directory = selectedDirectory();
    // The directory name is read before the selection check and is empty when nothing is selected.
    if (m_ui->树型框_目录显示->selectedItems().isEmpty() || refuseWhileBusy())
        return;
    if (ui::Dialogs::ask(this, QStringLiteral("您真的要删除 ") + directory + QStringLiteral(" 目录吗?"),
                         QStringLiteral("是否删除?")) != ui::Answer::Yes)
        return;
    QList<DiskEntry> entries;
    for (const DiskEntry &entry : m_index.entriesOf(directory))
        if (!entry.deleted) // already gone: nothing to delete again
            entries.append(entry);
    // Directory mode makes deletionFinished remove the tree item when the deletion succeeds.
    m_directoryDeleteMode = true;
    startDeletion(entries);
}

void NetDiskWindow::startDeletion(const QList<DiskEntry> &entries)
{
    m_ui->树型框_目录显示->setEnabled(false);
    m_ui->文件显示区->setEnabled(false);
    ui::BusyIndicator(1);
    status(QStringLiteral(" ::: 连接到服务器成功,正在删除您选择的文件!"));
    // m_deleting and m_deletedShown drive showDeletedSoFar, and the index snapshot allows a
    // rollback when the server does not commit.
    m_deleting = entries;
    m_deletedShown = 0;
    m_beforeDeletion = m_index;
    // An empty list is still handed to the job.
    m_jobs->remove(m_account, entries);
}

void NetDiskWindow::deletionFinished(const DeleteResult &result, const QList<DiskEntry> &entries)
{
    // This marks the entries that progress did not report: with 4 deleted and 2 shown, entries 2
    // and 3 are marked.
    for (int i = m_deletedShown; i < result.deleted && i < entries.size(); ++i)
        m_index.markDeleted(entries[i].messageNumber);
    m_deleting.clear();
    m_deletedShown = 0;
    // Specific failures are checked before the generic one, and success is handled last.
    if (result.status.failedWith(DeletionOutcome::LoginFailed)) {
        status(QStringLiteral(" ::: 连接不到远程服务器,请检测您的网络连接和连接帐号信息!"));
    } else if (result.status.failedWith(DeletionOutcome::NotCommitted)) {
        // The server forgot the session's marks: every file is still there.
        m_index = m_beforeDeletion;
        status(QStringLiteral(" ::: 文件没有被删除!服务器没有确认删除, 错误信息:") + result.status.error() +
               QStringLiteral(" 请点击[刷新]后重新删除!"));
    } else if (result.status.failedWith(DeletionOutcome::NotYetListed)) {
        status(QStringLiteral(" ::: 文件删除失败! ") + result.status.error() + QStringLiteral("后再删除!"));
    } else if (!result.status) {
        status(QStringLiteral(" ::: 文件删除失败!出现意外中断! 错误信息:") + result.status.error() +
               QStringLiteral(" 您可以尝试点击[刷新]后继续删除!"));
    } else if (m_directoryDeleteMode) {
        QTreeWidget *tree = m_ui->树型框_目录显示;
        const QList<QTreeWidgetItem *> selected = tree->selectedItems();
        // Only a mailbox directory, at an index of SystemDirectoryCount or more, is removed;
        // deleting the item also removes it from the tree.
        if (!selected.isEmpty() && tree->indexOfTopLevelItem(selected.first()) >= SystemDirectoryCount)
            delete selected.first();
        status(QStringLiteral(" ::: 目录成功被删除!"));
    } else {
        status(QStringLiteral(" ::: 文件删除成功!"));
    }
    m_directoryDeleteMode = false;
    m_ui->树型框_目录显示->setEnabled(true);
    m_ui->文件显示区->setEnabled(true);
    ui::BusyIndicator(0);
    // The snapshot is needed only until the result has been handled.
    m_beforeDeletion.clear();
    ShowDirectoryFiles();
    // Without unique ids the committed deletions ended the numbers the list
    // holds: it is read again.
    if (result.deleted > 0 && !diskSession().serverHasUids())
        refresh();
}

void NetDiskWindow::dropped(const QUrl &url)
{
    if (refuseWhileBusy())
        return;
    ShowWaitBox(QStringLiteral("正在上传文件到riRe"), UploadWait);
    // A second drop within 500 ms replaces the pending file and restarts the timer, so only the
    // last drop is uploaded.
    m_pendingDrop = droppedFile(url);
    m_dropTimer.start(500);
}

bool NetDiskWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_ui->文件显示区->viewport())
        return QWidget::eventFilter(watched, event);
    // A drag is accepted only when its first URL is a local file.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto *drag = static_cast<QDropEvent *>(event);
        // value(0) gives an empty QUrl when there are no URLs, and an empty QUrl is not a local
        // file.
        if (drag->mimeData()->hasUrls() && drag->mimeData()->urls().value(0).isLocalFile()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QUrl url = drop->mimeData()->urls().value(0);
        if (url.isLocalFile()) {
            drop->acceptProposedAction();
            dropped(url);
            return true;
        }
    }
    // All other events on the viewport pass through unchanged.
    return QWidget::eventFilter(watched, event);
}

void NetDiskWindow::closeEvent(QCloseEvent *event)
{
    // Closing is refused while a fetch runs; the cancel button clears this flag.
    if (m_fetchRunning) {
        ui::Dialogs::inform(this, QStringLiteral("请您先结束U盘结构数据的更新然后退出!"),
                            QStringLiteral("请先退出数据刷新!"));
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool NetDiskWindow::ensurePassphrase()
{
    // No passphrase is needed when the account does not encrypt, or when it already holds one.
    if (!m_account.encryptDisk || !m_account.diskPassphrase.isEmpty())
        return true;
    // The password memory is tried first; the user is asked only if it has nothing for this
    // address.
    QString phrase = passwordMemory().passphrase(m_account.address);
    if (phrase.isEmpty()) {
        const std::optional<QString> typed = ui::Dialogs::inputSecret(
            this, QStringLiteral("加密口令"),
            QStringLiteral(
                "请输入加密文件的口令\n(口令只保存在系统的钥匙环中; 忘记口令将无法取回已加密的文件):"));
        // A cancelled or empty entry returns false, and the caller then skips its job.
        if (!typed || typed->isEmpty())
            return false;
        phrase = *typed;
        // Without a key ring it is kept for this session only.
        std::ignore = passwordMemory().storePassphrase(m_account.address, phrase);
    }
    m_account.diskPassphrase = phrase;
    mail::MailAccount current = mail::currentMailAccount();
    // The process-wide account is updated only if it is still this mailbox.
    if (current.address == m_account.address) {
        current.diskPassphrase = phrase;
        mail::setCurrentMailAccount(current);
    }
    return true;
}

} // namespace orvo::netdisk
