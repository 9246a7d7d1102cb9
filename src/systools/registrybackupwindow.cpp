/*
 * Lets the user pick a ".rbak" archive, then runs a settings backup or restore as a worker job
 * that reports progress lines to a label and ends in a message box. A button click or a start
 * action calls chooseAndStart, which pauses the host's reminder timer during the file dialog and
 * passes the path to startJob. startJob runs the job and routes its finish to backupDone or
 * restoreDone, which show the box and hand over to jobEnded. m_jobRunning allows one job at a time
 * and defers closing until the job ends. The start actions 32 and 64 run their job with no visible
 * window, and close it once the job is done or the dialog is cancelled.
 */
#include "systools/registrybackupwindow.h"

#include "core/clock.h"
#include "core/job.h"
#include "ui/bringtofront.h"
#include "ui/busyindicator.h"
#include "ui/dialogs.h"
#include "ui/dragmover.h"
#include "ui/shapedwindow.h"
#include "ui_registrybackupwindow.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>

#include <utility>

namespace orvo::systools {
namespace {

// Same values as RegistryAction::Backup and RegistryAction::Restore, which reach the window as its
// start action.
constexpr int BackupAtOnce = 32;
constexpr int RestoreAtOnce = 64;
// The period the reminder timer restarts with after each dialog and when the window is destroyed.
constexpr int ReminderPeriodMs = 1000;
// Closing goes through m_closeTimer, so close runs from the event loop after jobEnded has
// returned.
constexpr int AutoCloseDelayMs = 100;

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// An empty database pointer falls back to systemSettingsDatabase(), so m_database is expected to
// be set before any job captures it.
RegistryBackupWindow::RegistryBackupWindow(std::shared_ptr<SettingsDatabase> database,
                                           QPointer<QTimer> reminderTimer, int startAction, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::RegistryBackupWindow>()),
      m_database(database ? std::move(database) : systemSettingsDatabase()),
      m_reminderTimer(std::move(reminderTimer)), m_startAction(startAction)
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint, true);
    setFixedSize(424, 200);
    setMask(ui::roundedRegion(rect(), 28, 28));
    m_mover = new ui::DragMover(this);
    m_ui->图片框_备份等待->hide();
    m_closeTimer.setObjectName(QStringLiteral("时钟_关闭调用"));
    m_closeTimer.setSingleShot(true);
    // The timer calls close(), which passes through closeEvent, so a job started in the meantime
    // still holds the window open.
    connect(&m_closeTimer, &QTimer::timeout, this, &QWidget::close);

    connect(m_ui->按钮_备份注册表, &QAbstractButton::clicked, this, [this] { chooseAndStart(Job::Backup); });
    connect(m_ui->按钮_恢复注册表, &QAbstractButton::clicked, this, [this] { chooseAndStart(Job::Restore); });
    connect(m_ui->超级按钮1, &QAbstractButton::clicked, this, &QWidget::close);

    if (m_startAction == BackupAtOnce || m_startAction == RestoreAtOnce) {
        // The automatic modes show only their dialogs and messages; the
        // window exists but never reaches the screen.
        setAttribute(Qt::WA_DontShowOnScreen);
        const Job job = m_startAction == BackupAtOnce ? Job::Backup : Job::Restore;
        // Queued with zero delay, so the dialog opens only after construction has returned and the
        // event loop is running.
        QTimer::singleShot(0, this, [this, job] { chooseAndStart(job); });
    } else {
        ui::BringToFront(this);
    }
}

void RegistryBackupWindow::startActionChosen(int action)
{
    // std::exchange sets m_opened and returns its old value, so the first call is ignored. Later
    // calls are also ignored while a job runs, and for any action other than 32 or 64 (Ask is 0).
    if (!std::exchange(m_opened, true) || m_jobRunning || (action != BackupAtOnce && action != RestoreAtOnce))
        return;
    ui::BringToFront(this);
    chooseAndStart(action == BackupAtOnce ? Job::Backup : Job::Restore);
}

RegistryBackupWindow::~RegistryBackupWindow()
{
    // Releases the busy indicator and restarts the reminder timer, even if the window is destroyed
    // while a dialog is open.
    ui::BusyIndicator(0);
    setReminderPeriod(ReminderPeriodMs);
}

QWidget *RegistryBackupWindow::dialogParent()
{
    // In the automatic modes the window never shows, so its dialogs and boxes get no parent.
    return testAttribute(Qt::WA_DontShowOnScreen) ? nullptr : this;
}

void RegistryBackupWindow::setReminderPeriod(int milliseconds)
{
    if (!m_reminderTimer)
        return;
    // Zero stops the timer. Any other value restarts it with that period, which also starts its
    // countdown again.
    if (milliseconds == 0)
        m_reminderTimer->stop();
    else
        m_reminderTimer->start(milliseconds);
}

