/*
 * Checks CatalogDocument, a tree of named elements kept as XML and addressed by paths of element
 * names joined with "/". A hand-written fixture fixes the byte format. It is read, rebuilt through
 * create and insert, and saved back, and each result is compared byte for byte. Further tests
 * cover how paths resolve, which names and operations are refused, and which hand edits are
 * tolerated. They also cover inputs that must fail and leave the document empty: malformed text,
 * every truncation, deep nesting, and oversized, missing or non-regular files.
 */
#include "launcher/catalogdocument.h"
#include "launchertest.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::launcher;
using orvo::test::gbkText;

namespace {

// Loads the shared fixture with EXPECT rather than ASSERT, because gtest's ASSERT macros only work
// in functions returning void; a failed load is reported and the document is still returned.
CatalogDocument fixture()
{
    CatalogDocument doc;
    const Status loaded = doc.load(test::fixturePath(QStringLiteral("MainUsedFiles.xml")));
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().toStdString());
    return doc;
}

// Decodes literals explicitly as UTF-8, since most element names in these tests are non-ASCII.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(CatalogDocument, FixtureWrittenByHandReadsAsTheFormatSays)
{
    const CatalogDocument doc = fixture();
    // Child names come back in document order, including a name holding "&".
    EXPECT_EQ(doc.childNames(u("所有分类")), QStringList({u("办公"), u("A&B"), u("空分类")}));
    EXPECT_EQ(doc.childNames(u("所有分类/办公")), QStringList({u("记事本"), u("Word_2003"), u("无路径")}));
    // The path text keeps quotes, an ampersand, angle brackets and blanks exactly as written.
    EXPECT_EQ(doc.text(u("所有分类/办公/记事本/路径")), u("C:\\Program Files\\a&b \"x\" <y> 'z'.exe"));
    EXPECT_EQ(doc.text(u("所有分类/办公/记事本/图标")), u("ICON\\1a2b.tmp.ico"));
    // An item saved with an empty path reads back as empty text.
    EXPECT_EQ(doc.text(u("所有分类/办公/无路径/路径")), QString());
    EXPECT_EQ(doc.text(u("所有分类/办公")), QString()); // layout blanks are no text
}

TEST(CatalogDocument, WritesTheFixtureByteForByte)
{
    // Inserting in the fixture's order rebuilds it exactly, since each insert appends after the
    // existing children and an empty text gives an element with no content.
    CatalogDocument doc;
    doc.create(u("所有分类"));
    ASSERT_TRUE(doc.insert(u("所有分类"), u("办公"), {}));
    ASSERT_TRUE(doc.insert(u("所有分类"), u("A&B"), {}));
    ASSERT_TRUE(doc.insert(u("所有分类"), u("空分类"), {}));
    const struct {
        const char *name, *path, *icon;
    } items[] = {{"记事本", "C:\\Program Files\\a&b \"x\" <y> 'z'.exe", "ICON\\1a2b.tmp.ico"},
                 {"Word_2003", "/usr/bin/libreoffice --writer", "ICON\\1a2c.tmp.ico"},
                 {"无路径", "", ""}};
    for (const auto &item : items) {
        ASSERT_TRUE(doc.insert(u("所有分类/办公"), u(item.name), {}));
        // Each item gets its 路径 and 图标 children in that order; the third item's empty strings must
        // write the same bytes as the fixture's elements.
        ASSERT_TRUE(doc.insert(u("所有分类/办公/") + u(item.name), u("路径"), u(item.path)));
        ASSERT_TRUE(doc.insert(u("所有分类/办公/") + u(item.name), u("图标"), u(item.icon)));
    }
    const QByteArray expected = test::readBytes(test::fixturePath(QStringLiteral("MainUsedFiles.xml")));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(doc.toBytes(), expected);
    // The root name in GBK, independent of our own codec.
    EXPECT_TRUE(
        expected.startsWith(QByteArray(test::Declaration) + "<\xCB\xF9\xD3\xD0\xB7\xD6\xC0\xE0>\r\n"));
}

