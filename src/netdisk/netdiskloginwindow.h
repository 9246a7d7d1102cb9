#pragma once

#include "netdisk/accountstore.h"
#include "netdisk/passwordmemory.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class NetDiskLoginWindow;
}

namespace orvo::netdisk {

class MailAccountWindow;

// The log-in for the network disk and the mail sender: choose an account,
// type its password; a log-in fills the process's mail account and opens
// the window the log-in target names.
class NetDiskLoginWindow : public QWidget {
    Q_OBJECT
public:
    // openTarget opens the network disk (0) or the mail sender (1).
    NetDiskLoginWindow(int loginTarget, std::function<void(int)> openTarget, QWidget *owner = nullptr);
    ~NetDiskLoginWindow() override;

    // The one that is open, or nullptr.
    static NetDiskLoginWindow *current();

    // The creation steps: account list, remembered password, focus.
    void reload();
    // Opens the account window when the table is empty; once shown.
    void start();

private:
    void loadSelectedAccount();
    void logIn();
    void rememberClicked(bool checked);
    void openAccountWindow();
    void tellKeyringMissingOnce();

    std::unique_ptr<Ui::NetDiskLoginWindow> m_ui;
    int m_loginTarget;
    std::function<void(int)> m_openTarget;
    AccountStore m_store;
    QPointer<MailAccountWindow> m_accountWindow;
};

// The passwords of the log-in, kept for the whole process.
PasswordMemory &passwordMemory();

} // namespace orvo::netdisk
