// Catalogue sizes far beyond real use: how long a routine takes on them and
// how much memory a load needs (peak resident size is printed at the end).

#include "../benchcheck.h"
#include "core/gbk.h"
#include "core/rundir.h"
#include "launcher/catalog.h"
#include "launcher/catalogdocument.h"
#include "launcher/catalogtree.h"
#include "launcher/itempicture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>

using namespace orvo;
using namespace orvo::launcher;

namespace {

// About 50 MB of items with long paths, as realistic as such a size gets.
QByteArray largeCatalogue()
{
    const QByteArray item =
        gbk::encode(QStringLiteral("\t\t<程序>\r\n\t\t\t<路径>")) + QByteArray(180, 'p') +
        gbk::encode(QStringLiteral("</路径>\r\n\t\t\t<图标>ICON\\1.tmp.ico</图标>\r\n\t\t</程序>\r\n"));
    return "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n" +
           gbk::encode(QStringLiteral("<所有分类>\r\n\t<大>\r\n")) +
           item.repeated(50 * 1024 * 1024 / item.size()) +
           gbk::encode(QStringLiteral("\t</大>\r\n</所有分类>\r\n"));
}

// 50 MB of the smallest elements there are: the worst case for memory.
QByteArray denseCatalogue()
{
    return "<r>" + QByteArray("<a/>").repeated(50 * 1024 * 1024 / 4) + "</r>";
}

void parse(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        CatalogDocument doc;
        benchmark::DoNotOptimize(doc.parse(bytes).ok());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Parse50MBCatalogue(benchmark::State &state)
{
    parse(state, largeCatalogue());
}
void BM_Parse50MBDenseElements(benchmark::State &state)
{
    parse(state, denseCatalogue());
}

void BM_Write50MBCatalogue(benchmark::State &state)
{
    CatalogDocument doc;
    requireDone(doc.parse(largeCatalogue()), "parse the catalogue");
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.toBytes().size());
}

// The sidebar's start-up fill: 200 items with their pictures.
void BM_LoadCatalogTree200Items(benchmark::State &state)
{
    QTemporaryDir dir;
    setRunDirectory(dir.path());
    const QString file = QuickLaunchCatalogFile();
    for (int c = 0; c < 10; ++c) {
        const QString category = QStringLiteral("分类%1").arg(c);
        requireDone(AddCategory(category, file), "add a category");
        for (int i = 0; i < 20; ++i)
            requireDone(AddItem(category, QStringLiteral("项目%1").arg(i),
                                SaveNewItemPicture(RgbImage::filled(16, 16, 10, 20, 30)).value(),
                                QStringLiteral("/bin/true"), file),
                        "add an item");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadCatalogTree(file, true, 44).newPictures.size());
}

BENCHMARK(BM_Parse50MBCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse50MBDenseElements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write50MBCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCatalogTree200Items)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident size: %ld MB\n", usage.ru_maxrss / 1024);
    return 0;
}
