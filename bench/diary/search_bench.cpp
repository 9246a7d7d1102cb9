// Keyword search over ten years of daily entries (3,650 files), against
// "grep -ril" over the same tree.
#include "../benchcheck.h"
#include "diary/diarysearch.h"
#include "diary/diarystore.h"
#include "diary/rtf/writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvo;

namespace {

// The pool that sentences draw their characters from, one at a time, uniformly by index.
const QString Common = QStringLiteral(
    "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而"
    "方后多定行学法所"
    "民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其"
    "些然前外天政四日那"
    "社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军"
    "很情者最立代想已通"
    "并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角"
    "期根论运农指几九区"
    "强放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海口东导器压志世金增争济阶油思术极交受联"
    "什认六共权收证改清"
    "今天早上下午晚上朋友吃饭散步读书写字工作回家心情不错天气晴朗下雨刮风阴天睡觉学习电影音乐公园");

// Builds length random characters from Common and ends them with 。 one time in three and with ,
// otherwise.
QString randomSentence(QRandomGenerator &random, int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += Common[random.bounded(int(Common.size()))];
    return text + (random.bounded(3) == 0 ? QStringLiteral("。") : QStringLiteral(","));
}

// A day's entry of about 400 to 700 characters in a few paragraphs, with some
// formatting, a few English words, and now and then a rare keyword.
QByteArray entryFor(QRandomGenerator &random, bool withRareWord)
{
    rtf::Document document;
    // bounded(3, 7) gives 3 to 6 paragraphs, and the same range below gives 3 to 6 sentences in
    // each.
    const int paragraphs = random.bounded(3, 7);
    for (int p = 0; p < paragraphs; ++p) {
        rtf::Paragraph paragraph;
        rtf::CharFormat plain;
        plain.font = rtf::defaultFontName();
        plain.halfPoints = 18;
        rtf::CharFormat bold = plain;
        bold.bold = true;
        rtf::CharFormat red = plain;
        red.colour = rtf::rgb(255, 0, 0);
        const int sentences = random.bounded(3, 7);
        for (int s = 0; s < sentences; ++s) {
            // pick 0 makes the sentence bold, pick 1 makes it red, and the other eight values
            // leave it plain, so about a fifth of the sentences are formatted.
            const int pick = random.bounded(10);
            rtf::appendText(paragraph, randomSentence(random, random.bounded(10, 30)),
                            pick == 0   ? bold
                            : pick == 1 ? red
                                        : plain);
            // The English phrase follows about one sentence in 200, which gives the ASCII found
            // case its hits.
            if (random.bounded(200) == 0)
                rtf::appendText(paragraph, QStringLiteral(" Meeting notes for Project Atlas. "), plain);
        }
        // The rare keyword goes at the end of the first paragraph only.
        if (withRareWord && p == 0)
            rtf::appendText(paragraph, QStringLiteral("长城"), plain);
        document.paragraphs.append(paragraph);
    }
    // One extra character from '1' to '5' follows the RTF. The constructor chops it off and passes
    // it to weatherMarkOf for the entry.
    return rtf::write(document) + char('1' + random.bounded(5));
}

// The tree lives in a temporary directory, or below $ORVO_BENCH_DIARY_DIR
// (made once and reused) for repeated runs and profiling.
struct TenYears {
    // When the kept directory is set and its tree exists, only the sizes of the existing files are
    // summed and nothing is written. Otherwise all 3,650 entries are generated, into the kept
    // directory when one is set.
    TenYears()
    {
        const QString kept = qEnvironmentVariable("ORVO_BENCH_DIARY_DIR");
        const diary::DiaryStore store((kept.isEmpty() ? dir.path() : kept) + QStringLiteral("/DIARY"));
        root = store.root();
        if (!kept.isEmpty() && QFileInfo::exists(root)) {
            for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
                bytes += QFileInfo(it.next()).size();
            return;
        }
        // A fixed seed makes every run write the same tree, so figures from different runs can be
        // compared.
        QRandomGenerator random(20080214);
        QDate date(2000, 1, 1);
        for (int day = 0; day < 3650; ++day, date = date.addDays(1)) {
            store.makeDirectoriesFor(date);
            // day % 100 == 7 puts the rare word into days 7, 107, 207 and so on, up to 3607: 37 of
            // the 3,650 entries.
            const QByteArray entry = entryFor(random, day % 100 == 7);
            // bytes includes the trailing weather character as well, so MB is slightly larger than
            // the RTF written.
            bytes += entry.size();
            requireDone(diary::DiaryStore::writeEntry(store.entryPath(date), entry.chopped(1),
                                                      diary::weatherMarkOf(entry.back())),
                        "write a diary entry");
        }
    }
    // Created even when the kept directory is used; it is removed when the object is destroyed at
    // exit.
    QTemporaryDir dir;
    QString root;
    qint64 bytes = 0;
};

// The tree is built on the first call and shared by every later case. Building it happens before
// any timed loop starts.
TenYears &tree()
{
    static TenYears years;
    return years;
}

void searchCase(benchmark::State &state, const QString &keyword)
{
    const TenYears &years = tree();
    qsizetype hits = 0;
    // Each iteration searches the whole tree again; only the count from the last iteration is
    // reported.
    for (auto _ : state)
        hits = diary::searchEntries(years.root, keyword).size();
    state.counters["hits"] = double(hits);
    // A fixed figure, not counted from the files, including when an existing kept tree is reused.
    state.counters["files"] = 3650;
    state.counters["MB"] = double(years.bytes) / 1e6;
}

void grepCase(benchmark::State &state, const QByteArray &pattern)
{
    const TenYears &years = tree();
    qsizetype hits = 0;
    for (auto _ : state) {
        // A new grep process for each iteration, so the start-up of the process is part of every
        // timing.
        QProcess grep;
        grep.start(QStringLiteral("grep"),
                   {QStringLiteral("-ril"), QString::fromLatin1(pattern), years.root});
        grep.waitForFinished(-1);
        // With -l, grep prints one matching file name per line, so counting newlines counts files.
        hits = grep.readAllStandardOutput().count('\n');
    }
    state.counters["hits"] = double(hits);
}

void BM_Search_AsciiKeywordMissing(benchmark::State &state)
{
    searchCase(state, QStringLiteral("zebra"));
}
void BM_Search_AsciiKeywordFound(benchmark::State &state)
{
    searchCase(state, QStringLiteral("project atlas"));
}
void BM_Search_ChineseKeyword(benchmark::State &state)
{
    searchCase(state, QStringLiteral("长城"));
}
void BM_Search_EmptyKeyword(benchmark::State &state)
{
    // An empty keyword, which times what searchEntries does when it has no text to match.
    searchCase(state, {});
}
void BM_GrepRil_AsciiKeywordMissing(benchmark::State &state)
{
    grepCase(state, "zebra");
}
void BM_GrepRil_AsciiKeywordFound(benchmark::State &state)
{
    grepCase(state, "project atlas");
}
// grep sees the GBK bytes as \'b3\'a4\'b3\'c7: the UTF-8 keyword finds nothing.
void BM_GrepRil_ChineseKeyword(benchmark::State &state)
{
    grepCase(state, "长城");
}

// Five fixed iterations per case bound the total time, since each iteration reads all 3,650 files.
BENCHMARK(BM_Search_AsciiKeywordMissing)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Search_AsciiKeywordFound)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Search_ChineseKeyword)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Search_EmptyKeyword)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GrepRil_AsciiKeywordMissing)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GrepRil_AsciiKeywordFound)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GrepRil_ChineseKeyword)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
