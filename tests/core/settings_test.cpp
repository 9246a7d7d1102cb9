/*
 * Tests the settings layer over the GBK-encoded Config.ini in the run directory. Numeric kinds
 * pick a section. Kinds 0 and 1 both read the section that kind 1 writes, and kinds 2 and 3 have
 * their own sections. Other kinds are ignored on write and read back as an empty string.
 * SettingKey pairs a kind and a name with a fallback that is read until a value is written, and
 * SettingTable names its own section, whose keys can be written and removed.
 */
#include "core/gbk.h"
#include "core/settings.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace orvo;

TEST(Settings, KindsSelectTheirSections)
{
    test::ScratchRunDirectory dir;
    WriteSetting(1, QStringLiteral("显示窗口"), QStringLiteral("1"));
    WriteSetting(2, QStringLiteral("保存密码"), QStringLiteral("0"));
    WriteSetting(3, QStringLiteral("搜索城市"), QStringLiteral("北京"));
    WriteSetting(7, QStringLiteral("x"), QStringLiteral("y")); // ignored
    // Sections appear in the order they were first written, each line ending in CR LF.
    EXPECT_EQ(test::readBytes(dir.file("Config.ini")),
              gbk::encode(QStringLiteral("[小窗口位置]\r\n显示窗口=1\r\n[帐号设置]\r\n保存密码=0\r\n"
                                         "[天气预报设置]\r\n搜索城市=北京\r\n")));

    EXPECT_EQ(ReadSetting(0, QStringLiteral("显示窗口"), QStringLiteral("d")), QStringLiteral("1"));
    EXPECT_EQ(ReadSetting(1, QStringLiteral("显示窗口"), QStringLiteral("d")), QStringLiteral("1"));
    EXPECT_EQ(ReadSetting(2, QStringLiteral("保存密码"), QStringLiteral("d")), QStringLiteral("0"));
    EXPECT_EQ(ReadSetting(3, QStringLiteral("搜索城市"), QStringLiteral("d")), QStringLiteral("北京"));
    // A key looked up under another kind's section is not found, so the default is returned.
    EXPECT_EQ(ReadSetting(2, QStringLiteral("显示窗口"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(Settings, KindOutsideTheTableReadsEmptyEvenWhenTheKeyExists)
{
    test::ScratchRunDirectory dir;
    WriteSetting(1, QStringLiteral("显示窗口"), QStringLiteral("1"));
    // Unlike a missing key, an unknown kind returns an empty string rather than the default.
    EXPECT_EQ(ReadSetting(4, QStringLiteral("显示窗口"), QStringLiteral("d")), QString());
    EXPECT_EQ(ReadSetting(-1, QStringLiteral("显示窗口"), QStringLiteral("d")), QString());
}

TEST(Settings, MissingFileReadsTheDefault)
{
    test::ScratchRunDirectory dir;
    EXPECT_EQ(ReadSetting(1, QStringLiteral("横向位置"), QStringLiteral("5")), QStringLiteral("5"));
}

TEST(Settings, DeclaredKeysReadTheirFallbackUntilWritten)
{
    struct Case {
        SettingKey key;
        QString section;
    };
    const Case cases[] = {
        {{SettingsKind::Program, u"甲", u"p"}, QStringLiteral("小窗口位置")},
        {{SettingsKind::MiniWindow, u"乙", u"5"}, QStringLiteral("小窗口位置")},
        {{SettingsKind::Account, u"丙", u"0"}, QStringLiteral("帐号设置")},
        {{SettingsKind::Weather, u"丁", u""}, QStringLiteral("天气预报设置")},
    };
    for (const Case &c : cases) {
        // A fresh run directory for each case, so every key starts unwritten.
        test::ScratchRunDirectory dir;
        const QString name = c.key.name.toString();
        EXPECT_EQ(readSetting(c.key), c.key.fallback.toString()) << name.toStdString();
        writeSetting(c.key, QStringLiteral("值"));
        EXPECT_EQ(readSetting(c.key), QStringLiteral("值")) << name.toStdString();
        EXPECT_EQ(settingsSection(int(c.key.kind)), c.section);
        // The declared key and the numeric ReadSetting reach the same entry.
        EXPECT_EQ(ReadSetting(int(c.key.kind), name, {}), QStringLiteral("值"));
    }
}

TEST(Settings, TableKeysAreWrittenAndRemovedInTheirSection)
{
    test::ScratchRunDirectory dir;
    const SettingTable table{u"明文传输", u"0"};
    const QString key = QStringLiteral("pop.example.org");
    EXPECT_EQ(readSetting(table, key), QStringLiteral("0"));
    writeSetting(table, key, QStringLiteral("1"));
    EXPECT_EQ(test::readBytes(dir.file("Config.ini")),
              gbk::encode(QStringLiteral("[明文传输]\r\npop.example.org=1\r\n")));
    EXPECT_EQ(readSetting(table, key), QStringLiteral("1"));
    // Writing nullopt removes the key, so the table's fallback is read again.
    writeSetting(table, key, std::nullopt);
    EXPECT_EQ(readSetting(table, key), QStringLiteral("0"));
}
