// The Linux back ends of the process manager: /proc and the Debian package
// of a native program.

#include "support/testenv.h"
#include "systools/processes.h"
#include "systools/versioninfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orvo::systools;

namespace {

TEST(VersionBlock, NativeProgramShowsItsDebianPackage)
{
    // Needs a sleep binary installed from a Debian package. Its lines come from the package that
    // owns the file, coreutils.
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    const QStringList lines = versionLinesOfFile(sleep);
    EXPECT_TRUE(lines.contains(QStringLiteral("产品名称：  coreutils"))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("原文件名：  sleep")));
    // A script unknown to the package manager gives no lines.
    orvo::test::ScratchRunDirectory dir;
    const QString own = dir.file(QStringLiteral("mine"));
    orvo::test::writeBytes(own, "#!/bin/sh\n");
    EXPECT_TRUE(versionLinesOfFile(own).isEmpty());
}

TEST(ProcFs, StatFieldsIncludingAwkwardNames)
{
    // Each stat line puts the name in parentheses, and the name may itself hold ')' and spaces, so
    // the second case must give 'a) b (c)'. The expected priority follows the nice value: nice 0
    // gives 8, 19 gives 1, and -20 gives 15.
    const struct {
        const char *stat;
        const char *name;
        quint32 pid, ppid;
        int threads, priority;
    } cases[] = {
        {"42 (bash) S 7 42 42 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 9 1 1 18 0", "bash", 42, 7, 1, 8},
        {"9 (a) b (c)) R 1 9 9 0 -1 0 0 0 0 0 0 0 0 0 39 19 12 0 9", "a) b (c)", 9, 1, 12, 1},
        {"3 (x) S 2 0 0 0 -1 0 0 0 0 0 0 0 0 0 0 -20 4 0", "x", 3, 2, 4, 15},
    };
    for (const auto &c : cases) {
        const auto row = parseProcStat(c.stat);
        ASSERT_TRUE(row) << c.stat;
        EXPECT_EQ(row->name, QString::fromUtf8(c.name));
        EXPECT_EQ(row->pid, c.pid);
        EXPECT_EQ(row->parentPid, c.ppid);
        EXPECT_EQ(row->threads, c.threads);
        EXPECT_EQ(row->priority, c.priority);
    }
    // State Z, a zombie, marks the process as ended.
    EXPECT_TRUE(parseProcStat("8 (z) Z 1 0 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0")->ended);
    EXPECT_FALSE(parseProcStat(cases[0].stat)->ended);
    // Rejected inputs: empty text, a name never closed, a non-numeric pid, and a line too short to
    // reach the thread count.
    for (const char *bad : {"", "12 (x", "x (y) S 1 2", "5 (y) S 1 2 3"})
        EXPECT_FALSE(parseProcStat(bad)) << bad;
}

TEST(ProcFs, MapsGiveEachFileOnce)
{
    // The two mappings of inode 77 merge into one module: the base is the lowest start, 0x5500;
    // the size runs to the highest end, 0x5610 - 0x5500 = 0x110; and usage counts the 2 mappings.
    // Anonymous, bracketed and malformed lines give no module, and names keep their spaces.
    const QByteArray maps = "5600-5610 r--p 00000000 08:01 77 /usr/bin/demo prog\n"
                            "7f00-7f20 r-xp 00000000 08:01 99 /usr/lib/libc.so.6\n"
                            "5500-5600 r-xp 00001000 08:01 77 /usr/bin/demo prog\n"
                            "7f40-7f41 rw-p 00000000 00:00 0 [heap]\n"
                            "garbage line /x\n"
                            "8000-8001 rw-p 00000000 00:00 0 \n";
    const QList<ModuleRow> modules = parseMaps(maps);
    ASSERT_EQ(modules.size(), 2);
    EXPECT_EQ(modules[0].name, "demo prog");
    EXPECT_EQ(modules[0].path, "/usr/bin/demo prog");
    EXPECT_EQ(modules[0].base, 0x5500u);
    EXPECT_EQ(modules[0].size, 0x110u);
    EXPECT_EQ(modules[0].usage, 2);
    EXPECT_EQ(modules[0].id, 77u);
    EXPECT_EQ(modules[1].name, "libc.so.6");
}

