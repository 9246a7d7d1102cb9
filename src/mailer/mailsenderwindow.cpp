/*
 * Runs the mail sender window, a shaped frame with a contact panel that edits the stored recipient
 * list and composition fields that feed one batch send. The panel's check list box is the list in
 * memory. Each edit reads the box back through entries(), changes the entries and rewrites the
 * file through save(). Sending builds a BatchSend that runs as a Job, reports progress back
 * through a queued connection and ends in batchEnded(). While m_batch is set, the composition
 * controls are disabled. ui::BusyIndicator(1) at the start is paired with BusyIndicator(0) in
 * batchEnded(), or in the destructor while a batch is still running.
 */
#include "mailer/mailsenderwindow.h"

#include "core/textfile.h"
#include "mail/mailaccount.h"
#include "ui/busyindicator.h"
#include "ui/dialogs.h"
#include "ui/dragmover.h"
#include "ui/look.h"
#include "ui/picturelabel.h"
#include "ui/shapedwindow.h"
#include "ui/statustip.h"
#include "ui_mailsenderwindow.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPainter>

namespace orvo::mailer {
namespace {

// A body file larger than this is not a mail text; reading it would only
// stall the window.
constexpr qint64 MaxBodyFileBytes = 16 * 1024 * 1024;

// The window's texts are written as UTF-8 literals in this source, so every one goes through this
// conversion.
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// The window's outline: a picture whose white pixels lie outside the window.
QImage shapePicture(const QSize &size)
{
    // Rendered at ratio 1 because it only marks which pixels belong to the window, at the window's
    // logical size.
    return ui::renderPicture(QStringLiteral(":/mailer/window_shape.svg"), size, 1.0).toImage();
}

// Takes the account's address, log-in, password, SMTP server, port and security setting, in that
// order.
SenderAccount senderAccount(const mail::MailAccount &account)
{
    return {account.address,    account.login,    account.password,
            account.smtpServer, account.smtpPort, account.security()};
}

// The banner over the background: the tool's icon, the window title and
// the line under it.
const ui::TitleBannerParts Banner{QStringLiteral(":/mailer/title_icon.svg"), QRectF(20, 12, 32, 32),
                                  QRect(62, 8, 160, 26), QRect(62, 32, 260, 16), utf8("邮件群发 · 一人一封")};

} // namespace

MailSenderWindow::MailSenderWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::MailSenderWindow>()), m_banner(Banner)
{
    // Comes first because every later step reaches the widgets through m_ui.
    m_ui->setupUi(this);
    // The size is fixed before the outline is cut, since shapePicture() renders at size(), here
    // 560 by 480.
    setFixedSize(560, 480);
    setWindowIcon(QIcon(QStringLiteral(":/mailer/title_icon.svg")));
    ui::cutWindowOutline(this, shapePicture(size()));
    new ui::DragMover(this);
    applyLooks();
    setUpHints();
    connectContactPanel();
    connectComposition();
    // The wait picture is shown only while a batch runs; setWaiting() switches it.
    m_ui->图片框_发送等待->hide();
    m_closeTimer.setObjectName(QStringLiteral("时钟_关闭窗口调用"));
    // Single-shot, because batchEnded() starts it once to close the window 200 ms after the
    // summary is answered.
    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, &QWidget::close);

    // The box is filled from the file before ApplyCheckedRecipients() copies its checked addresses
    // into the recipient box and saves with the marks kept.
    loadRecipientList();
    ApplyCheckedRecipients();
    // ApplyCheckedRecipients() also toggles the panel, so the panel is hidden here afterwards and
    // the window always opens with it closed.
    m_ui->外形框_联系人管理->hide();
}

MailSenderWindow::~MailSenderWindow()
{
    // A batch still running ends after the mail in hand (the job's rule).
    if (m_batch)
        ui::BusyIndicator(0);
}

void MailSenderWindow::applyLooks()
{
    auto &ui = *m_ui;
    ui::useToolWindowFont(this);
    ui::setLook({ui.外形框_联系人管理}, "panel");
    ui::setLook({ui.图片框_发送等待}, "wait");
    ui::setLook({ui.标签_说明}, "hint");
    setStyleSheet(ui::styleSheetFromResource(QStringLiteral(":/mailer/mailer.qss")));
    // The body starts 5 pixels from the box's left edge.
    ui.编辑框_邮件正文->document()->setDocumentMargin(5);
}

