#pragma once

#include "mail/mailaccount.h"
#include "netdisk/diskjobs.h"
#include "netdisk/disksession.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class NetDiskWindow;
}

class QListWidgetItem;
class QUrl;
class QTreeWidgetItem;
class QMenu;

namespace orvo::netdisk {

// The disk session of the process, shared by every disk window.
DiskSession &diskSession();

// The network disk: directories on the left, the selected directory's files
// on the right, wait boxes over both while the mailbox is read or written.
class NetDiskWindow : public QWidget {
    Q_OBJECT
public:
    // changeAccount opens the log-in window for the network disk.
    explicit NetDiskWindow(std::function<void()> changeAccount, QWidget *owner = nullptr);
    ~NetDiskWindow() override;

    // Starts the first structure fetch; once the window is shown.
    void start();

    // A log-in happened: the window keeps working on the mailbox its list
    // came from, and turns to another one (a fresh fetch, once a running job
    // has ended) only when the log-in was for another mailbox.
    void useAccount(const mail::MailAccount &account);
    const mail::MailAccount &account() const { return m_account; }

    bool fetchRunning() const { return m_fetchRunning; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum WaitKind { UploadWait = 1, DownloadWait = 2, StructureWait = 3 };

    void buildMenus();
    void buildImageLists();
    void addSystemDirectories();
    void showMenu(QMenu *menu, QWidget *button);
    void openHelp();

    void ShowWaitBox(const QString &title, int kind);
    void HideWaitBox();
    void status(const QString &text);
    void ShowDirectoryFiles();
    void showFileInformation();
    QString selectedDirectory() const;
    QTreeWidgetItem *addDirectoryItem(const QString &name);

    // Tells the user that a job is running and the request waits; true then.
    bool refuseWhileBusy();
    void clearListing();
    void switchToPendingAccount();
    void refresh();
    void fetchFinished(const FetchResult &result);
    void uploadCommand();
    void createDirectory();
    void SendDiskMail(const LocalFile &file);
    // The account's passphrase for sealed files, from the key ring or asked
    // for; false when the user gave none.
    bool ensurePassphrase();
    // The part mails of files that never arrived whole, offered for deletion.
    void offerOrphanDeletion(const QList<DiskEntry> &orphans);
    void sendFinished(const SendResult &result, const QString &directory, const LocalFile &file);
    void downloadCommand();
    void downloadFinished(const DownloadResult &result, const QString &savePath);
    void deleteFiles();
    void deleteDirectory();
    void startDeletion(const QList<DiskEntry> &entries);
    void deletionFinished(const DeleteResult &result, const QList<DiskEntry> &entries);
    void dropped(const QUrl &url);
    void connectJobs();
    void showFetchProgress(int done, int total);
    void showDownloadProgress(qint64 received, qint64 total);
    void showDeletedSoFar(int count);
    // After every result: a log-in for another mailbox waited for the job to end.
    void jobEnded();

    std::unique_ptr<Ui::NetDiskWindow> m_ui;
    std::function<void()> m_changeAccount;
    QMenu *m_userMenu = nullptr;
    QMenu *m_directoryMenu = nullptr;
    QMenu *m_fileMenu = nullptr;
    QTimer m_dropTimer;
    LocalFile m_pendingDrop;
    // Every job works on this mailbox: the one the list was read from.
    mail::MailAccount m_account;
    std::optional<mail::MailAccount> m_pendingAccount;

    DiskIndex m_index;
    int m_messageCount = 0;
    QList<qint64> m_sizes;
    bool m_fetchRunning = false;
    bool m_directoryDeleteMode = false;
    DiskJobs *m_jobs;
    // What the running upload and download were asked for.
    QString m_sendDirectory;
    LocalFile m_sendFile;
    QString m_savePath;
    // The deletion run's entries, and how many of them left the list so far.
    QList<DiskEntry> m_deleting;
    int m_deletedShown = 0;
    // The index before the deletion run, shown again if it is not committed.
    DiskIndex m_beforeDeletion;
};

} // namespace orvo::netdisk
