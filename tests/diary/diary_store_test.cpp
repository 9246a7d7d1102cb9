/*
 * Covers the helpers around the diary store: the new entry template, the weather mark kept in a
 * file's last byte, the date texts, the root/yyyy/MM/dd.DIL layout and its listings, deletion, the
 * delete question, and the tables behind the window's lists, colours and hints. The store cases
 * write files by relative path into a fresh ScratchStore. They then check what the store lists, or
 * which files and directories remain after a deletion.
 */
#include "diary/datetexts.h"
#include "diary/diarydelete.h"
#include "diary/diarysearch.h"
#include "diary/diarystore.h"
#include "diary/diarytables.h"
#include "diary/weathermark.h"
#include "diary_fixture.h"
#include "test_printers.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orvo::diary;
using orvo::diary::test::richEditEntry;
using orvo::diary::test::ScratchStore;

namespace {

TEST(NewEntryTemplate, Is155BytesInThreeCrLfLines)
{
    const QByteArray t = newEntryTemplate();
    // The template ends with the closing brace and a CRLF, so the weather byte that the session
    // appends becomes the last byte of the file.
    EXPECT_EQ(t.size(), 155);
    EXPECT_EQ(t.count("\r\n"), 3);
    EXPECT_TRUE(t.endsWith("\\tab\\par\r\n}\r\n"));
}

TEST(WeatherMarkOfFile, LastByteTwoToFiveElseSunny)
{
    const struct {
        QByteArray file;
        WeatherMark mark;
    } cases[] = {{"", WeatherMark::Sunny},
                 {"{\\rtf1 x}", WeatherMark::Sunny},
                 {"{\\rtf1 x}\r\n", WeatherMark::Sunny},
                 {"}1", WeatherMark::Sunny},
                 {"}2", WeatherMark::Overcast},
                 {"}3", WeatherMark::Rain},
                 {"}4", WeatherMark::Snow},
                 {"}5", WeatherMark::Wind},
                 {"}6", WeatherMark::Sunny},
                 {"}0", WeatherMark::Sunny}};
    // Only the last byte counts, and only 2 to 5 change the mark. Empty files, files ending in a
    // brace or CRLF, and the bytes 0, 1 and 6 all read as Sunny.
    for (const auto &c : cases)
        EXPECT_EQ(weatherMarkOfFile(c.file), c.mark) << c.file.toStdString();
    // Each weather choice also carries the tooltip and the object name of its button.
    EXPECT_EQ(weatherChoice(WeatherMark::Wind).tooltip, QStringLiteral("刮风"));
    EXPECT_EQ(weatherChoice(WeatherMark::Overcast).buttonName, QStringLiteral("按钮_天气_阴"));
}

TEST(DateTexts, PatternsTitlesAndWeekdays)
{
    const QDate valentine(2008, 2, 14);
    EXPECT_EQ(titleText(valentine), QStringLiteral("2008 年 2 月 14 日          星期四"));
    EXPECT_EQ(weekdayText(QDate(2008, 2, 17)), QStringLiteral("星期日"));
    EXPECT_EQ(weekdayText(QDate(2008, 2, 11)), QStringLiteral("星期一"));
    EXPECT_EQ(formatDate(QString::fromUtf16(MonthPattern), valentine), QStringLiteral("2008年2月"));
    EXPECT_EQ(formatDate(QString::fromUtf16(DayPattern), valentine), QStringLiteral("2008年2月14日"));
    EXPECT_EQ(dayNodeText(14), QStringLiteral("14 日"));
    EXPECT_EQ(monthNodeText(2), QStringLiteral("2 月"));
    EXPECT_EQ(resultText(valentine), QStringLiteral("2008-02-14"));
    // dateOfResultText rejects a day that does not exist, such as 02-30, and any non-digit part by
    // returning nullopt, so a malformed result never yields a date.
    EXPECT_EQ(dateOfResultText(QStringLiteral("2008-02-14")), valentine);
    EXPECT_EQ(dateOfResultText(QStringLiteral("2008-02-30")), std::nullopt);
    EXPECT_EQ(dateOfResultText(QStringLiteral("2008-0x-14")), std::nullopt);
}

TEST(DiaryStore, EntryPathsAndListings)
{
    ScratchStore s;
    // Month and day are padded to two digits. When no file exists, the path uses the upper-case
    // extension.
    EXPECT_EQ(s.store.entryPath(QDate(2008, 2, 4)), s.store.root() + QStringLiteral("/2008/02/04.DIL"));
    EXPECT_EQ(s.store.yearDirectory(2008), s.store.root() + QStringLiteral("/2008"));
    // Of the February files, notes.txt and day 00 are not listed, the lower-case 15.dil is, and
    // the days come back in ascending order: 3, 14, 15.
    for (const char *name :
         {"2008/02/14.DIL", "2008/02/03.DIL", "2008/02/notes.txt", "2008/02/15.dil", "2008/02/00.DIL",
          "2008/12/31.DIL", "1999/01/01.DIL", "abc/01/01.DIL", "02010/01/01.DIL", "999/01/01.DIL"})
        s.put(QString::fromLatin1(name), "x");
    EXPECT_EQ(s.store.daysOfMonth(2008, 2), (QList<int>{3, 14, 15}));
    EXPECT_EQ(s.store.daysOfMonth(2008, 3), QList<int>{});
    // daysOfYear is indexed by month minus one, so index 11 holds the days of December.
    EXPECT_EQ(s.store.daysOfYear(2008).at(11), QList<int>{31});
    // Year directories are listed as their names are written and sorted as text, which puts 02010
    // before 1999; abc and 999 are left out.
    EXPECT_EQ(s.store.yearsWithEntries(), (QStringList{"02010", "1999", "2008"}));
    EXPECT_TRUE(s.store.hasEntry(QDate(2008, 12, 31)));
    EXPECT_FALSE(s.store.hasEntry(QDate(2008, 2, 16)));
}

// Entries copied from Windows come with names in any case: listing, opening,
// searching and deleting follow one rule, so no entry is kept but unseen.
TEST(DiaryStore, EntryFileNamesInAnyCase)
{
    ScratchStore s;
    s.put(QStringLiteral("2008/02/14.dil"), richEditEntry("fourteen"));
    s.put(QStringLiteral("2008/02/15.Dil"), richEditEntry("fifteen"));
    s.put(QStringLiteral("2008/02/16.DIL.bak"), richEditEntry("fifteen"));
    // The .DIL.bak file is not an entry, while .Dil counts as one.
    EXPECT_EQ(s.store.daysOfMonth(2008, 2), (QList<int>{14, 15}));
#ifdef _WIN32
    // Windows names one file in any case.
    EXPECT_EQ(s.store.entryPath(QDate(2008, 2, 14)).toLower(), s.store.root().toLower() + "/2008/02/14.dil");
#else
    // When an entry exists, entryPath returns its name in the file's own case, so the same file is
    // opened and saved.
    EXPECT_EQ(s.store.entryPath(QDate(2008, 2, 14)), s.store.root() + QStringLiteral("/2008/02/14.dil"));
#endif
    EXPECT_TRUE(s.store.hasEntry(QDate(2008, 2, 15)));
    EXPECT_FALSE(s.store.hasEntry(QDate(2008, 2, 16)));
    // The search ignores the case of ASCII text as well as the case of file names.
    EXPECT_EQ(searchEntries(s.store.root(), QStringLiteral("FIFTEEN")), QStringList{"2008-02-15"});
    EXPECT_EQ(searchEntries(s.store.root(), {}), (QStringList{"2008-02-14", "2008-02-15"}));

    // Deleting the 14th leaves the 15th, so the month stays. Deleting the 15th then removes both
    // month and year, because the .bak does not keep a month alive.
    EXPECT_FALSE(deleteEntries(s.store, QDate(2008, 2, 14), DeleteScope::Day)->removedMonth);
    EXPECT_EQ(s.files(), (QStringList{"2008/02/15.Dil", "2008/02/16.DIL.bak"}));
    const RemovedDirectories last = deleteEntries(s.store, QDate(2008, 2, 15), DeleteScope::Day).value();
    EXPECT_TRUE(last.removedMonth && last.removedYear) << "no entry is left in the month";
}

struct DeleteCase {
    const char *name;
    QStringList entries; // relative to DIARY
    QDate date;
    DeleteScope scope;
    QStringList remaining;
    bool removedMonth;
    bool removedYear;
};

class DeleteEntries : public testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteEntries, RemovesEmptiedMonthAndYear)
{
    const DeleteCase &c = GetParam();
    ScratchStore s;
    for (const QString &entry : c.entries)
        s.put(entry, "x");
    QFile::setPermissions(s.store.entryPath(c.date), QFile::ReadOwner); // read-only entries go too
    const RemovedDirectories outcome = deleteEntries(s.store, c.date, c.scope).value();
    EXPECT_EQ(s.files(), c.remaining);
    EXPECT_EQ(outcome.removedMonth, c.removedMonth);
    EXPECT_EQ(outcome.removedYear, c.removedYear);
    // The month directory exists only when neither it nor its year was removed, since removing the
    // year takes the month with it.
    EXPECT_EQ(QFileInfo::exists(s.store.monthDirectory(c.date)), !c.removedMonth && !c.removedYear);
    EXPECT_EQ(QFileInfo::exists(s.store.yearDirectory(c.date.year())), !c.removedYear);
}