TEST(ProcFs, FixtureTreeListsProcessesAndModules)
{
    orvo::test::ScratchRunDirectory dir;
    const QString root = dir.file(QStringLiteral("proc"));
    // A minimal fake /proc: one numeric process directory, plus 'self', which must not be listed.
    QDir().mkpath(root + "/17/fd");
    QDir().mkpath(root + "/self");
    orvo::test::writeBytes(root + "/17/stat", "17 (demo) S 1 17 17 0 -1 0 0 0 0 0 0 0 0 0 20 4 3 0");
    orvo::test::writeBytes(root + "/17/maps", "1000-3000 r-xp 0 08:01 5 /lib/x.so\n");
    // Two entries under fd, which the row's usage is expected to count as 2.
    for (const char *fd : {"0", "1"})
        orvo::test::writeBytes(root + "/17/fd/" + fd, "");
    ProcFsSource source(root);
    const QList<ProcessRow> rows = source.processes();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, "demo");
    EXPECT_EQ(rows[0].threads, 3);
    // Nice 4 gives priority 6.
    EXPECT_EQ(rows[0].priority, 6);
    EXPECT_EQ(rows[0].usage, 2);
    ASSERT_EQ(source.modules(17).size(), 1);
    // A pid with no directory gives no modules, and a missing root gives no processes.
    EXPECT_TRUE(source.modules(18).isEmpty());
    EXPECT_TRUE(ProcFsSource(dir.file(QStringLiteral("none"))).processes().isEmpty());
}

TEST(ProcFs, RealProcessesListedWithLibcAndEndedTogether)
{
    // Three real sleep children, so each is listed with this test as its parent and with one
    // thread.
    std::vector<std::unique_ptr<QProcess>> sleepers;
    QList<quint32> pids;
    for (int i = 0; i < 3; ++i) {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(process->waitForStarted());
        pids.append(quint32(process->processId()));
        sleepers.push_back(std::move(process));
    }
    ProcFsSource source;
    int listed = 0;
    for (const ProcessRow &row : source.processes())
        if (pids.contains(row.pid)) {
            ++listed;
            EXPECT_EQ(row.name, "sleep");
            EXPECT_EQ(row.parentPid, quint32(QCoreApplication::applicationPid()));
            EXPECT_EQ(row.threads, 1);
            EXPECT_TRUE(row.executablePath.endsWith(QLatin1String("/sleep")));
        }
    EXPECT_EQ(listed, 3);
    bool hasLibc = false;
    // Modules come from the live process's maps, where a dynamically linked sleep maps libc.
    for (const ModuleRow &module : source.modules(pids[0]))
        hasLibc = hasLibc || module.name.startsWith(QLatin1String("libc.so"));
    EXPECT_TRUE(hasLibc);

    // Ends all three with a two-second grace period. The waits confirm each really exited, and the
    // next listing no longer shows them.
    source.endProcesses(pids, std::chrono::milliseconds(2000));
    for (auto &process : sleepers)
        EXPECT_TRUE(process->waitForFinished(3000));
    for (const ProcessRow &row : source.processes())
        EXPECT_FALSE(pids.contains(row.pid));
}

TEST(ProcFs, ProgramIgnoringTheRequestIsEndedByForce)
{
    QProcess stubborn;
    // The shell ignores SIGTERM and the exec'd sleep inherits that, so only a forced kill ends it.
    // 'ready' is printed after the trap is set, so the request cannot arrive before it.
    stubborn.start(QStringLiteral("sh"),
                   {QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo ready; exec sleep 60")});
    ASSERT_TRUE(stubborn.waitForReadyRead(3000));
    // A 200 ms grace period before force is used.
    ProcFsSource().endProcesses({quint32(stubborn.processId())}, std::chrono::milliseconds(200));
    EXPECT_TRUE(stubborn.waitForFinished(3000));
    // A process killed by a signal is reported by Qt as a crash exit.
    EXPECT_EQ(stubborn.exitStatus(), QProcess::CrashExit);
}

} // namespace
