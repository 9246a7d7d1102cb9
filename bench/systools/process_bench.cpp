// The process list of a machine with 1,000 processes, read by the process
// manager's back end, against "ps -e -o pid,ppid,nlwp,ni,comm" reading the
// same. Goal: the list within 1.5 times the time of ps.
#include "systools/processes.h"

#include <QProcess>

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr int MachineProcesses = 1000;
std::vector<pid_t> children;

// Idle children until the machine has MachineProcesses processes.
void populate()
{
    const int present = int(orvo::systools::ProcFsSource().processes().size());
    for (int i = present; i < MachineProcesses; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
        if (pid > 0)
            children.push_back(pid);
    }
}

void depopulate()
{
    for (pid_t pid : children)
        ::kill(pid, SIGKILL);
    for (pid_t pid : children)
        ::waitpid(pid, nullptr, 0);
}

void BM_ProcessList(benchmark::State &state)
{
    orvo::systools::ProcFsSource source;
    qsizetype rows = 0;
    for (auto _ : state)
        rows = source.processes().size();
    state.counters["processes"] = double(rows);
}

void BM_Ps(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess ps;
        ps.start(QStringLiteral("ps"),
                 {QStringLiteral("-e"), QStringLiteral("-o"), QStringLiteral("pid,ppid,nlwp,ni,comm")});
        ps.waitForFinished();
        benchmark::DoNotOptimize(ps.readAllStandardOutput());
    }
}

BENCHMARK(BM_ProcessList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Ps)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    populate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    depopulate();
    return 0;
}
