/*
 * Lets the user pick a stored mail account and log in with its password. reload opens the account
 * store at its default path, creating it first if it is missing, lists each record's address in
 * the combo box and loads the first one. Choosing an account copies that record's servers, ports
 * and disk options into the process-wide mail account, and fills the password field from the
 * shared password memory. logIn adds the typed password to that account, stores it when
 * remembering is on, calls the open-target callback with this window's log-in target, then closes.
 * A static guarded pointer lets other code reach the open window through current().
 */
#include "netdisk/netdiskloginwindow.h"

#include "netdisk/diskoptions.h"

#include "core/modules.h"
#include "mail/mailaccount.h"
#include "netdisk/keyring.h"
#include "netdisk/mailaccountwindow.h"
#include "ui/bringtofront.h"
#include "ui/dialogs.h"

#include "ui_netdiskloginwindow.h"

#include <QTimer>

namespace orvo::netdisk {

namespace {

// QPointer resets itself to null when the window object is destroyed, so current() never returns a
// dangling pointer.
QPointer<NetDiskLoginWindow> &openWindow()
{
    static QPointer<NetDiskLoginWindow> window;
    return window;
}

} // namespace

PasswordMemory &passwordMemory()
{
    // Built once, on the first call; the keyring backend is handed over as a loader function, not
    // as an already loaded module.
    static PasswordMemory memory([] { return loadModule<KeyringBackend>(QStringLiteral("orvo_keyring")); });
    return memory;
}

NetDiskLoginWindow::NetDiskLoginWindow(int loginTarget, std::function<void(int)> openTarget, QWidget *owner)
    : QWidget(owner, Qt::Window), m_ui(std::make_unique<Ui::NetDiskLoginWindow>()),
      m_loginTarget(loginTarget), m_openTarget(std::move(openTarget))
{
    m_ui->setupUi(this);
    setFixedSize(size());
    // Each newly built window replaces the one current() returns, so the most recently constructed
    // window wins.
    openWindow() = this;
    // The overlay label is shown only for target 0, the network disk.
    m_ui->标签_U盘标题遮罩->setVisible(m_loginTarget == 0);
    connect(m_ui->组合框_邮箱选择, &QComboBox::currentIndexChanged, this,
            &NetDiskLoginWindow::loadSelectedAccount);
    connect(m_ui->按钮_登陆, &QPushButton::clicked, this, &NetDiskLoginWindow::logIn);
    connect(m_ui->按钮_退出登陆, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui->按钮_帐号管理, &QPushButton::clicked, this, &NetDiskLoginWindow::openAccountWindow);
    connect(m_ui->选择框_保存密码, &QCheckBox::clicked, this, &NetDiskLoginWindow::rememberClicked);
    connect(m_ui->图形按钮_最小化, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    reload();
}

NetDiskLoginWindow::~NetDiskLoginWindow() = default;

NetDiskLoginWindow *NetDiskLoginWindow::current()
{
    return openWindow().data();
}

void NetDiskLoginWindow::reload()
{
    const QString path = AccountStore::defaultPath();
    Status opened = AccountStore::createIfMissing(path);
    // The store is opened only if the create-if-missing step succeeded; otherwise the list below
    // is built from whatever m_store already holds.
    if (opened)
        opened = m_store.open(path);
    QComboBox *accounts = m_ui->组合框_邮箱选择;
    {
        // With signals blocked, clear, addItem and setCurrentIndex do not fire currentIndexChanged
        // for each item; loadSelectedAccount runs once, explicitly, after the block.
        const QSignalBlocker quiet(accounts);
        accounts->clear();
        const QList<AccountRecord> records = m_store.records();
        for (int i = 0; i < records.size(); ++i)
            accounts->addItem(records[i].address, i + 1);
        // An empty store leaves no selection (-1), so currentData() is invalid and later reads as
        // 0.
        accounts->setCurrentIndex(accounts->count() > 0 ? 0 : -1);
    }
    loadSelectedAccount();
    m_ui->编辑框_邮箱密码->setFocus();
}

void NetDiskLoginWindow::start()
{
    ui::BringToFront(this);
    if (m_store.count() == 0)
        openAccountWindow();
}

void NetDiskLoginWindow::loadSelectedAccount()
{
    // This is 0 when nothing is selected; what record(0) returns is up to the store.
    const int number = m_ui->组合框_邮箱选择->currentData().toInt();
    const AccountRecord record = m_store.record(number);
    // The copy starts from the current account, so fields not assigned below, such as the
    // password, keep their previous values.
    mail::MailAccount account = mail::currentMailAccount();
    account.address = record.address;
    account.login = record.login;
    account.smtpServer = record.smtpServer;
    account.smtpPort = mail::portFromText(record.smtpPort);
    account.pop3Server = record.pop3Server;
    account.pop3Port = mail::portFromText(record.pop3Port);
    account.allowPlainText = PasswordMemory::plainTextAllowed(record.address);
    DiskOptions::of(record.address).applyTo(account);
    account.diskPassphrase.clear(); // asked for when the disk first needs it
    mail::setCurrentMailAccount(account);
    // The checkbox shows the memory's remember flag and is not set from the selected record.
    const bool remember = passwordMemory().rememberChecked();
    m_ui->选择框_保存密码->setChecked(remember);
    m_ui->编辑框_邮箱密码->setText(remember ? passwordMemory().remembered(record.address) : QString());
}

void NetDiskLoginWindow::logIn()
{
    const QString password = m_ui->编辑框_邮箱密码->text();
    // An empty password stops here: the account is unchanged and the window stays open.
    if (password.isEmpty()) {
        ui::Dialogs::warn(this, QStringLiteral("密码不能为空!请输入密码!"), QStringLiteral("密码不能为空"));
        return;
    }
    mail::MailAccount account = mail::currentMailAccount();
    account.password = password;
    mail::setCurrentMailAccount(account);
    // store fails when no keyring is available; the warning then appears at most once per process.
    if (passwordMemory().rememberChecked() && !passwordMemory().store(account.address, password))
        tellKeyringMissingOnce();
    // The callback may be empty, in which case the log-in only closes the window.
    if (m_openTarget)
        m_openTarget(m_loginTarget);
    close();
}

void NetDiskLoginWindow::tellKeyringMissingOnce()
{
    // The flag is static, so it is shared by every log-in window for the whole process.
    static bool told = false;
    if (told)
        return;
    told = true;
    ui::Dialogs::warn(this,
                      QStringLiteral("系统没有可用的密码保管服务(钥匙环), 密码只在本次运行中记住, "
                                     "不会保存到磁盘。"),
                      QStringLiteral("无法保存密码"));
}

void NetDiskLoginWindow::rememberClicked(bool checked)
{
    // The address used is that of the process account, which the last selection filled in.
    passwordMemory().setRemember(checked, mail::currentMailAccount().address);
}

void NetDiskLoginWindow::openAccountWindow()
{
    // The guarded pointer becomes null once the account window is deleted on close, so a later
    // click builds a new one.
    if (m_accountWindow) {
        ui::BringToFront(m_accountWindow);
        return;
    }
    m_accountWindow = new MailAccountWindow(this);
    m_accountWindow->setAttribute(Qt::WA_DeleteOnClose);
    // Any account change rebuilds the combo box, which selects the first account again.
    connect(m_accountWindow, &MailAccountWindow::accountsChanged, this, &NetDiskLoginWindow::reload);
    m_accountWindow->show();
    // The empty table's message comes once the window is up.
    QTimer::singleShot(0, m_accountWindow, [window = m_accountWindow] {
        if (window)
            window->start();
    });
}

} // namespace orvo::netdisk