void RegistryBackupWindow::chooseAndStart(Job job)
{
    if (m_jobRunning)
        return; // the window holds one archive path: one job at a time
    const bool backup = job == Job::Backup;
    setReminderPeriod(0);
    QString path;
    if (backup) {
        const QString name = defaultBackupName(Clock::now());
        path = ui::Dialogs::saveFile(dialogParent(), utf8("请输入要保存的注册表备份文件名"), name,
                                     utf8(RegistryArchiveFilter));
        // The suffix is added only when the name has none: "backup" becomes "backup.rbak", and
        // "backup.zip" is kept as it is.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".rbak");
    } else {
        path = ui::Dialogs::openFile(dialogParent(), utf8("请选择一个注册表备份文件(*.rbak)"), QString(),
                                     utf8(RegistryArchiveFilter));
    }
    // Restarted whether the dialog was answered or cancelled.
    setReminderPeriod(ReminderPeriodMs);
    if (path.isEmpty()) {
        // A cancel closes the window only in the automatic mode for this same job. A clicked
        // button, or a job started through startActionChosen in another mode, leaves the window
        // open.
        if (m_startAction == (backup ? BackupAtOnce : RestoreAtOnce))
            close();
        return;
    }
    startJob(job, path);
}

void RegistryBackupWindow::startJob(Job job, const QString &archivePath)
{
    // Set before the worker exists, so a second click, a tray entry or a close that comes
    // meanwhile is turned away or deferred.
    m_jobRunning = true;
    ui::BusyIndicator(1);
    m_ui->图片框_备份等待->show();
    m_ui->图片框_备份等待->raise();
    // Progress lines travel to the label on the window thread.
    const auto linesTo = [](JobControl &control) {
        // control is captured by reference. It is the argument of the job function, so the
        // ProgressLine is valid only while runBackup or runRestore runs.
        return ProgressLine([&control](const QString &line) { control.note(line); });
    };
    orvo::Job *worker = job == Job::Backup
                            ? orvo::Job::run(
                                  this,
                                  [database = m_database, archivePath, linesTo](JobControl &control) {
                                      return runBackup(*database, archivePath, linesTo(control));
                                  },
                                  [this](const Status &done) { backupDone(done.code<BackupOutcome>()); })
                            : orvo::Job::run(
                                  this,
                                  [database = m_database, archivePath, linesTo](JobControl &control) {
                                      return runRestore(*database, archivePath, linesTo(control));
                                  },
                                  [this](const Status &done) { restoreDone(done.code<RestoreOutcome>()); });
    // Each note the worker emits replaces the label's text.
    connect(worker, &orvo::Job::note, m_ui->标签_说明, &QLabel::setText);
}

void RegistryBackupWindow::backupDone(BackupOutcome outcome)
{
    // The boxes run their own event loops; the window may be gone when they return.
    const QPointer<RegistryBackupWindow> alive(this);
    QWidget *parent = dialogParent();
    // Outcomes other than Packed and PackFailed end with no box. In restoreDone, every outcome
    // other than UnpackFailed and Restored shows the general failure box.
    if (outcome == BackupOutcome::Packed)
        ui::Dialogs::inform(parent, utf8("已经成功压缩备份注册表文件!"), utf8("压缩备份成功"));
    else if (outcome == BackupOutcome::PackFailed)
        ui::Dialogs::warn(parent, utf8("压缩备份注册表文件失败!"), utf8("压缩备份失败"));
    jobEnded(Job::Backup, alive);
}

void RegistryBackupWindow::restoreDone(RestoreOutcome outcome)
{
    const QPointer<RegistryBackupWindow> alive(this);
    QWidget *parent = dialogParent();
    if (outcome == RestoreOutcome::UnpackFailed)
        ui::Dialogs::warn(parent, utf8("解压缩您的注册表备份文件失败,请检测备份文件是否正确!"),
                          utf8("解压缩注册表备份文件失败"));
    else if (outcome == RestoreOutcome::Restored)
        ui::Dialogs::inform(parent, utf8("成功恢复您的注册表!"), utf8("恢复注册表成功"));
    else
        ui::Dialogs::warn(parent, utf8("恢复注册表失败!"), utf8("恢复失败"));
    jobEnded(Job::Restore, alive);
}

void RegistryBackupWindow::jobEnded(Job job, const QPointer<RegistryBackupWindow> &alive)
{
    // The window was destroyed during the box: only the busy indicator is released, and no member
    // is touched.
    if (!alive) {
        ui::BusyIndicator(0);
        return;
    }
    m_ui->图片框_备份等待->hide();
    m_jobRunning = false;
    // The automatic mode for this job, or a close deferred by closeEvent, closes the window
    // AutoCloseDelayMs later.
    if (m_startAction == (job == Job::Backup ? BackupAtOnce : RestoreAtOnce) || m_closeWhenDone)
        m_closeTimer.start(AutoCloseDelayMs);
    ui::BusyIndicator(0);
    // Emitted only after the box is answered and the window's state is reset.
    Q_EMIT jobFinished();
}

void RegistryBackupWindow::closeEvent(QCloseEvent *event)
{
    // The job's worker finishes first; the window closes right after.
    if (m_jobRunning) {
        // jobEnded sees this flag and starts the close timer once the job is over.
        m_closeWhenDone = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace orvo::systools
