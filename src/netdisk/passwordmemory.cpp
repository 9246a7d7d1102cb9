/*
 * Keeps log-in passwords, disk passphrases and per-address consent to plain-text transport, spread
 * over the settings file, a per-process hash and a key ring fetched through m_keyring on each use.
 * Lookups try the session hash first and the key ring second. Writes go to the session first, so a
 * missing or failing key ring still leaves the value for this process. Asking for a remembered
 * password first empties any plain-text password left in the settings file.
 */
#include "netdisk/passwordmemory.h"

#include "core/settings.h"
#include "netdisk/keyring.h"

namespace orvo::netdisk {

namespace {

constexpr SettingKey RememberPassword{SettingsKind::Account, u"保存密码", u"0"};
// Only a file from an older version holds a password here; it is moved out.
constexpr SettingKey PlainPassword{SettingsKind::Account, u"密码", u""};
// Per server address: "1" when the user allowed a login without encryption.
constexpr SettingTable PlainTextAllowed{u"明文传输", u"0"};

} // namespace

bool PasswordMemory::rememberChecked() const
{
    // Any value other than "1", including the default "0", counts as not remembering.
    return readSetting(RememberPassword) == QStringLiteral("1");
}

void PasswordMemory::setRemember(bool on, const QString &address)
{
    writeSetting(RememberPassword, on ? QStringLiteral("1") : QStringLiteral("0"));
    // Turning remembering on keeps whatever is already stored; only turning it off forgets.
    if (on)
        return;
    writeSetting(PlainPassword, QString());
    m_session.remove(address);
    // A password the key ring cannot forget is overwritten on the next save.
    if (Result<KeyringBackend *> keyring = m_keyring(); keyring && !address.isEmpty())
        std::ignore = (*keyring)->remove(address);
}

void PasswordMemory::migratePlainPassword(const QString &address, bool keep)
{
    const QString plain = readSetting(PlainPassword);
    if (plain.isEmpty())
        return;
    // The plain text leaves the file whether or not a key ring takes it; a
    // password typed in this session stays the one offered.
    if (keep && !address.isEmpty()) {
        // A password already in the session wins over the plain one. The key ring is written only
        // when it was read successfully and held nothing for the address, so a failed read never
        // leads to an overwrite.
        if (!m_session.contains(address))
            m_session.insert(address, plain);
        if (Result<KeyringBackend *> keyring = m_keyring(); keyring) {
            Result<std::optional<QString>> stored = (*keyring)->read(address);
            if (stored && !stored->has_value())
                (void)(*keyring)->write(address, plain);
        }
    }
    // Reached on every path once a plain password existed, so it leaves the file even when keep is
    // false.
    writeSetting(PlainPassword, QString());
}

QString PasswordMemory::remembered(const QString &address)
{
    const bool remember = rememberChecked();
    // Migration runs before the check so the plain-text password is emptied even when the box is
    // cleared.
    migratePlainPassword(address, remember);
    if (!remember)
        return {};
    // An empty address still consults the session but skips the key ring.
    if (m_session.contains(address))
        return m_session.value(address);
    if (Result<KeyringBackend *> keyring = m_keyring(); keyring && !address.isEmpty()) {
        Result<std::optional<QString>> stored = (*keyring)->read(address);
        if (stored && stored->has_value())
            return **stored;
    }
    return {};
}

Status PasswordMemory::store(const QString &address, const QString &password)
{
    // Inserted before the key ring is asked for, so the session holds the password even when the
    // key ring step fails.
    m_session.insert(address, password);
    ORVO_TRY(keyring, m_keyring());
    return (*keyring)->write(address, password);
}

namespace {

QString passphraseKey(const QString &address)
{
    // The prefix keeps passphrase entries apart from passwords, which use the bare address as
    // their key in the same hash and key ring.
    return QStringLiteral("磁盘加密口令:") + address;
}

} // namespace

QString PasswordMemory::passphrase(const QString &address)
{
    const QString key = passphraseKey(address);
    // Unlike remembered, neither the remember setting nor an empty address changes the lookup.
    if (m_session.contains(key))
        return m_session.value(key);
    if (Result<KeyringBackend *> keyring = m_keyring(); keyring) {
        Result<std::optional<QString>> stored = (*keyring)->read(key);
        if (stored && stored->has_value())
            return **stored;
    }
    return {};
}

Status PasswordMemory::storePassphrase(const QString &address, const QString &passphrase)
{
    const QString key = passphraseKey(address);
    m_session.insert(key, passphrase);
    Result<KeyringBackend *> keyring = m_keyring();
    if (!keyring)
        return keyring.status();
    return (*keyring)->write(key, passphrase);
}

void PasswordMemory::forgetPassphrase(const QString &address)
{
    const QString key = passphraseKey(address);
    m_session.remove(key);
    if (Result<KeyringBackend *> keyring = m_keyring(); keyring)
        std::ignore = (*keyring)->remove(key);
}

bool PasswordMemory::plainTextAllowed(const QString &address)
{
    return readSetting(PlainTextAllowed, address) == QStringLiteral("1");
}

void PasswordMemory::setPlainTextAllowed(const QString &address, bool allowed)
{
    if (address.isEmpty())
        return;
    writeSetting(PlainTextAllowed, address,
                 allowed ? std::optional<QString>(QStringLiteral("1")) : std::nullopt);
}

} // namespace orvo::netdisk
