// The Windows back end of the process manager against this very process and
// children of its own (on Windows, or under Wine).

#include "systools/processes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orvo::systools;

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

TEST(Toolhelp, OwnProcessListedWithItsPathAndModules)
{
    ToolhelpSource source;
    const quint32 self = quint32(QCoreApplication::applicationPid());
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    int listed = 0;
    for (const ProcessRow &row : source.processes())
        if (row.pid == self) {
            ++listed;
            EXPECT_TRUE(sameName(row.name, program)) << row.name.toStdString();
            EXPECT_TRUE(sameName(QFileInfo(row.executablePath).fileName(), program));
            EXPECT_GT(row.threads, 0);
            EXPECT_GT(row.priority, 0);
        }
    EXPECT_EQ(listed, 1);
    bool hasKernel = false;
    for (const ModuleRow &module : source.modules(self))
        if (sameName(module.name, QStringLiteral("kernel32.dll"))) {
            hasKernel = true;
            EXPECT_NE(module.base, 0u);
            EXPECT_GT(module.size, 0u);
            EXPECT_TRUE(module.path.endsWith(QLatin1String("kernel32.dll"), Qt::CaseInsensitive));
        }
    EXPECT_TRUE(hasKernel);
    EXPECT_TRUE(source.modules(0xFFFFFFF0u).isEmpty());
}

// Console children have no window to be asked to close: they are ended by
// force once the grace time is over.
TEST(Toolhelp, ChildrenListedUnderUsAndEndedTogether)
{
    std::vector<std::unique_ptr<QProcess>> children;
    QList<quint32> pids;
    for (int i = 0; i < 2; ++i) {
        auto child = std::make_unique<QProcess>();
        // Waits for a line that never comes.
        child->start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("pause")});
        ASSERT_TRUE(child->waitForStarted());
        pids.append(quint32(child->processId()));
        children.push_back(std::move(child));
    }
    ToolhelpSource source;
    int listed = 0;
    for (const ProcessRow &row : source.processes())
        if (pids.contains(row.pid)) {
            ++listed;
            EXPECT_TRUE(sameName(row.name, QStringLiteral("cmd.exe")));
            EXPECT_EQ(row.parentPid, quint32(QCoreApplication::applicationPid()));
        }
    EXPECT_EQ(listed, 2);

    source.endProcesses(pids, std::chrono::milliseconds(200));
    for (auto &child : children)
        EXPECT_TRUE(child->waitForFinished(10000));
    for (const ProcessRow &row : source.processes())
        EXPECT_FALSE(pids.contains(row.pid));
}

} // namespace
