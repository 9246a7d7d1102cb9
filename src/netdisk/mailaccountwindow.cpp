/*
 * Edits the account table in a window. A tree lists each stored account's address, and the edit
 * boxes show either the selected record or a new entry. m_shown ties the boxes to a 1-based record
 * number, so a change overwrites only the record actually shown. The plain-text permission and
 * disk options are stored per address beside the table. Adding, changing and deleting rebuild the
 * tree; closing closes the store and emits accountsChanged.
 */
#include "netdisk/mailaccountwindow.h"

#include "netdisk/diskoptions.h"
#include "netdisk/passwordmemory.h"
#include "ui/dialogs.h"

#include "ui_mailaccountwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHash>

namespace orvo::netdisk {

MailAccountWindow::MailAccountWindow(QWidget *owner)
    : QWidget(owner, Qt::Window), m_ui(std::make_unique<Ui::MailAccountWindow>())
{
    m_ui->setupUi(this);
    // The window keeps the size the form gives it.
    setFixedSize(size());
    connect(m_ui->树型框_邮箱选择, &QTreeWidget::itemSelectionChanged, this,
            &MailAccountWindow::showSelected);
    connect(m_ui->按钮_添加帐号, &QPushButton::clicked, this, &MailAccountWindow::prepareNewEntry);
    connect(m_ui->按钮_帐号_添加, &QPushButton::clicked, this, &MailAccountWindow::addAccount);
    connect(m_ui->按钮_帐号_修改, &QPushButton::clicked, this, &MailAccountWindow::changeAccount);
    connect(m_ui->按钮_删除帐号, &QPushButton::clicked, this, &MailAccountWindow::deleteAccount);
    connect(m_ui->按钮_帐号_退出, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui->编辑框_邮箱输入, &QLineEdit::textEdited, this, &MailAccountWindow::autofill);
    // The window starts in new-entry mode, with only the add button visible.
    m_ui->按钮_帐号_修改->hide();
    connect(m_ui->组合框_接收协议, &QComboBox::currentIndexChanged, this, &MailAccountWindow::protocolChosen);
    showOptions({});

    const QString path = AccountStore::defaultPath();
    // The file is created when missing, then opened. A failure is reported, and the tree is still
    // filled from the store.
    Status opened = AccountStore::createIfMissing(path);
    if (opened)
        opened = m_store.open(path);
    if (!opened)
        reportFailure(opened);
    fillTree();
}

MailAccountWindow::~MailAccountWindow() = default;

void MailAccountWindow::start()
{
    if (m_store.count() > 0)
        return;
    ui::Dialogs::inform(this, QStringLiteral("您还没有添加帐号!请在右边输入您的邮箱!然后点[添加帐号]添加!"),
                        QStringLiteral("还没有帐号记录"));
    prepareNewEntry();
}

void MailAccountWindow::fillTree()
{
    QTreeWidget *tree = m_ui->树型框_邮箱选择;
    // Clearing and refilling would fire itemSelectionChanged for each change; blocked, so
    // showSelected runs once at the end.
    const QSignalBlocker quiet(tree);
    tree->clear();
    for (const AccountRecord &record : m_store.records())
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{record.address}));
    // The boxes no longer show a record of the tree: nothing to modify until
    // one is selected again.
    m_shown = 0;
    // After the rebuild nothing is selected, so this returns early and the boxes keep their text.
    showSelected();
}

void MailAccountWindow::selectRecord(int number)
{
    QTreeWidget *tree = m_ui->树型框_邮箱选择;
    // number is 1-based, so 0 or a number past the end gets no item and selects nothing.
    if (QTreeWidgetItem *item = tree->topLevelItem(number - 1)) {
        tree->clearSelection();
        // Selecting fires itemSelectionChanged, which runs showSelected and switches to modify
        // mode.
        item->setSelected(true);
    }
}

