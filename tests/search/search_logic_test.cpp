/*
 * Checks the engine list parser, the address builder and the keyword history against the built-in
 * list and hand-written inputs. builtInEngines parses the shipped list on each call, and indexOf
 * and templateOf look engines up by their display text. A renamed entry therefore gives an empty
 * template rather than failing by itself. The history tests share a fixture whose scratch run
 * directory holds the history file, which they read back raw through IniFile to check what add and
 * clear store.
 */
#include "search/searchengines.h"
#include "search/searchhistory.h"

#include "core/gbk.h"
#include "core/inifile.h"
#include "support/testenv.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace orvo::search {
namespace {

QList<EngineEntry> builtInEngines()
{
    return parseEngineList(SearchEngineList());
}

int indexOf(const QList<EngineEntry> &entries, const char *text)
{
    // Whole display texts are compared, the first match wins, and -1 means no entry has that text.
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].text == QString::fromUtf8(text))
            return i;
    return -1;
}

QString templateOf(const char *text)
{
    const QList<EngineEntry> entries = builtInEngines();
    const int at = indexOf(entries, text);
    // An unknown text gives an empty template, so a misspelt engine name shows up as a wrong
    // address in the assertion that uses it.
    return at < 0 ? QString() : entries[at].urlTemplate;
}

TEST(SearchEngineList, SeventyLinesOfSevenHeadingsAndSixtyThreeEngines)
{
    const QString list = SearchEngineList();
    // Splitting on CR LF gives 70 pieces only if no trailing separator adds an empty piece, which
    // the next check backs up.
    EXPECT_EQ(list.split(QStringLiteral("\r\n")).size(), 70);
    EXPECT_FALSE(list.endsWith(u'\n'));
    const QList<EngineEntry> entries = builtInEngines();
    // 70 entries from 70 lines means the parser keeps every shipped line; 7 of them are headings,
    // which leaves 63 engines.
    ASSERT_EQ(entries.size(), 70);
    EXPECT_EQ(
        std::count_if(entries.begin(), entries.end(), [](const EngineEntry &e) { return e.isHeading(); }), 7);
    EXPECT_EQ(entries[0].text, QStringLiteral("---综 合-------"));
    EXPECT_EQ(entries[33].text, QStringLiteral("---OICQ--------"));
    EXPECT_EQ(entries[69].text, QStringLiteral("Office文档搜索"));
    // Templates keep their own colons: the line is cut at its first.
    EXPECT_EQ(templateOf("查看对方是否在线"), QStringLiteral("https://wpa.qq.com/pa?p=1:$:13"));
}

TEST(SearchEngineList, ParseRule)
{
    // The input has a padded heading, a line with no colon that is dropped, and an engine whose
    // text and template are trimmed; the empty piece after the last CR LF adds no entry.
    const QList<EngineEntry> entries =
        parseEngineList(QStringLiteral("  ---A---  :  - \r\nno colon\r\n a . b : http://h/s?q=$ \r\n"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].isHeading());
    EXPECT_EQ(entries[0].text, QStringLiteral("---A---"));
    EXPECT_EQ(entries[1].text, QStringLiteral("a . b"));
    EXPECT_EQ(entries[1].urlTemplate, QStringLiteral("http://h/s?q=$"));
}

TEST(SearchEngineList, HeadingsPassTheChoiceOn)
{
    const QList<EngineEntry> entries = builtInEngines();
    // firstEngine lands past the opening heading, on the first engine.
    EXPECT_EQ(entries[firstEngine(entries)].text, QStringLiteral("综合 . Google"));
    const int news = indexOf(entries, "---新 闻-------");
    ASSERT_GE(news, 0);
    // Starting on a heading moves forward to the engine that follows it.
    EXPECT_EQ(entries[skipHeadings(entries, news)].text, QStringLiteral("新闻 . Google"));
    // An index that already holds an engine comes back unchanged.
    EXPECT_EQ(skipHeadings(entries, 5), 5);
    // An index past the end, 70 here, gives -1.
    EXPECT_EQ(skipHeadings(entries, 70), -1);
    // A single entry with the template "-" also gives -1 even though its text has no dashes, so
    // the template alone marks it as a heading.
    EXPECT_EQ(skipHeadings({{QStringLiteral("h"), QStringLiteral("-")}}, 0), -1);
}

TEST(SearchAddress, TableOfCases)
{
    const struct {
        const char *engine;
        const char *keyword;
        const char *address;
    } cases[] = {
        {"综合 . Google", "abc", "https://www.google.com/search?ie=UTF-8&q=abc"},
        {"综合 . Google", "a&b #c+d%e", "https://www.google.com/search?ie=UTF-8&q=a%26b%20%23c%2Bd%25e"},
        {"综合 . Google", "天气", "https://www.google.com/search?ie=UTF-8&q=%E5%A4%A9%E6%B0%94"},
        {"综合 . Google", "x$y", "https://www.google.com/search?ie=UTF-8&q=x%24y"},
        {"新闻 . 网易", "k", "http://news.so.163.com/newsSearch.jsp?ie=gb2312&q=k&word=k&keyWord=k"},
        {"综合 . 网易", "天气", "http://so.163.com/so.php?ie=gb2312&q=%CC%EC%C6%F8"},
        {"大学搜索", "anything", "https://www.gaokao.cn/school/search"},
        {"股票行情搜索", "600/1", "http://stock.business.sohu.com/gp/600%2F1.htm"},
        {"查看对方是否在线", "10000", "https://wpa.qq.com/pa?p=1:10000:13"},
    };
    // Each row shows one rule. Reserved characters, space, $ and % are escaped rather than read as
    // query syntax or as a placeholder. The 网易 template gets different escaped bytes for 天气 than
    // Google does. Every $ in a template is filled, a template without $ ignores the keyword, and
    // a slash is escaped inside a path.
    for (const auto &c : cases)
        EXPECT_EQ(searchAddress(templateOf(c.engine), QString::fromUtf8(c.keyword)).toStdString(),
                  std::string(c.address))
            << c.engine << " " << c.keyword;
}