TEST(CatalogDocument, LoadAndSaveGiveTheSameBytes)
{
    // The saved copy goes to a path inside the scratch directory.
    test::ScratchRunDirectory dir;
    const QByteArray original = test::readBytes(test::fixturePath(QStringLiteral("MainUsedFiles.xml")));
    const QString copy = dir.file(QStringLiteral("copy.xml"));
    ASSERT_TRUE(fixture().save(copy).ok());
    EXPECT_EQ(test::readBytes(copy), original);

    // Texts with line breaks, blanks at the ends, entities and characters
    // outside GBK survive too.
    CatalogDocument doc;
    doc.create(u("r"));
    doc.insert(u("r"), u("a"), u(" two\r\nlines \t"));
    doc.insert(u("r"), u("b&<>'\""), u("😀 ]]> &amp;"));
    // Gives a both a text and a child element, so mixed content must survive the round trip as
    // well.
    doc.insert(u("r/a"), u("c"), u("x"));
    ASSERT_TRUE(doc.save(copy).ok());
    const QByteArray once = test::readBytes(copy);
    CatalogDocument again;
    ASSERT_TRUE(again.load(copy).ok());
    EXPECT_EQ(again.text(u("r/a")), u(" two\r\nlines \t"));
    // The name b&<>'" still resolves as a path, and the literal "&amp;" in the text is not
    // unescaped a second time.
    EXPECT_EQ(again.text(u("r/b&<>'\"")), u("😀 ]]> &amp;"));
    // Saving again after loading must give the same bytes as the first save, so the written form
    // is stable.
    EXPECT_EQ(again.toBytes(), once);
}

TEST(CatalogDocument, TheLastLineEndsAsItDidInTheFile)
{
    const QByteArray fixture = test::readBytes(test::fixturePath(QStringLiteral("MainUsedFiles.xml")));
    // The fixture must end in CR LF so that the chopped(2) case below really lacks a final line
    // break.
    ASSERT_TRUE(fixture.endsWith("\r\n"));
    const QByteArray declaration(test::Declaration);
    // Each case must parse and write back unchanged: the whole fixture, the fixture without its
    // last CR LF, and a self-closing root or a root with one child, with and without the final CR
    // LF.
    const QByteArray cases[] = {
        fixture,
        fixture.chopped(2),
        declaration + gbkText("<所有分类/>\r\n"),
        declaration + gbkText("<所有分类/>"),
        declaration + gbkText("<所有分类>\r\n\t<a>x</a>\r\n</所有分类>"),
    };
    // One document is reused, so each parse must replace what the previous one read.
    CatalogDocument doc;
    for (const QByteArray &bytes : cases) {
        ASSERT_TRUE(doc.parse(bytes).ok()) << bytes.toStdString();
        EXPECT_EQ(doc.toBytes(), bytes);
    }
    // A change keeps the ending too.
    ASSERT_TRUE(doc.insert(u("所有分类"), u("b"), {}));
    EXPECT_EQ(doc.toBytes(), declaration + gbkText("<所有分类>\r\n\t<a>x</a>\r\n\t<b/>\r\n</所有分类>"));
}

struct PathCase {
    const char *path;
    const char *children; // joined by "|"
};

class CatalogPaths : public testing::TestWithParam<PathCase> {};

TEST_P(CatalogPaths, ResolveAsTheRulesSay)
{
    const auto &c = GetParam();
    // An empty children string means no children; splitting it would give a list with one empty
    // name instead of an empty list.
    const QStringList expected = *c.children ? u(c.children).split(u'|') : QStringList();
    EXPECT_EQ(fixture().childNames(u(c.path)), expected) << "path " << c.path;
}