void MailAccountWindow::showSelected()
{
    const QList<QTreeWidgetItem *> selected = m_ui->树型框_邮箱选择->selectedItems();
    if (selected.isEmpty())
        return; // the boxes keep what they show
    const int number = m_ui->树型框_邮箱选择->indexOfTopLevelItem(selected.first()) + 1;
    // The store's current record follows the selection; if goTo fails the boxes stay as they were.
    if (!m_store.goTo(number))
        return;
    const AccountRecord record = m_store.record(number);
    m_ui->编辑框_邮箱输入->setText(record.address);
    m_ui->编辑框_登陆帐号->setText(record.login);
    m_ui->编辑框_发送服务器->setText(record.smtpServer);
    m_ui->编辑框_发送端口->setText(record.smtpPort);
    m_ui->编辑框_接收服务器->setText(record.pop3Server);
    m_ui->编辑框_接收端口->setText(record.pop3Port);
    m_ui->选择框_允许明文->setChecked(PasswordMemory::plainTextAllowed(record.address));
    showOptions(DiskOptions::of(record.address));
    // Set only after the boxes are filled, so changeAccount accepts the record that is visible.
    m_shown = number;
    m_ui->按钮_帐号_修改->show();
    m_ui->按钮_帐号_添加->hide();
}

void MailAccountWindow::prepareNewEntry()
{
    for (QLineEdit *box : {m_ui->编辑框_邮箱输入, m_ui->编辑框_登陆帐号, m_ui->编辑框_发送服务器,
                           m_ui->编辑框_发送端口, m_ui->编辑框_接收服务器, m_ui->编辑框_接收端口})
        box->clear();
    m_ui->选择框_允许明文->setChecked(false);
    showOptions({});
    m_shown = 0;
    m_ui->按钮_帐号_添加->show();
    m_ui->按钮_帐号_修改->hide();
}

AccountRecord MailAccountWindow::editedRecord() const
{
    return {m_ui->编辑框_邮箱输入->text(), m_ui->编辑框_登陆帐号->text(),   m_ui->编辑框_发送服务器->text(),
            m_ui->编辑框_发送端口->text(), m_ui->编辑框_接收服务器->text(), m_ui->编辑框_接收端口->text()};
}

void MailAccountWindow::showOptions(const DiskOptions &options)
{
    // Blocked so that setting the index does not run protocolChosen and rewrite the port.
    const QSignalBlocker quiet(m_ui->组合框_接收协议);
    // Index 1 is IMAP and 0 is POP3, as in editedOptions and protocolChosen.
    m_ui->组合框_接收协议->setCurrentIndex(options.useImap ? 1 : 0);
    m_ui->编辑框_IMAP文件夹->setText(options.imapFolder);
    m_ui->编辑框_IMAP文件夹->setEnabled(options.useImap);
    m_ui->选择框_加密文件->setChecked(options.encrypt);
    m_ui->数字框_分卷大小->setValue(options.partSizeMb);
}

DiskOptions MailAccountWindow::editedOptions() const
{
    DiskOptions options;
    options.useImap = m_ui->组合框_接收协议->currentIndex() == 1;
    options.imapFolder = m_ui->编辑框_IMAP文件夹->text().trimmed();
    options.encrypt = m_ui->选择框_加密文件->isChecked();
    options.partSizeMb = m_ui->数字框_分卷大小->value();
    return options;
}

void MailAccountWindow::protocolChosen(int index)
{
    const bool imap = index == 1;
    m_ui->编辑框_IMAP文件夹->setEnabled(imap);
    // The well-known ports follow the protocol; a port typed by hand stays.
    QLineEdit *port = m_ui->编辑框_接收端口;
    // Pairs of POP3 and IMAP ports. An empty port becomes 143 when IMAP is chosen; going back, 143
    // becomes 110 and 993 becomes 995.
    static const QHash<QString, QString> pop3ToImap{{QStringLiteral("110"), QStringLiteral("143")},
                                                    {QStringLiteral("995"), QStringLiteral("993")},
                                                    {QString(), QStringLiteral("143")}};
    for (auto it = pop3ToImap.begin(); it != pop3ToImap.end(); ++it) {
        const QString &from = imap ? it.key() : it.value();
        const QString &to = imap ? it.value() : it.key();
        // A pair whose target is empty is skipped, so going back to POP3 from 143 finds 110
        // whatever order the hash iterates in.
        if (port->text().trimmed() == from && !to.isEmpty()) {
            port->setText(to);
            break;
        }
    }
}