// Month scope uses only the year and month of the date, so 2008-02-20 deletes all of February. A
// non-entry file such as notes.txt disappears with the month it was in.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteEntries,
    testing::Values(DeleteCase{"DayAmongOthers",
                               {"2008/02/14.DIL", "2008/02/15.DIL"},
                               QDate(2008, 2, 14),
                               DeleteScope::Day,
                               {"2008/02/15.DIL"},
                               false,
                               false},
                    DeleteCase{"OnlyDayOfDecember",
                               {"2008/12/31.DIL", "2008/11/05.DIL", "2008/12/notes.txt"},
                               QDate(2008, 12, 31),
                               DeleteScope::Day,
                               {"2008/11/05.DIL"},
                               true,
                               false},
                    DeleteCase{"LastEntryOfTheYear",
                               {"2008/12/31.DIL", "2009/01/01.DIL"},
                               QDate(2008, 12, 31),
                               DeleteScope::Day,
                               {"2009/01/01.DIL"},
                               true,
                               true},
                    DeleteCase{"MonthWithOthersInYear",
                               {"2008/02/14.DIL", "2008/02/15.DIL", "2008/03/01.DIL"},
                               QDate(2008, 2, 20),
                               DeleteScope::Month,
                               {"2008/03/01.DIL"},
                               true,
                               false},
                    DeleteCase{"LastMonthOfTheYear",
                               {"2008/02/14.DIL", "2007/02/14.DIL"},
                               QDate(2008, 2, 1),
                               DeleteScope::Month,
                               {"2007/02/14.DIL"},
                               true,
                               true},
                    // Another year's files never count: only the date's own year on disk decides.
                    DeleteCase{"DayWhoseMonthHasOtherEntries",
                               {"2008/02/14.DIL", "2008/02/28.DIL", "2009/02/14.DIL"},
                               QDate(2008, 2, 28),
                               DeleteScope::Day,
                               {"2008/02/14.DIL", "2009/02/14.DIL"},
                               false,
                               false}),
    [](const auto &info) { return info.param.name; });