void MailSenderWindow::setUpHints()
{
    auto &ui = *m_ui;
    // eventFilter() looks hovered controls up here. The attachment list and the body are keyed by
    // their viewports, because those, not the boxes, receive the mouse events.
    m_hints = {
        {ui.按钮_添加附件, utf8("添加邮件附件!")},
        {ui.按钮_清除附件, utf8("清除所有邮件附件!")},
        {ui.列表框_附件显示->viewport(), utf8("邮箱发送携带的附件!")},
        {ui.编辑框_邮件正文->viewport(), utf8("邮件编写区域! 编写邮件正文的地方!")},
        {ui.编辑框_邮件主题, utf8("您可以在这儿输入发送邮件的主题!")},
        {ui.按钮_选择收件人, utf8("选择联系人! 支持批量选择收件人(可以选择任意多个)!")},
        {ui.编辑框_收件人, utf8("这儿可以输入收件人的邮箱,发给多个人可以用 ; 分割! 如:"
                                "zhangsan@example.com;lisi@example.com")},
    };
    for (QObject *control : m_hints.keys())
        control->installEventFilter(this);
    // The send button has its own hovered signal, so its hint comes from that signal and not from
    // the filter.
    connect(ui.图形按钮_发送邮件, &ui::PictureButton::hovered, this,
            [this] { ui::StatusTip(utf8("开始发送邮件! 支持多用户批量发送!"), m_ui->标签_说明); });
    connect(ui.图形按钮_最小化, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(ui.图形按钮_关闭窗口, &QAbstractButton::clicked, this, &QWidget::close);
    connect(ui.图形按钮_发送邮件, &QAbstractButton::clicked, this, &MailSenderWindow::sendCommand);
}

bool MailSenderWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter shows the hint on arrival, and MouseMove shows it again while the pointer moves over
    // the control.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        const auto hint = m_hints.constFind(watched);
        if (hint != m_hints.cend())
            ui::StatusTip(*hint, m_ui->标签_说明);
    }
    // The event is never consumed, so the control still does its own handling.
    return QWidget::eventFilter(watched, event);
}

void MailSenderWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn once at the window's fixed size, when first painted.
    const qreal ratio = devicePixelRatioF();
    // Re-rendered when the pixel ratio changes, for example from 1.0 to 2.0 on another screen, so
    // the background stays sharp.
    if (m_background.isNull() || m_background.devicePixelRatio() != ratio)
        m_background = ui::renderPicture(QStringLiteral(":/mailer/window_bg.svg"), size(), ratio);
    painter.drawPixmap(0, 0, m_background);
    // Painted after the background so that it lies on top.
    m_banner.paint(painter, *this);
}

// ---- The contact panel ----

void MailSenderWindow::connectContactPanel()
{
    auto &ui = *m_ui;
    connect(ui.按钮_选择收件人, &QPushButton::clicked, this, &MailSenderWindow::toggleContactPanel);
    connect(ui.按钮_取消, &QPushButton::clicked, this, &MailSenderWindow::toggleContactPanel);
    // Choosing a row copies its address into the edit field, where modifyRecipient() takes it
    // from. item is null when the list is cleared.
    connect(ui.选择列表框_收件人, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            m_ui->编辑框_收件人_编辑区域->setText(item->text());
    });
    connect(ui.按钮_收件人_添加, &QPushButton::clicked, this, &MailSenderWindow::addRecipient);
    connect(ui.按钮_收件人_修改, &QPushButton::clicked, this, &MailSenderWindow::modifyRecipient);
    connect(ui.按钮_收件人_全部选择, &QPushButton::clicked, this,
            [this] { changeAllChecks(CheckChange::All); });
    connect(ui.按钮_收件人_反向选择, &QPushButton::clicked, this,
            [this] { changeAllChecks(CheckChange::Invert); });
    connect(ui.按钮_收件人_全部取消, &QPushButton::clicked, this,
            [this] { changeAllChecks(CheckChange::None); });
    connect(ui.按钮_收件人_删除选择项, &QPushButton::clicked, this,
            &MailSenderWindow::deleteCheckedRecipients);
    connect(ui.按钮_收件人_删除全部, &QPushButton::clicked, this, &MailSenderWindow::deleteAllRecipients);
    connect(ui.按钮_加入收件人, &QPushButton::clicked, this, &MailSenderWindow::ApplyCheckedRecipients);
}

