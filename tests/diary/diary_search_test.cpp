/*
 * Checks the diary search over a scratch store. The store holds entries written the way the rich
 * edit control writes them, plus a text file and a file of raw bytes. searchEntries takes the
 * store root, a keyword and an optional cancel flag, and returns the matching dates as yyyy-MM-dd
 * texts in date order. A keyword matches either the text an entry shows or the bytes it stores.
 * DiarySearchTask runs the same search and reports through its finished signal, which a local
 * event loop waits for here.
 */
#include "diary/diarysearch.h"
#include "diary_fixture.h"
#include "test_printers.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvo::diary;
using orvo::diary::test::richEditEntry;
using orvo::diary::test::ScratchStore;

namespace {

// 今天天气很好 / 晴朗 / 日记, as the rich edit control stores them.
const QByteArray Weather = R"(\'bd\'f1\'cc\'ec\'cc\'ec\'c6\'f8\'ba\'dc\'ba\'c3)";
const QByteArray Sunny = R"(\'c7\'e7\'c0\'ca)";
const QByteArray Diary = R"(\'c8\'d5\'bc\'c7)";

struct SearchCase {
    const char *name;
    QString keyword;
    QStringList hits;
};

class SearchEntries : public testing::TestWithParam<SearchCase> {
protected:
    void SetUp() override
    {
        s.put(QDate(2008, 2, 14), richEditEntry(Weather + " Hello World", '2'));
        // The \b and \b0 between the two escaped words change only the format, so the shown text
        // reads 晴朗bold日记 with no break, and the ChineseAcrossFormatChange case relies on that.
        s.put(QDate(2008, 2, 3), richEditEntry(Sunny + R"(\b bold\b0 )" + Diary));
        s.put(QDate(2007, 12, 31), richEditEntry("plain ascii"));
        // This file is not named like an entry, so it stays out of every result, even the empty
        // keyword's.
        s.put(QStringLiteral("2008/02/15.txt"), "Hello");                        // not an entry
        // This file is named like an entry but is not RTF. Its raw bytes are the same ones Sunny
        // escapes, so the Chinese keyword finds it only through its stored bytes.
        s.put(QStringLiteral("2009/03/01.DIL"), QByteArray("\xc7\xe7\xc0\xca")); // raw GBK, not RTF
    }
    ScratchStore s;
};

TEST_P(SearchEntries, FindsShownTextOrStoredBytes)
{
    EXPECT_EQ(searchEntries(s.store.root(), GetParam().keyword), GetParam().hits);
}

// The StoredBytesToo case works because \ansicpg936 appears only in the RTF header bytes and the
// ASCII match ignores case. So all three RTF entries match and the raw 2009 file does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchEntries,
    testing::Values(
        SearchCase{"EmptyKeywordListsAll", {}, {"2007-12-31", "2008-02-03", "2008-02-14", "2009-03-01"}},
        SearchCase{"ChineseKeywordInEscapedText", QStringLiteral("晴朗"), {"2008-02-03", "2009-03-01"}},
        SearchCase{"ChineseAcrossFormatChange", QStringLiteral("晴朗bold日记"), {"2008-02-03"}},
        SearchCase{"AsciiIgnoresCase", QStringLiteral("hello world"), {"2008-02-14"}},
        SearchCase{
            "StoredBytesToo", QStringLiteral("\\ANSICPG936"), {"2007-12-31", "2008-02-03", "2008-02-14"}},
        SearchCase{"NothingFound", QStringLiteral("不存在"), {}}),
    [](const auto &info) { return info.param.name; });

TEST(SearchEntries, MissingStoreFindsNothing)
{
    EXPECT_TRUE(searchEntries(QStringLiteral("/nonexistent/DIARY"), {}).isEmpty());
}

TEST(SearchEntries, CancelledSearchStops)
{
    ScratchStore s;
    s.put(QDate(2008, 2, 14), richEditEntry("x"));
    // The flag is set before the search begins, so the search returns nothing even though the
    // store holds an entry.
    const std::atomic<bool> cancel{true};
    EXPECT_TRUE(searchEntries(s.store.root(), {}, &cancel).isEmpty());
}

TEST(DiarySearchTask, DeliversResultsToItsThread)
{
    ScratchStore s;
    s.put(QDate(2008, 2, 14), richEditEntry(Sunny));
    DiarySearchTask task;
    QStringList results;
    QEventLoop loop;
    QObject::connect(&task, &DiarySearchTask::finished, &loop, [&](const QStringList &found) {
        results = found;
        loop.quit();
    });
    // This guards against a hang: if finished never arrives, the loop still quits after ten
    // seconds and the comparison below fails.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    task.start(s.store.root(), QStringLiteral("晴朗"));
    loop.exec();
    EXPECT_EQ(results, QStringList{"2008-02-14"});
    EXPECT_FALSE(task.isRunning());

    // The second run is cancelled right after it starts. The handler is connected after the
    // cancel, and the loop then runs for 50 ms so that a late finished signal would have time to
    // arrive.
    task.start(s.store.root(), {});
    task.cancel(); // a cancelled search reports nothing
    bool reported = false;
    QObject::connect(&task, &DiarySearchTask::finished, [&] { reported = true; });
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(reported);
}

} // namespace