// childNames gives an empty list both for paths that do not resolve and for elements without
// children, so 空分类 and the 路径 leaf expect the same as unresolvable paths. A leading "/", a
// trailing blank or different letter case all fail to resolve.
INSTANTIATE_TEST_SUITE_P(
    Rules, CatalogPaths,
    testing::Values(PathCase{"所有分类", "办公|A&B|空分类"}, PathCase{"所有分类/", "办公|A&B|空分类"},
                    PathCase{"所有分类/办公", "记事本|Word_2003|无路径"},
                    PathCase{"所有分类/办公/", "记事本|Word_2003|无路径"}, // one trailing "/" ignored
                    PathCase{"所有分类/办公/记事本", "路径|图标"},
                    PathCase{"所有分类//", ""}, // a second "/" is an empty name
                    PathCase{"所有分类//办公", ""}, PathCase{"/所有分类", ""}, PathCase{"", ""},
                    PathCase{"/", ""}, PathCase{"分类", ""},
                    PathCase{"所有分类/word_2003", ""}, // names compare exactly
                    PathCase{"所有分类/办公/word_2003", ""}, PathCase{"所有分类/办公 ", ""},
                    PathCase{"所有分类/空分类", ""}, PathCase{"所有分类/办公/记事本/路径", ""}));

TEST(CatalogDocument, OperationsRefuseWhatTheFileCannotCarry)
{
    CatalogDocument doc;
    doc.create(u("所有分类"));
    const QString root = u("所有分类");
    // Empty names, names with a blank, tab or line break, a leading or trailing "/" and a leading
    // "?" or "!" are each refused by both insert and rename.
    for (const char *name : {"", "a b", "a\tb", "a\nb", "/a", "a/", "?a", "!a"}) {
        EXPECT_FALSE(doc.insert(root, u(name), {})) << "insert " << name;
        EXPECT_FALSE(doc.rename(root, u(name))) << "rename " << name;
    }
    // Operations on a path that does not resolve fail instead of creating the missing elements.
    EXPECT_FALSE(doc.insert(u("无此分类"), u("x"), {}));
    EXPECT_FALSE(doc.setText(u("所有分类/x"), u("t")));
    // The root cannot be removed, with or without a trailing "/".
    EXPECT_FALSE(doc.remove(root));
    EXPECT_FALSE(doc.remove(root + u'/'));
    EXPECT_EQ(doc.childNames(root), QStringList());
    // None of the refused calls changed anything: the root is still written as a self-closing
    // element.
    EXPECT_EQ(doc.toBytes(), QByteArray(test::Declaration) + gbkText("<所有分类/>\r\n"));

    // "/" inside a name is carried, but no path reaches the element.
    EXPECT_TRUE(doc.insert(root, u("a/b"), {}));
    EXPECT_TRUE(doc.insert(root, u("a"), {}));
    // The path 所有分类/a finds the element a, not the earlier element named a/b.
    EXPECT_TRUE(doc.insert(u("所有分类/a"), u("b"), u("reached")));
    CatalogDocument reloaded;
    ASSERT_TRUE(reloaded.parse(doc.toBytes()).ok());
    EXPECT_EQ(reloaded.childNames(root), QStringList({u("a/b"), u("a")}));
    // After reparsing, the path still resolves through a to its child b.
    EXPECT_EQ(reloaded.text(u("所有分类/a/b")), u("reached"));
}

