#include "core/rundir.h"
#include "support/testenv.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace orvo;

TEST(RunDirectory, IsTheCurrentDirectoryAndResolvesBothSeparators)
{
    test::ScratchRunDirectory dir;
    const QString run = RunDirectory();
    EXPECT_FALSE(run.endsWith(u'/'));
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(dataPath(QStringLiteral("\\MainUsedFiles.xml")), run + QStringLiteral("/MainUsedFiles.xml"));
    EXPECT_EQ(dataPath(QStringLiteral("/DATA/Start_Up_Main.XML")), run + QStringLiteral("/DATA/Start_Up_Main.XML"));
    EXPECT_EQ(dataPath(QStringLiteral("\\DIARY\\2026\\12")), run + QStringLiteral("/DIARY/2026/12"));
    EXPECT_EQ(dataPath(QStringLiteral("Config.ini")), run + QStringLiteral("/Config.ini"));
}
