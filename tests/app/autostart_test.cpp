#include "app/autostart.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;

TEST(XdgAutostart, OnWritesTheCommandOffKeepsADisabledEntry)
{
    QTemporaryDir dir;
    XdgAutostart store(dir.filePath(QStringLiteral("autostart")));
    EXPECT_EQ(store.read(), QString());
    for (const QString &command : {QStringLiteral("/opt/orvo/orvo"), QStringLiteral("/home/u/my apps/orvo")}) {
        ASSERT_TRUE(store.write(command).ok());
        EXPECT_EQ(store.read(), command);
    }
    ASSERT_TRUE(store.write(QString()).ok());
    EXPECT_EQ(store.read(), QString());
    QFile file(store.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the entry stays when autostart is off";
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Hidden=true")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\n")));
}
