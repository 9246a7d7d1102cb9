/*
 * Runs the exit probe in its own process in a scratch run directory and checks that ExitProgram
 * ends it with code 0, keeps the setting written before it, and runs neither close handlers nor
 * later code.
 */
#include "core/settings.h"
#include "support/testenv.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace orvo;

TEST(ExitProgram, EndsAtOnceWithoutCloseHandlersAndKeepsWhatWasWritten)
{
    test::ScratchRunDirectory dir;
    QProcess probe;
    probe.start(QStringLiteral(EXIT_PROBE), {dir.path()});
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(ReadSetting(int(SettingsKind::MiniWindow), QStringLiteral("横向位置"), {}),
              QStringLiteral("42"));
    EXPECT_FALSE(QFile::exists(dir.file("closed.marker"))) << "a close handler ran";
    EXPECT_FALSE(QFile::exists(dir.file("after.marker"))) << "the program went on after ExitProgram";
}
