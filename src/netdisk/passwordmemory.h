#pragma once

#include "core/result.h"

#include <QHash>
#include <QString>

#include <functional>

namespace orvo::netdisk {

class KeyringBackend;

// The log-in's remembered passwords. "保存密码" in the settings file says
// whether to remember; the passwords themselves go to the key ring, keyed by
// the mail address, and "密码" stays empty (a password an older version left
// there in plain text is emptied, and moved to the key ring when there is
// one). Without a key ring a password is kept for this session only.
class PasswordMemory {
public:
    using KeyringSource = std::function<Result<KeyringBackend *>()>;
    explicit PasswordMemory(KeyringSource keyring) : m_keyring(std::move(keyring)) {}

    bool rememberChecked() const;
    // Ticking the box writes "保存密码" = "1"; clearing it writes "0", empties
    // "密码" and forgets the account's password in the key ring.
    void setRemember(bool on, const QString &address);

    // The password to put into the box for the account, empty when none.
    QString remembered(const QString &address);
    // After a log-in with "保存密码" = "1": keeps the password. A failure
    // means the key ring could not take it (the session still has it).
    Status store(const QString &address, const QString &password);

    // The passphrase that seals the account's disk files: in the key ring
    // (or for this session without one), never in a file. Empty when unknown.
    QString passphrase(const QString &address);
    Status storePassphrase(const QString &address, const QString &passphrase);
    void forgetPassphrase(const QString &address);

    // Whether the user allowed this account's password and mails to travel
    // without TLS (kept in the settings file, section "明文传输").
    static bool plainTextAllowed(const QString &address);
    static void setPlainTextAllowed(const QString &address, bool allowed);

private:
    // Empties a plain-text "密码"; when keep, its password is remembered
    // for the address (in the key ring when there is one, else for the
    // session) unless one is already.
    void migratePlainPassword(const QString &address, bool keep);

    KeyringSource m_keyring;
    QHash<QString, QString> m_session; // address -> password, this process only
};

} // namespace orvo::netdisk
