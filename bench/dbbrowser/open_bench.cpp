// Opening the 200,000-row table and filling the grid, against mdb-export of
// the same table, and a search over it. The table comes packed with the test
// data and is unpacked into a scratch directory first.
//   dbbrowser_open_bench [file.mdb.gz]   (QT_QPA_PLATFORM=offscreen works)
#include "core/modules.h"
#include "dbbrowser/databaseaccess.h"
#include "dbbrowser/recordmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include <zlib.h>

#include <cstdio>
#include <ctime>
#include <functional>

using namespace orvo;
using namespace orvo::dbbrowser;

namespace {

// Each figure is the best of three runs, so one run slowed by other work on the machine does not
// count.
constexpr int Runs = 3;

// Unpacks the gzip file in 1 MiB reads and returns false when either file cannot be opened or the
// read does not end cleanly.
bool gunzip(const QString &from, const QString &to)
{
    gzFile in = gzopen(QFile::encodeName(from).constData(), "rb");
    QFile out(to);
    if (!in || !out.open(QIODevice::WriteOnly))
        return false;
    QByteArray buffer(1 << 20, '\0');
    int got = 0;
    while ((got = gzread(in, buffer.data(), unsigned(buffer.size()))) > 0)
        out.write(buffer.constData(), got);
    gzclose(in);
    // gzread returns 0 at the end of the data and a negative number on an error, so only a read
    // that reaches the end counts as success.
    return got == 0;
}

// Processor time of this process: on a loaded machine wall time measures the
// other programs too.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The smallest processor time of any run of any bestSeconds call; main copies it right after the
// open runs, before later calls can lower it.
double bestCpu = 1e9;

// Calls before, untimed, ahead of each of the Runs runs, then times work. It returns the shortest
// wall time in seconds and lowers bestCpu by each run's processor time.
template <typename Work>
double bestSeconds(
    Work work, const std::function<void()> &before = [] {})
{
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        before();
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuSeconds();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        bestCpu = std::min(bestCpu, cpuSeconds() - cpuStart);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString packed = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QStringLiteral(ORVO_SHARED_DIR "/testdata/mdb/gen_big.mdb.gz");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.mdb"));
    if (!gunzip(packed, file)) {
        std::fprintf(stderr, "cannot unpack %s\n", qPrintable(packed));
        return 1;
    }
    Result<DatabaseAccess *> access = loadModule<DatabaseAccess>(QStringLiteral("orvo_mdb"));
    if (!access) {
        std::fprintf(stderr, "%s\n", qPrintable(access.error()));
        return 1;
    }
    const QString table = QStringLiteral("Big");

    int rows = 0;
    QTreeView grid;
    // A fixed window size and column width keep the number of visible rows, and so the painting
    // work, the same in every run.
    grid.resize(461, 238);
    grid.header()->setDefaultSectionSize(100);
    grid.setUniformRowHeights(true);
    RecordModel model;
    grid.setModel(&model);
    grid.show();
    // Each run reads the whole table, gives it to the model and lets the view handle its events,
    // so the figure includes filling the grid. model.clear() before each run makes every run start
    // from an empty grid.
    const double open = bestSeconds(
        [&] {
            Result<TableData> data = (*access)->readTable(file, table);
            // When the read fails, rows records -1.
            rows = data ? data->rows : -1;
            model.setRecords(RecordSet(std::make_shared<TableData>(std::move(data).value())));
            QApplication::processEvents();
        },
        [&] { model.clear(); });

    // Copied now because bestCpu is shared, and the export and search runs below may lower it
    // further.
    const double openCpu = bestCpu;
    // mdb-export writes to the null device, so this times the tool's reading and text output. A
    // wait of -1 has no time limit.
    const double exportTime = bestSeconds([&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("mdb-export"), {file, table});
        process.waitForFinished(-1);
    });

    std::vector<int> found;
    // Searches column 1 of the loaded table; found keeps the matching rows of the last run.
    const double search =
        bestSeconds([&] { found = findRows(*model.records().table(), 1, QStringLiteral("ÄÖÜ 1999")); });

    std::printf("rows: %d\n", rows);
    std::printf("open and fill the grid: %.3f s (goal 0.5 s)\n", open);
    std::printf("  processor time of it: %.3f s\n", openCpu);
    std::printf("mdb-export of the table: %.3f s (open/export %.2f)\n", exportTime, open / exportTime);
    std::printf("search of one field: %.3f s (%zu rows found)\n", search, found.size());
    // Exit status 0 when opening takes at most half a second and beats mdb-export, and 2
    // otherwise. The unpack and load failures return 1, so a script can tell them apart.
    return open <= 0.5 && open < exportTime ? 0 : 2;
}
