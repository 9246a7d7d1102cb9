// The key ring module against the system's own store: the Credential Manager
// on Windows, the Secret Service on a Linux desktop.
#include "core/modules.h"
#include "netdisk/keyring.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::netdisk;

namespace {

// A Linux session without a message bus has no key ring to talk to.
bool systemHasKeyring()
{
#ifdef _WIN32
    return true;
#else
    return qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
#endif
}

} // namespace

TEST(KeyringModule, PasswordRoundTripsThroughTheSystemStore)
{
    if (!systemHasKeyring())
        GTEST_SKIP() << "no session message bus, so no key ring here";
    Result<KeyringBackend *> keyring = loadModule<KeyringBackend>(QStringLiteral("orvo_keyring"));
    ASSERT_TRUE(keyring.ok()) << keyring.error().toStdString();
    const QString key =
        QStringLiteral("test-%1@example.com").arg(QRandomGenerator::global()->generate64(), 0, 16);
    const QString secret = QStringLiteral("密码 pass;word 123");

    Result<std::optional<QString>> absent = (*keyring)->read(key);
    ASSERT_TRUE(absent.ok()) << absent.error().toStdString();
    EXPECT_FALSE(absent->has_value());

    ASSERT_TRUE((*keyring)->write(key, QStringLiteral("first")).ok());
    Status overwritten = (*keyring)->write(key, secret);
    ASSERT_TRUE(overwritten.ok()) << overwritten.error().toStdString();
    Result<std::optional<QString>> read = (*keyring)->read(key);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read->value_or(QString()), secret);

    ASSERT_TRUE((*keyring)->remove(key).ok());
    Result<std::optional<QString>> removed = (*keyring)->read(key);
    ASSERT_TRUE(removed.ok());
    EXPECT_FALSE(removed->has_value());
    EXPECT_TRUE((*keyring)->remove(key).ok()) << "removing what is gone is no failure";
}
