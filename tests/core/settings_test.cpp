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
    EXPECT_EQ(test::readBytes(dir.file("Config.ini")),
              gbk::encode(QStringLiteral("[小窗口位置]\r\n显示窗口=1\r\n[帐号设置]\r\n保存密码=0\r\n"
                                         "[天气预报设置]\r\n搜索城市=北京\r\n")));

    EXPECT_EQ(ReadSetting(0, QStringLiteral("显示窗口"), QStringLiteral("d")), QStringLiteral("1"));
    EXPECT_EQ(ReadSetting(1, QStringLiteral("显示窗口"), QStringLiteral("d")), QStringLiteral("1"));
    EXPECT_EQ(ReadSetting(2, QStringLiteral("保存密码"), QStringLiteral("d")), QStringLiteral("0"));
    EXPECT_EQ(ReadSetting(3, QStringLiteral("搜索城市"), QStringLiteral("d")), QStringLiteral("北京"));
    EXPECT_EQ(ReadSetting(2, QStringLiteral("显示窗口"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(Settings, KindOutsideTheTableReadsEmptyEvenWhenTheKeyExists)
{
    test::ScratchRunDirectory dir;
    WriteSetting(1, QStringLiteral("显示窗口"), QStringLiteral("1"));
    EXPECT_EQ(ReadSetting(4, QStringLiteral("显示窗口"), QStringLiteral("d")), QString());
    EXPECT_EQ(ReadSetting(-1, QStringLiteral("显示窗口"), QStringLiteral("d")), QString());
}

TEST(Settings, MissingFileReadsTheDefault)
{
    test::ScratchRunDirectory dir;
    EXPECT_EQ(ReadSetting(1, QStringLiteral("横向位置"), QStringLiteral("5")), QStringLiteral("5"));
}