// Reads the rows top to bottom; a row counts as checked only with Qt::Checked.
RecipientEntries MailSenderWindow::entries() const
{
    RecipientEntries result;
    const QListWidget *list = m_ui->选择列表框_收件人;
    for (int row = 0; row < list->count(); ++row)
        result.append({list->item(row)->text(), list->item(row)->checkState() == Qt::Checked});
    return result;
}

void MailSenderWindow::showEntries(const RecipientEntries &entries)
{
    QListWidget *list = m_ui->选择列表框_收件人;
    list->clear();
    for (const RecipientEntry &entry : entries) {
        // Rows are created in the entries' order, so row i matches entries[i] when entries() reads
        // them back.
        auto *item = new QListWidgetItem(entry.address, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
    }
}

void MailSenderWindow::save(CheckMarks marks)
{
    // The list in the window is the user's work; a file that did not take it
    // must not pass for saved.
    if (Status saved = SaveRecipientList(entries(), marks); !saved.ok())
        ui::Dialogs::warn(this, utf8("保存收件人列表失败: %1").arg(saved.error()), utf8("保存失败"));
}

void MailSenderWindow::loadRecipientList()
{
    showEntries(RecipientListFile::load());
}

void MailSenderWindow::ApplyCheckedRecipients()
{
    // An empty text leaves the recipient box alone, so with nothing checked, whatever was typed
    // there stays.
    const QString checked = checkedRecipientsText(entries());
    if (!checked.isEmpty())
        m_ui->编辑框_收件人->setText(checked);
    // Keep stores the check marks, so the next start checks the same addresses.
    save(CheckMarks::Keep);
    // Closes the panel when it is open. Called from the constructor, it may open it instead.
    toggleContactPanel();
}

void MailSenderWindow::toggleContactPanel()
{
    QFrame *panel = m_ui->外形框_联系人管理;
    // The panel is disabled while hidden so its controls take no keyboard input; setWaiting()
    // keeps the same rule.
    if (!panel->isHidden()) {
        panel->hide();
        panel->setEnabled(false);
        return;
    }
    panel->setEnabled(true);
    panel->show();
    panel->raise();
    m_ui->编辑框_收件人_编辑区域->setFocus();
}

void MailSenderWindow::addRecipient()
{
    const QString text = m_ui->编辑框_收件人_编辑区域->text();
    // Rejects text that would break the file; for example, "a@x⊙b@y" would read back as two
    // entries.
    if (!isListAddress(text)) {
        ui::Dialogs::warn(this, utf8("请输入正确的邮箱!"), utf8("添加失败"));
        return;
    }
    RecipientEntries list = entries();
    // A new entry is appended unchecked at the end.
    list.append({text, false});
    showEntries(list);
    // Drop writes every flag as "0"; the checks shown in the box stay as they are.
    save(CheckMarks::Drop);
    // Cleared only after a valid add, so a rejected address stays in the field for correction.
    m_ui->编辑框_收件人_编辑区域->clear();
}

void MailSenderWindow::modifyRecipient()
{
    const QString text = m_ui->编辑框_收件人_编辑区域->text();
    if (!isListAddress(text)) {
        ui::Dialogs::warn(this, utf8("请输入正确的邮箱!"), utf8("修改失败"));
        return;
    }
    QListWidgetItem *current = m_ui->选择列表框_收件人->currentItem();
    if (!current)
        return; // nothing chosen to modify
    // Only the text changes; the row's check state stays.
    current->setText(text);
    save(CheckMarks::Drop);
}

void MailSenderWindow::changeAllChecks(CheckChange change)
{
    RecipientEntries list = entries();
    // entries() has the same rows in the same order as the box, so list[row] is that row's new
    // state. For example, Invert on checked, unchecked gives unchecked, checked. No save happens
    // here; the marks reach the file through ApplyCheckedRecipients(), which saves with Keep.
    changeChecks(list, change);
    QListWidget *box = m_ui->选择列表框_收件人;
    for (int row = 0; row < box->count(); ++row)
        box->item(row)->setCheckState(list[row].checked ? Qt::Checked : Qt::Unchecked);
}

void MailSenderWindow::deleteCheckedRecipients()
{
    if (ui::Dialogs::ask(this, utf8("您真的要删除您选中的所有收件人信息吗?"), utf8("真的删除吗?")) ==
        ui::Answer::No)
        return;
    // The unchecked entries remain in their order.
    showEntries(withoutChecked(entries()));
    save(CheckMarks::Drop);
}

void MailSenderWindow::deleteAllRecipients()
{
    if (ui::Dialogs::ask(this, utf8("您真的要删除所有收件人信息吗?"), utf8("真的全部删除吗?")) ==
        ui::Answer::No)
        return;
    // An empty list is saved as an empty file.
    showEntries({});
    save(CheckMarks::Drop);
}

// ---- Composition ----

void MailSenderWindow::connectComposition()
{
    auto &ui = *m_ui;
    connect(ui.按钮_清除正文内容, &QPushButton::clicked, ui.编辑框_邮件正文, &QPlainTextEdit::clear);
    connect(ui.按钮_载入文件内容, &QPushButton::clicked, this, &MailSenderWindow::loadBody);
    connect(ui.按钮_保存正文内容, &QPushButton::clicked, this, &MailSenderWindow::saveBody);
    connect(ui.按钮_添加附件, &QPushButton::clicked, this, &MailSenderWindow::addAttachment);
    connect(ui.按钮_清除附件, &QPushButton::clicked, this, &MailSenderWindow::clearAttachments);
}

void MailSenderWindow::loadBody()
{
    const QString path = ui::Dialogs::openFile(this, utf8("请选择要载入到邮件正文的文件"), QString(),
                                               utf8("文本文件(*.txt);;所有文件(*.*)"));
    if (path.isEmpty())
        return;
    // A file over 16 MiB is refused with a message before any byte is read. The same limit is also
    // passed to the read.
    if (QFileInfo(path).size() > MaxBodyFileBytes) {
        ui::Dialogs::warn(this, utf8("文件太大, 不能载入到邮件正文!"), utf8("载入失败"));
        return;
    }
    // Read as GBK. On failure the body stays as it was.
    if (const Result<QString> text = readGbkTextFile(path, MaxBodyFileBytes); text)
        m_ui->编辑框_邮件正文->setPlainText(*text);
}

void MailSenderWindow::saveBody()
{
    QString path =
        ui::Dialogs::saveFile(this, utf8("请输入保存邮件正文的文件名"), QString(), utf8("文本文件(*.txt)"));
    if (path.isEmpty())
        return;
    // "mail" becomes "mail.txt", while "mail.bak" stays as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    if (Status saved = writeGbkTextFile(path, m_ui->编辑框_邮件正文->toPlainText()); !saved.ok())
        ui::Dialogs::warn(this, utf8("保存邮件正文失败: %1").arg(saved.error()), utf8("保存失败"));
}

void MailSenderWindow::addAttachment()
{
    const QString path =
        ui::Dialogs::openFile(this, utf8("请选择要添加到邮件的附件"), QString(), utf8("所有文件(*)"));
    if (path.isEmpty())
        return;
    // The box and m_attachments grow together, so attachments() matches what the box shows;
    // clearAttachments() empties both.
    m_ui->列表框_附件显示->addItem(path);
    m_attachments << path;
}

void MailSenderWindow::clearAttachments()
{
    m_ui->列表框_附件显示->clear();
    m_attachments.clear();
}

// ---- Sending ----

void MailSenderWindow::sendCommand()
{
    // A second click during a send is ignored; setWaiting() also disables the send button.
    if (isSending())
        return;
    // Trimmed, so a subject of spaces counts as empty.
    if (m_ui->编辑框_邮件主题->text().trimmed().isEmpty()) {
        QApplication::beep();
        ui::Dialogs::warn(this, utf8("邮件主题不能为空!"), utf8("邮件主题为空"));
        return;
    }
    const QString recipients = m_ui->编辑框_收件人->text();
    // Only an "@" somewhere in the text is required here, so "a@x;b" passes this check.
    if (!recipients.contains(QLatin1Char('@'))) {
        QApplication::beep();
        ui::Dialogs::warn(this, utf8("邮件的收件人填写不正确!"), utf8("收件人填写不正确"));
        return;
    }
    startBatch(RecipientArray(recipients));
}

void MailSenderWindow::startBatch(const QStringList &recipients)
{
    // The mail is built from the fields as they stand at this moment.
    const BatchMail mail{m_ui->编辑框_邮件主题->text(), m_ui->编辑框_邮件正文->toPlainText(), m_attachments};
    // The job's lambda captures this shared pointer, so the BatchSend lives as long as that
    // lambda.
    auto batch = std::make_shared<BatchSend>(senderAccount(mail::currentMailAccount()), mail, recipients);
    // Sent from the worker while it runs; queued to this window.
    connect(batch.get(), &BatchSend::progress, this, &MailSenderWindow::showProgress, Qt::QueuedConnection);
    // The batch gets the job's cancel flag, and its summary goes to batchEnded().
    m_batch = Job::run(
        this, [batch](JobControl &control) { return batch->run(&control.cancelFlag()); },
        [this](const BatchSummary &summary) { batchEnded(summary); });
    // One step per recipient: with 3 recipients the bar runs from 0 to 3, and showProgress() sets
    // it to the sent count.
    m_ui->进度条_发送进度->setRange(0, int(recipients.size()));
    m_ui->进度条_发送进度->setValue(0);
    setWaiting(true);
    ui::BusyIndicator(1);
}

void MailSenderWindow::showProgress(int total, int sent, int successes)
{
    m_ui->进度条_发送进度->setValue(sent);
    ui::StatusTip(batchStatusText(total, sent, successes), m_ui->标签_说明);
}

void MailSenderWindow::setWaiting(bool waiting)
{
    auto &ui = *m_ui;
    // The wait picture covers the composition; the keyboard must not reach
    // what it covers either, so the fields stay as they were sent.
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui.编辑框_邮件主题, ui.编辑框_收件人, ui.按钮_选择收件人, ui.编辑框_邮件正文,
             ui.按钮_清除正文内容, ui.按钮_载入文件内容, ui.按钮_保存正文内容, ui.列表框_附件显示,
             ui.按钮_添加附件, ui.按钮_清除附件, ui.图形按钮_发送邮件})
        control->setEnabled(!waiting);
    // The panel gets input back only if it is open, matching toggleContactPanel(), which keeps it
    // disabled while hidden.
    ui.外形框_联系人管理->setEnabled(!waiting && !ui.外形框_联系人管理->isHidden());
    ui.图片框_发送等待->setVisible(waiting);
    if (waiting)
        ui.图片框_发送等待->raise();
}

void MailSenderWindow::batchEnded(const BatchSummary &summary)
{
    // Cleared first, so isSending() is false again before the controls come back.
    m_batch = nullptr;
    setWaiting(false);
    // A failed log-in gets a warning instead of the summary question.
    if (!summary.logIn.ok()) {
        QApplication::beep();
        ui::Dialogs::warn(this, utf8("连接邮件发送服务器失败!请检测您的登陆配置信息!登录账号或密码错误？"),
                          utf8("连接失败!"));
    } else if (ui::Dialogs::askWithDetails(this, batchSummaryQuestion(summary.total, summary.successes),
                                           batchSummaryTitle(),
                                           failureDetails(summary.failures)) == ui::Answer::Yes) {
        // The close is left to the timer, so batchFinished below is emitted while the window still
        // exists; the window closes 200 ms later.
        m_closeTimer.start(200);
    }
    ui::BusyIndicator(0);
    Q_EMIT batchFinished(summary);
}

} // namespace orvo::mailer