TEST(DeleteQuestion, NamesTheDayOrTheMonth)
{
    // The day question embeds the date in the day pattern, and the month scope uses the month
    // pattern instead.
    const DeleteQuestion day = deleteQuestion(QDate(2008, 2, 14), DeleteScope::Day);
    EXPECT_EQ(day.text, QStringLiteral("您真的要删除 2008年2月14日 的日记吗?"));
    EXPECT_EQ(day.title, QStringLiteral("删除日记"));
    EXPECT_EQ(deleteQuestion(QDate(2008, 12, 1), DeleteScope::Month).text,
              QStringLiteral("您真的要删除 2008年12月 的日记吗?"));
}

TEST(DiaryTables, SizesYearsColoursHints)
{
    // The 18 size items include a header row and a separator row, which give nullopt. Named sizes
    // and plain numbers give points.
    EXPECT_EQ(fontSizeItems().size(), 18);
    const struct {
        const char16_t *item;
        std::optional<int> points;
    } sizes[] = {{u"字号", std::nullopt}, {u"----", std::nullopt}, {u"常规", 9},
                 {u"中号", 36},           {u"大号", 72},           {u"28", 28}};
    for (const auto &s : sizes)
        EXPECT_EQ(fontSizeOfItem(QString::fromUtf16(s.item)), s.points);
    // allYears runs 60 years either side of the given year, 121 texts in all, so
    // AllYearsCurrentIndex must be 60 for the given year to land there.
    const QStringList years = allYears(2008);
    EXPECT_EQ(years.size(), 121);
    EXPECT_EQ(years.first(), QStringLiteral("1948"));
    EXPECT_EQ(years.last(), QStringLiteral("2068"));
    EXPECT_EQ(years.at(AllYearsCurrentIndex), QStringLiteral("2008"));
    EXPECT_EQ(colourSquares().size(), 13);
    EXPECT_EQ(colourSquares().at(6).labelName, QStringLiteral("标签_颜色_青"));
    EXPECT_EQ(colourSquares().at(6).green, 202);
    // The search box and the search button share one hint.
    EXPECT_EQ(hintFor(QStringLiteral("编辑框_搜索关键字")), hintFor(QStringLiteral("按钮_搜索日记")));
    EXPECT_EQ(hintFor(QStringLiteral("按钮_保存日记")), QStringLiteral("[保存日记] - 保存您的日记!!"));
}

} // namespace
