/*
 * Checks how PasswordMemory keeps a remembered password. With a key ring backend the secret goes
 * there under the account's address, and the settings file holds only the "保存密码" flag and an
 * emptied "密码" key. Each memory is built from a function that returns a backend or a failure; a
 * failure keeps the password in memory for the session only. A plain password found in the
 * settings file is moved out when it is first read, into the key ring when there is one, and a
 * password stored later replaces it. The plain-text permission is a separate static setting kept
 * per address.
 */
#include "core/inifile.h"
#include "core/settings.h"
#include "netdisk/keyring.h"
#include "netdisk/passwordmemory.h"
#include "support/testenv.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::netdisk;

namespace {

// A key ring in memory; the settings file is the real one.
class FakeKeyring : public KeyringBackend {
public:
    // Stored secrets by key; the tests read and clear this map directly to see what the memory
    // wrote.
    QMap<QString, QString> secrets;
    // A missing key is a success that holds no value, not a failure.
    Result<std::optional<QString>> read(const QString &key) override
    {
        if (!secrets.contains(key))
            return std::optional<QString>();
        return std::optional<QString>(secrets.value(key));
    }
    Status write(const QString &key, const QString &secret) override
    {
        secrets[key] = secret;
        return success();
    }
    // Removing an absent key also succeeds.
    Status remove(const QString &key) override
    {
        secrets.remove(key);
        return success();
    }
};

// Two addresses, so the tests can show that secrets are kept apart per account.
const QString A = QStringLiteral("a@example.org");
const QString B = QStringLiteral("b@example.org");

QString setting(const QString &key)
{
    // The "<missing>" default tells a key that is absent from one that is present but empty.
    return ReadSetting(int(SettingsKind::Account), key, QStringLiteral("<missing>"));
}

} // namespace

class PasswordMemoryTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so run exists before either PasswordMemory is made.
    test::ScratchRunDirectory run;
    FakeKeyring keyring;
    // The provider hands back the fake key ring, which lives in this fixture and so lasts as long
    // as the test.
    PasswordMemory withKeyring{[this]() -> Result<KeyringBackend *> { return &keyring; }};
    // A provider that always fails: this memory has no key ring at all.
    PasswordMemory withoutKeyring{
        []() -> Result<KeyringBackend *> { return failure(QStringLiteral("none")); }};
};

TEST_F(PasswordMemoryTest, RememberedPasswordsGoToTheKeyringKeyedByAddressNeverToTheFile)
{
    EXPECT_TRUE(withKeyring.remembered(A).isEmpty()); // box unchecked
    withKeyring.setRemember(true, A);
    // The flag is one settings key, not one per address, as the check on B further down shows.
    EXPECT_EQ(setting(QStringLiteral("保存密码")), QStringLiteral("1"));
    ASSERT_TRUE(withKeyring.store(A, QStringLiteral("pa")).ok());
    ASSERT_TRUE(withKeyring.store(B, QStringLiteral("pb")).ok());
    // Neither password is written to the settings file, under the key or anywhere in its text.
    EXPECT_EQ(setting(QStringLiteral("密码")), QStringLiteral("<missing>"));
    EXPECT_FALSE(test::readBytes(settingsFilePath()).contains("pa"));

    // A new memory over the same key ring finds both passwords, so they outlast the object that
    // stored them.
    PasswordMemory later{[this]() -> Result<KeyringBackend *> { return &keyring; }};
    EXPECT_EQ(later.remembered(A), QStringLiteral("pa"));
    EXPECT_EQ(later.remembered(B), QStringLiteral("pb"));

    // Clearing the box leaves "密码" present but empty and forgets the password.
    later.setRemember(false, A);
    EXPECT_EQ(setting(QStringLiteral("保存密码")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("密码")), QString());
    // Turning the flag off also deletes A's secret from the key ring.
    EXPECT_FALSE(keyring.secrets.contains(A));
    EXPECT_TRUE(later.remembered(B).isEmpty()); // not remembering any more
}

TEST_F(PasswordMemoryTest, PlainPasswordOfAnOlderFileMovesToTheKeyring)
{
    // An older settings file: the flag on and the password in plain text.
    WriteSetting(int(SettingsKind::Account), QStringLiteral("保存密码"), QStringLiteral("1"));
    WriteSetting(int(SettingsKind::Account), QStringLiteral("密码"), QStringLiteral("old-secret"));
    EXPECT_EQ(withKeyring.remembered(A), QStringLiteral("old-secret"));
    // Reading it copies the secret into the key ring under A and empties the file's key.
    EXPECT_EQ(keyring.secrets.value(A), QStringLiteral("old-secret"));
    EXPECT_EQ(setting(QStringLiteral("密码")), QString());
    EXPECT_FALSE(test::readBytes(settingsFilePath()).contains("old-secret"));
}

TEST_F(PasswordMemoryTest, WithoutKeyringThePasswordLastsForTheSessionOnly)
{
    withoutKeyring.setRemember(true, A);
    // Storing fails for want of a key ring, yet the password is still kept in memory and returned.
    EXPECT_FALSE(withoutKeyring.store(A, QStringLiteral("pa")).ok());
    EXPECT_EQ(withoutKeyring.remembered(A), QStringLiteral("pa"));
    EXPECT_FALSE(test::readBytes(settingsFilePath()).contains("pa"));
}

TEST_F(PasswordMemoryTest, AnOlderPlainPasswordLeavesTheFileAndYieldsToTheOneTypedLast)
{
    for (PasswordMemory *memory : {&withKeyring, &withoutKeyring}) {
        SCOPED_TRACE(memory == &withKeyring ? "with a key ring" : "without a key ring");
        // Starts each pass with an empty key ring, so the second pass cannot find what the first
        // one stored.
        keyring.secrets.clear();
        WriteSetting(int(SettingsKind::Account), QStringLiteral("保存密码"), QStringLiteral("1"));
        WriteSetting(int(SettingsKind::Account), QStringLiteral("密码"), QStringLiteral("old-secret"));
        EXPECT_EQ(memory->remembered(A), QStringLiteral("old-secret"));
        EXPECT_EQ(setting(QStringLiteral("密码")), QString());
        EXPECT_FALSE(test::readBytes(settingsFilePath()).contains("old-secret"));
        (void)memory->store(A, QStringLiteral("typed"));
        EXPECT_EQ(memory->remembered(A), QStringLiteral("typed"));
    }
}

TEST_F(PasswordMemoryTest, PlainTextPermissionIsPerAccount)
{
    // Off until it is set for that address, and setting it for A leaves B off.
    EXPECT_FALSE(PasswordMemory::plainTextAllowed(A));
    PasswordMemory::setPlainTextAllowed(A, true);
    EXPECT_TRUE(PasswordMemory::plainTextAllowed(A));
    EXPECT_FALSE(PasswordMemory::plainTextAllowed(B));
    PasswordMemory::setPlainTextAllowed(A, false);
    EXPECT_FALSE(PasswordMemory::plainTextAllowed(A));
}