TEST(CatalogDocument, FirstChildOfANameWinsAndRemoveTakesTheSubtree)
{
    CatalogDocument doc;
    doc.create(u("r"));
    // Two children named x are accepted, and a path lookup returns the first of them.
    doc.insert(u("r"), u("x"), u("first"));
    doc.insert(u("r"), u("x"), u("second"));
    doc.insert(u("r"), u("y"), {});
    doc.insert(u("r/y"), u("z"), u("deep"));
    EXPECT_EQ(doc.text(u("r/x")), u("first"));
    // remove takes only the first x, after which the same path reaches the second.
    ASSERT_TRUE(doc.remove(u("r/x")));
    EXPECT_EQ(doc.text(u("r/x")), u("second"));
    // Removing y also drops its child z.
    ASSERT_TRUE(doc.remove(u("r/y")));
    EXPECT_EQ(doc.childNames(u("r")), QStringList({u("x")}));
    ASSERT_TRUE(doc.insert(u("r"), u("y"), {}));
    EXPECT_EQ(doc.childNames(u("r/y")), QStringList()); // the old subtree stays gone
    EXPECT_EQ(doc.toBytes(), QByteArray(test::Declaration) + "<r>\r\n\t<x>second</x>\r\n\t<y/>\r\n</r>\r\n");
}

TEST(CatalogDocument, ReadsHandEditedVariants)
{
    CatalogDocument doc;
    // The parser must accept a declaration without an encoding, a comment before the root, ignored
    // attributes in either quote style, space and LF indentation, a blank before an end tag's '>'
    // and a processing instruction after the root.
    const QByteArray text =
        gbkText("<?xml version=\"1.0\"?>\n<!-- 注释 -->\n<所有分类 a=\"1\" b='2'>\n"
                "  <办公>\n    <记事本>\n"
                "      <路径>&quot;&#x4E2D;&#25991;&quot; <![CDATA[<&>]]><!-- x --></路径>\n"
                "    </记事本 >\n  </办公>\n</所有分类>\n<?pi after?>\n");
    ASSERT_TRUE(doc.parse(text).ok());
    EXPECT_EQ(doc.childNames(u("所有分类/办公")), QStringList({u("记事本")}));
    // Inside 路径, entity and character references are replaced, CDATA is taken literally and the
    // comment is dropped, all joined into one string.
    EXPECT_EQ(doc.text(u("所有分类/办公/记事本/路径")), u("\"中文\" <&>"));

    // A UTF-8 byte order mark makes the bytes read as UTF-8 rather than GBK.
    const QByteArray utf8 = "\xEF\xBB\xBF<r><x>\xE4\xB8\xAD</x></r>";
    ASSERT_TRUE(doc.parse(utf8).ok());
    EXPECT_EQ(doc.text(u("r/x")), u("中"));
}

class UnreadableCatalog : public testing::TestWithParam<QByteArray> {};

TEST_P(UnreadableCatalog, LeavesAnEmptyDocument)
{
    // Whatever the failure, the document ends empty, writes no bytes, and a save to an unwritable
    // path fails.
    CatalogDocument doc;
    EXPECT_FALSE(doc.parse(GetParam()).ok()) << GetParam().toStdString();
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_TRUE(doc.toBytes().isEmpty());
    EXPECT_FALSE(doc.save(QStringLiteral("/nonexistent/never-written.xml")).ok());
}

// Rejected inputs include empty or blank text and a declaration alone. Also rejected are unclosed
// or misnested elements and several roots. Text outside the root, an attribute without a value and
// names with a blank fail too. So do unknown, unterminated or invalid references, bytes that do
// not decode, unclosed comments and CDATA, a DOCTYPE, a stray "<" and a short binary header.
INSTANTIATE_TEST_SUITE_P(
    BadInput, UnreadableCatalog,
    testing::Values(QByteArray(), QByteArray("   \r\n"), QByteArray("<?xml version=\"1.0\"?>"),
                    QByteArray("<a>"), QByteArray("<a><b></a></b>"), QByteArray("<a></b>"),
                    QByteArray("</a>"), QByteArray("<a/><b/>"), QByteArray("text<a/>"),
                    QByteArray("<a/>text"), QByteArray("<a><b/"), QByteArray("<a b></a>"),
                    QByteArray("<my tools/>"), QByteArray("<a><my tools>x</my tools></a>"),
                    QByteArray("<a>&foo;</a>"), QByteArray("<a>&amp</a>"), QByteArray("<a>& b</a>"),
                    QByteArray("<a>&#0;</a>"), QByteArray("<a>&#xD800;</a>"), QByteArray("<a>&#xZZ;</a>"),
                    QByteArray("<a>\x81</a>"), QByteArray("<a>\xFF\xFE</a>"), QByteArray("<a><!-- </a>"),
                    QByteArray("<a><![CDATA[x</a>"), QByteArray("<a><!DOCTYPE a></a>"),
                    QByteArray("<a>x<</a>"), QByteArray("\xEF\xBB\xBF<a>\xFF</a>"),
                    QByteArray("BM\x36\x03\0\0\0\0\0\0\x36\0\0\0", 14)));