TEST(SearchAddress, KeywordReadsBackFromTheQueryWhateverItHolds)
{
    const QString keyword = QStringLiteral("a&b=c #d+e%f $g 天");
    const QUrl url(searchAddress(templateOf("综合 . Google"), keyword));
    // Decoding the q item returns the exact keyword, so no character of it splits or ends the
    // query.
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), keyword);
}

TEST(SearchEngineList, StillAnsweringTable)
{
    // Google counts as still answering and AllTheWeb does not; the loop then requires every engine
    // template to be an http or https address.
    EXPECT_TRUE(engineStillAnswers(templateOf("综合 . Google")));
    EXPECT_FALSE(engineStillAnswers(templateOf("综合 . AllTheWeb")));
    const QList<EngineEntry> entries = builtInEngines();
    for (const EngineEntry &entry : entries)
        if (!entry.isHeading()) {
            EXPECT_TRUE(entry.urlTemplate.startsWith(QStringLiteral("http"))) << entry.text.toStdString();
        }
}

class SearchHistoryTest : public testing::Test {
protected:
    // Members are built in declaration order, so the scratch run directory is set up before
    // history is constructed.
    test::ScratchRunDirectory runDir;
    SearchHistory history;
    QString read(const char *key) const
    {
        // Reads a value of the List section straight from the stored file, bypassing
        // SearchHistory's own reading.
        return IniFile(history.path()).read(QStringLiteral("List"), QString::fromLatin1(key));
    }
};

TEST_F(SearchHistoryTest, KeywordsAddedOnceInOrder)
{
    EXPECT_EQ(history.path(), runDir.file(QStringLiteral("Search_History.xml")));
    EXPECT_TRUE(history.keywords().isEmpty());
    // The repeated abc is dropped but ABC is kept: duplicates are matched case-sensitively and the
    // order of first adds stays.
    for (const char *keyword : {"abc", "天气", "abc", "ABC"})
        ASSERT_TRUE(history.add(QString::fromUtf8(keyword)).ok());
    EXPECT_EQ(history.keywords(),
              (QStringList{QStringLiteral("abc"), QStringLiteral("天气"), QStringLiteral("ABC")}));
    // Con holds every keyword joined by the bracketed separator, and NCon holds only the latest
    // one added.
    EXPECT_EQ(read("Con"), QStringLiteral("abc[%Mark19860107%]天气[%Mark19860107%]ABC"));
    EXPECT_EQ(read("NCon"), QStringLiteral("ABC"));
    // The file is GBK.
    EXPECT_TRUE(test::readBytes(history.path()).contains(gbk::encode(QStringLiteral("天气"))));
}

// Keywords typed with quotes or outer blanks read back exactly, alone and as
// the first or last of several.
TEST_F(SearchHistoryTest, QuotedKeywordsReadBackAsTyped)
{
    const QStringList keywords{QStringLiteral("\"中文 分词\""), QStringLiteral("a b"), QStringLiteral("'x'"),
                               QStringLiteral(" lead"), QStringLiteral("\"tail\"")};
    QStringList added;
    for (const QString &keyword : keywords) {
        ASSERT_TRUE(history.add(keyword).ok());
        added << keyword;
        // After each add the list equals everything added so far and NCon holds the newest, with
        // quotes and leading blanks intact.
        EXPECT_EQ(history.keywords(), added);
        EXPECT_EQ(read("NCon"), keyword);
    }
}

TEST_F(SearchHistoryTest, ClearKeepsTheLastKeyword)
{
    // Set-up steps: the assertions check their effect, not each outcome.
    std::ignore = history.add(QStringLiteral("abc"));
    // clear empties the list but leaves the last keyword in NCon.
    ASSERT_TRUE(history.clear().ok());
    EXPECT_TRUE(history.keywords().isEmpty());
    EXPECT_EQ(read("NCon"), QStringLiteral("abc"));
}

TEST_F(SearchHistoryTest, LongHistoryReadsCutAndTheCutValueIsStoredWithTheNewKeyword)
{
    const QString longValue = QString(10300, u'x');
    // The 10300 characters are written directly, which is longer than the history reads back.
    ASSERT_TRUE(IniFile(history.path()).write(QStringLiteral("List"), QStringLiteral("Con"), longValue).ok());
    // They read back as a single keyword of 10239 characters.
    EXPECT_EQ(history.keywords(), QStringList{QString(10239, u'x')});
    std::ignore = history.add(QStringLiteral("new"));
    // The stored line holds the cut 10239 characters, the separator and the new keyword; the
    // leading newline ties the match to the start of the Con line.
    const QByteArray stored = "\nCon=" + QByteArray(10239, 'x') + "[%Mark19860107%]new\r\n";
    EXPECT_TRUE(test::readBytes(history.path()).contains(stored));
}

} // namespace
} // namespace orvo::search
