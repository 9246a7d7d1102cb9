#pragma once

#include "netdisk/accountstore.h"
#include "netdisk/diskoptions.h"

#include <QWidget>

#include <memory>

namespace Ui {
class MailAccountWindow;
}

namespace orvo::netdisk {

// "Orvo 网络帐号配置管理": adds, changes and deletes the accounts of the table.
class MailAccountWindow : public QWidget {
    Q_OBJECT
public:
    explicit MailAccountWindow(QWidget *owner = nullptr);
    ~MailAccountWindow() override;

    // Runs the creation steps that may ask the user something; call once the
    // window is shown (the empty table's message needs a window above it).
    void start();

Q_SIGNALS:
    // The window has closed; the account list may have changed.
    void accountsChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fillTree();
    void showSelected();
    void prepareNewEntry();
    void addAccount();
    void changeAccount();
    void deleteAccount();
    void autofill(const QString &address);
    AccountRecord editedRecord() const;
    // The disk's options of an account (protocol, folder, encryption, parts).
    void showOptions(const DiskOptions &options);
    DiskOptions editedOptions() const;
    void protocolChosen(int index);
    void reportFailure(const Status &status);

    // Selects the account's item (1-based), which shows it.
    void selectRecord(int number);

    std::unique_ptr<Ui::MailAccountWindow> m_ui;
    AccountStore m_store;
    // The record the edit boxes show; 0 while they hold a new entry.
    int m_shown = 0;
};

} // namespace orvo::netdisk