TEST(CatalogDocument, EveryTruncationOfTheFixtureIsUnreadable)
{
    const QByteArray whole = test::readBytes(test::fixturePath(QStringLiteral("MainUsedFiles.xml")));
    // rootEnd is one past the root's final '>', so every shorter prefix cuts the document and must
    // fail. The prefix of exactly rootEnd bytes lacks only the trailing CR LF and must parse.
    const qsizetype rootEnd = whole.lastIndexOf('>') + 1;
    CatalogDocument doc;
    for (qsizetype size = 0; size < rootEnd; ++size)
        ASSERT_FALSE(doc.parse(whole.left(size)).ok()) << "cut at " << size;
    EXPECT_TRUE(doc.parse(whole.left(rootEnd)).ok());
}

TEST(CatalogDocument, DeepNestingIsRefusedWithoutRecursion)
{
    CatalogDocument doc;
    const int deep = 200000;
    // Both 200000-level inputs must fail, closed or not, while 500 closed levels parse.
    EXPECT_FALSE(doc.parse(QByteArray("<a>").repeated(deep) + QByteArray("</a>").repeated(deep)).ok());
    EXPECT_FALSE(doc.parse(QByteArray("<a>").repeated(deep)).ok());
    EXPECT_TRUE(doc.parse(QByteArray("<a>").repeated(500) + QByteArray("</a>").repeated(500)).ok());

    // Built through the interface, the deepest document allowed is written
    // and read back; one level more is refused.
    CatalogDocument built;
    built.create(u("a"));
    QString path = u("a");
    // Starting from the root at depth 1, each pass adds one level and extends path by "/a". After
    // the loop the deepest element sits at depth MaxDepth and path names it, so one more insert
    // would exceed MaxDepth and is refused.
    for (int depth = 1; depth < CatalogDocument::MaxDepth; ++depth, path += u"/a")
        ASSERT_TRUE(built.insert(path, u("a"), {})) << "depth " << depth;
    EXPECT_FALSE(built.insert(path, u("a"), {}));
    CatalogDocument reread;
    // The deepest allowed document must parse again and write the same bytes.
    ASSERT_TRUE(reread.parse(built.toBytes()).ok());
    EXPECT_EQ(reread.toBytes(), built.toBytes());
}

TEST(CatalogDocument, FileTooLargeOrMissingIsUnreadable)
{
    test::ScratchRunDirectory dir;
    CatalogDocument doc;
    EXPECT_FALSE(doc.load(dir.file(QStringLiteral("missing.xml"))).ok());
    const QString big = dir.file(QStringLiteral("big.xml"));
    // A file one byte longer than MaxFileBytes must fail and leave the document empty.
    test::writeBytes(big, QByteArray(CatalogDocument::MaxFileBytes + 1, ' '));
    EXPECT_FALSE(doc.load(big).ok());
    EXPECT_TRUE(doc.isEmpty());
    // Neither a directory nor a pipe nobody writes to blocks or counts.
    EXPECT_FALSE(doc.load(dir.path()).ok());
#ifndef Q_OS_WIN
    const QString pipe = dir.file(QStringLiteral("pipe.xml"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(doc.load(pipe).ok());
#endif
}