void MailAccountWindow::addAccount()
{
    const AccountRecord record = editedRecord();
    // The permission and options are stored by address before add runs, and stay stored whatever
    // add returns.
    PasswordMemory::setPlainTextAllowed(record.address, m_ui->选择框_允许明文->isChecked());
    DiskOptions::store(record.address, editedOptions());
    reportFailure(m_store.add(record));
    fillTree();
    // Selects the record at position count(), which shows it and switches to modify mode.
    selectRecord(m_store.count());
}

void MailAccountWindow::changeAccount()
{
    // Only the account that is selected and shown is overwritten: after a
    // deletion the boxes still hold the deleted account's fields.
    const QList<QTreeWidgetItem *> selected = m_ui->树型框_邮箱选择->selectedItems();
    const int number =
        selected.isEmpty() ? 0 : m_ui->树型框_邮箱选择->indexOfTopLevelItem(selected.first()) + 1;
    // The store's current record must be at number before overwriteCurrent writes it.
    if (number < 1 || number != m_shown || !m_store.goTo(number))
        return;
    const AccountRecord record = editedRecord();
    PasswordMemory::setPlainTextAllowed(record.address, m_ui->选择框_允许明文->isChecked());
    DiskOptions::store(record.address, editedOptions());
    reportFailure(m_store.overwriteCurrent(record));
    fillTree();
    selectRecord(number);
}

void MailAccountWindow::deleteAccount()
{
    const QList<QTreeWidgetItem *> selected = m_ui->树型框_邮箱选择->selectedItems();
    if (selected.isEmpty())
        return;
    const QString address = selected.first()->text(0);
    if (ui::Dialogs::ask(this, QStringLiteral("您真的决定删除") + address + QStringLiteral("的帐号吗?"),
                         QStringLiteral("删除帐号?")) != ui::Answer::Yes)
        return;
    if (!m_store.goTo(m_ui->树型框_邮箱选择->indexOfTopLevelItem(selected.first()) + 1))
        return;
    reportFailure(m_store.deleteCurrent());
    QCoreApplication::processEvents();
    fillTree();
    // The rebuilt tree has nothing selected, so the boxes are cleared for a new entry.
    if (m_ui->树型框_邮箱选择->selectedItems().isEmpty())
        prepareNewEntry();
}

void MailAccountWindow::autofill(const QString &address)
{
    // The current port texts are passed in; when the result does not apply, no box is changed.
    const AutofillResult filled =
        autofillFromAddress(address, m_ui->编辑框_发送端口->text(), m_ui->编辑框_接收端口->text());
    if (!filled.applies)
        return;
    m_ui->编辑框_登陆帐号->setText(filled.login);
    m_ui->编辑框_发送服务器->setText(filled.smtpServer);
    m_ui->编辑框_接收服务器->setText(filled.pop3Server);
    m_ui->编辑框_发送端口->setText(filled.smtpPort);
    m_ui->编辑框_接收端口->setText(filled.pop3Port);
}

void MailAccountWindow::reportFailure(const Status &status)
{
    if (!status)
        ui::Dialogs::warn(this, status.error(), QStringLiteral("帐号文件"));
}

void MailAccountWindow::closeEvent(QCloseEvent *event)
{
    // The store is closed before accountsChanged is emitted, so listeners read a closed file.
    m_store.close();
    Q_EMIT accountsChanged();
    QWidget::closeEvent(event);
}

} // namespace orvo::netdisk
