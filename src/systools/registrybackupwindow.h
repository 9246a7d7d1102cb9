#pragma once

#include "systools/registrybackup.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui {
class RegistryBackupWindow;
}

namespace orvo::ui {
class DragMover;
}

namespace orvo::systools {

// Backs the desktop's settings up into a ".rbak" archive and restores them.
// Opened with the start action 32 (backup) or 64 (restore) it stays off screen, runs the
// backup or the restore at once and closes itself 100 ms after the job's
// last message. While a dialog is open the host's reminder timer is stopped.
class RegistryBackupWindow : public QWidget {
    Q_OBJECT
public:
    RegistryBackupWindow(std::shared_ptr<SettingsDatabase> database, QPointer<QTimer> reminderTimer,
                         int startAction = 0, QWidget *parent = nullptr);
    ~RegistryBackupWindow() override;

    bool isJobRunning() const { return m_jobRunning; }
    // The tray's backup or restore entry chosen while the window is open: the
    // job starts as if its button were clicked (the window stays open).
    void startActionChosen(int action);

Q_SIGNALS:
    // A backup or restore has ended and its message has been answered.
    void jobFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Job { Backup, Restore };
    void chooseAndStart(Job job);
    void startJob(Job job, const QString &archivePath);
    void backupDone(BackupOutcome outcome);
    void restoreDone(RestoreOutcome outcome);
    // What follows either box; `alive` says whether the window outlived it.
    void jobEnded(Job job, const QPointer<RegistryBackupWindow> &alive);
    void setReminderPeriod(int milliseconds);
    QWidget *dialogParent();

    std::unique_ptr<Ui::RegistryBackupWindow> m_ui;
    std::shared_ptr<SettingsDatabase> m_database;
    QPointer<QTimer> m_reminderTimer;
    QTimer m_closeTimer; // 时钟_关闭调用
    ui::DragMover *m_mover = nullptr;
    int m_startAction = 0;
    bool m_jobRunning = false;
    bool m_closeWhenDone = false;
    bool m_opened = false; // the router's first call is the opening itself
};

// The archive dialogs' filter.
inline constexpr const char *RegistryArchiveFilter = "注册表备份文件(*.rbak);;所有文件(*.*)";

} // namespace orvo::systools
