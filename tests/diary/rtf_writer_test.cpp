/*
 * Checks the RTF writer: what it writes must read back to the same Document, and writing that
 * again must give the same bytes. Cases cover a new entry's template, a document using every
 * format, escaping of text, list numbers for readers without lists, the font and colour tables,
 * and random fragments of the dialect. Two tests give a written entry to LibreOffice, when it is
 * installed, and look for the text and formats in its output.
 */
#include "diary/rtf/reader.h"
#include "diary/rtf/writer.h"
#include "support/testenv.h"
#include "test_printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo::rtf;

namespace {

// A new entry's file without the byte after the closing brace, which read ignores; write must
// reproduce it exactly, CRLFs included.
const QByteArray EntryTemplate =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil"
    "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n\\viewkind4\\uc1\\pard\\lang2052\\f0"
    "\\fs18\\tab\\par\r\n}\r\n";

// An empty font stands for defaultFontName(); the colour stays unset unless one is given.
CharFormat format(int halfPoints, bool bold = false, std::optional<Rgb> colour = {}, QString font = {})
{
    CharFormat f;
    f.font = font.isEmpty() ? defaultFontName() : font;
    f.halfPoints = halfPoints;
    f.bold = bold;
    f.colour = colour;
    return f;
}

// The same as format(18) except for the fields the lambda changes.
template <typename Change> CharFormat formatWith(Change change)
{
    CharFormat f = format(18);
    change(f);
    return f;
}

// A 4 by 3 red PNG.
const QByteArray RedPng = QByteArray::fromHex(
    "89504e470d0a1a0a0000000d49484452000000040000000308020000003b9639910000001049444154789c63f8cfc000470c"
    "383900f5310bf5357bfb820000000049454e44ae426082");

// A 4 by 3 red JPEG.
const QByteArray RedJpeg = QByteArray::fromHex(
    "ffd8ffe000104a46494600010100000100010000ffdb00430006040506050406060506070706080a100a0a09090a140e0f0c"
    "1017141818171416161a1d251f1a1b231c1616202c20232627292a29191f2d302d283025282928ffdb0043010707070a080a"
    "130a0a13281a161a282828282828282828282828282828282828282828282828282828282828282828282828282828282828"
    "2828282828282828ffc00011080003000403012200021101031101ffc4001500010100000000000000000000000000000007"
    "ffc40014100100000000000000000000000000000000ffc4001501010100000000000000000000000000000608ffc4001411"
    "0100000000000000000000000000000000ffda000c03010002110311003f009d001ca45fffd9");

Run pictureRun(PictureType type, const QByteArray &data, int width, int height)
{
    return {QString(QChar::ObjectReplacementCharacter), format(18), Picture{type, data, width, height}};
}

// The left indent grows with the level, 360 for each level plus one, and the first line hangs by
// 360: level 2 gives 1080.
ParagraphFormat listItem(ListStyle style, int level = 0, int start = 1)
{
    return {Alignment::Left, 360 * (level + 1), 0, -360, {style, level, start}};
}

// A document that uses everything the model holds.
Document richDocument()
{
    CharFormat underlined = format(28);
    underlined.underline = true;
    underlined.italic = true;
    CharFormat struck = format(20, false, rgb(0, 128, 0), QStringLiteral("Arial"));
    struck.strike = true;
    Document d;
    // The paragraphs cover GBK and non-GBK text with RTF specials, a line break inside a run, an
    // empty justified paragraph, GBK trail bytes below 0x80, scripts, raise, protection, links,
    // nested and numbered lists, and pictures with a full, a half-given and no goal size.
    d.paragraphs = {
        {{Alignment::Centre, 0, 0, 0},
         {{QStringLiteral("二〇〇八年的日记"), format(36, true, rgb(255, 0, 0))}}},
        {{},
         {{QStringLiteral("今天\t很好,"), format(18)},
          {QStringLiteral("下划线"), underlined},
          {QStringLiteral("Arial {text} \\ 😀 ก €"), struck}}},
        {{Alignment::Right, 720, 360, -240},
         {{QStringLiteral("第一行\u2028第二行"), format(18, false, rgb(0, 0, 255))}}},
        {{Alignment::Justify, 0, 0, 0}, {}},
        {{}, {{QStringLiteral("丂乗 end"), format(18)}}},
        {{},
         {{QStringLiteral("x"), format(18)},
          {QStringLiteral("2"), formatWith([](CharFormat &f) { f.script = Script::Super; })},
          {QStringLiteral("H"), format(18)},
          {QStringLiteral("2"), formatWith([](CharFormat &f) { f.script = Script::Sub; })},
          {QStringLiteral("up"), formatWith([](CharFormat &f) { f.raise = 6; })},
          {QStringLiteral("down"), formatWith([](CharFormat &f) { f.raise = -3; })},
          {QStringLiteral("保护"), formatWith([](CharFormat &f) { f.protect = true; })},
          {QStringLiteral("链接"),
           formatWith([](CharFormat &f) { f.link = QStringLiteral("https://example.org/diary"); })},
          {QStringLiteral("粗"), formatWith([](CharFormat &f) {
               // Neighbouring runs with the same link but different bold must come back as two
               // runs.
               f.link = QStringLiteral("https://example.org/diary");
               f.bold = true;
           })},
          {QStringLiteral("here"), formatWith([](CharFormat &f) { f.link = QStringLiteral("#日记"); })},
          {QStringLiteral("C"), formatWith([](CharFormat &f) { f.link = QStringLiteral(R"(C:\a"b)"); })},
          {QStringLiteral(" after"), format(18)}}},
        {listItem(ListStyle::Bullet), {{QStringLiteral("项目"), format(18)}}},
        {listItem(ListStyle::Bullet, 1), {{QStringLiteral("nested"), format(18)}}},
        {listItem(ListStyle::Bullet), {{QStringLiteral("again"), format(18)}}},
        {listItem(ListStyle::UpperRoman, 0, 3), {{QStringLiteral("three"), format(18)}}},
        {listItem(ListStyle::Decimal, 2, 7), {{QStringLiteral("seven"), format(18)}}},
        {{},
         {{QStringLiteral("图"), format(18)},
          pictureRun(PictureType::Png, RedPng, 480, 360),
          pictureRun(PictureType::Jpeg, RedJpeg, 240, 0),
          pictureRun(PictureType::Png, RedPng, 0, 0)}},
    };
    return d;
}

TEST(WriteRichEdit, TemplateComesBackByteForByte)
{
    // read drops the trailing "1", and write must give back every byte of the template.
    EXPECT_EQ(write(read(EntryTemplate + "1")), EntryTemplate);
}

TEST(WriteRichEdit, RoundTripKeepsEveryFormat)
{
    const Document original = richDocument();
    const QByteArray written = write(original);
    // Equality shows that nothing is lost; writing again shows that the bytes are already in the
    // form write produces.
    EXPECT_EQ(read(written), original) << written.toStdString();
    EXPECT_EQ(write(read(written)), written);
}

struct Escaping {
    const char *name;
    QString text;
    QByteArray expected; // inside the paragraph, after the format words
};

class WriteText : public testing::TestWithParam<Escaping> {};

TEST_P(WriteText, InTheRichEditDialect)
{
    Document d;
    d.paragraphs = {{{}, {{GetParam().text, format(18)}}}};
    // A default paragraph is written as \pard\lang2052\f0\fs18, so each expected body begins with
    // what follows: a space before plain text, or the escape itself.
    const QByteArray body = "\\pard\\lang2052\\f0\\fs18" + GetParam().expected + "\\par\r\n}\r\n";
    EXPECT_TRUE(write(d).endsWith(body)) << write(d).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteText,
    testing::Values(
        Escaping{"Ascii", QStringLiteral("Hello"), " Hello"},
        Escaping{"GbkAsHexBytes", QStringLiteral("你好丂€"), "\\'c4\\'e3\\'ba\\'c3\\'81\\'40\\'80"},
        Escaping{"OutsideGbkAsUnicode", QStringLiteral("ก😀⺁"), "\\u3585?\\u-10179?\\u-8704?\\u11905?"},
        Escaping{"Specials", QStringLiteral("{a\\b}"), "\\{a\\\\b\\}"},
        Escaping{"TabAndLineBreak", QStringLiteral("a\tb\u2028c"), " a\\tab b\\line c"},
        Escaping{"ControlCharactersDropped", QStringLiteral("a\u0001\u007Fb"), " ab"}),
    [](const auto &info) { return info.param.name; });

struct ListCase {
    const char *name;
    ListFormat list;
    int items;
    QByteArray lastItemText; // what readers without lists show before the last item
};

class WriteListItems : public testing::TestWithParam<ListCase> {};

TEST_P(WriteListItems, NumberEachItemForOtherReaders)
{
    Document d;
    // items paragraphs of one list, then a plain paragraph that must get no pntext group.
    for (int i = 0; i < GetParam().items; ++i)
        d.paragraphs.append(
            {{Alignment::Left, 0, 0, 0, GetParam().list}, {{QStringLiteral("x"), format(18)}}});
    d.paragraphs.append({{}, {{QStringLiteral("after"), format(18)}}});
    const QByteArray written = write(d);
    // Each item, and only an item, gets one {\pntext group carrying its literal number.
    EXPECT_EQ(written.count("{\\pntext"), GetParam().items) << written.toStdString();
    EXPECT_TRUE(written.contains(GetParam().lastItemText)) << written.toStdString();
    // The read-back must equal d, so no pntext text may reach the runs.
    EXPECT_EQ(read(written), d) << written.toStdString();
}

// DecimalFromItsStart numbers its items 3, 4 and 5, so the last shows "5.". LettersPastZ counts 26
// as z, 27 as aa and 28 as ab. 1994 is written in Roman numerals as MCMXCIV.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteListItems,
    testing::Values(ListCase{"Bullets", {ListStyle::Bullet, 0, 1}, 2, "{\\pntext\\f0\\bullet\\tab}"},
                    ListCase{"DecimalFromItsStart", {ListStyle::Decimal, 0, 3}, 3, "{\\pntext\\f0 5.\\tab}"},
                    ListCase{"LettersPastZ", {ListStyle::LowerLetter, 1, 26}, 3, "{\\pntext\\f0 ab.\\tab}"},
                    ListCase{
                        "RomanNumbers", {ListStyle::UpperRoman, 0, 1994}, 1, "{\\pntext\\f0 MCMXCIV.\\tab}"}),
    [](const auto &info) { return info.param.name; });

TEST(WriteRichEdit, TablesListEachFontAndColourOnce)
{
    // Fonts appear in first-use order after the default, all as \fnil\fcharset134. The colour
    // table opens with the empty entry, then red, green and blue in the order the paragraphs first
    // use them.
    const QByteArray written = write(richDocument());
    EXPECT_TRUE(written.startsWith(
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl"
        "{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fnil\\fcharset134 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;"
        "\\red0\\green0\\blue255;}\r\n"))
        << written.toStdString();
}

TEST(WriteRichEdit, FontNamesTheTableCannotHoldFallBackToTheDefault)
{
    Document d;
    // The name ends in a semicolon, the character that ends a font table entry.
    CharFormat f = format(18, false, {}, QStringLiteral("😀;"));
    d.paragraphs = {{{}, {{QStringLiteral("x"), f}}}};
    const QByteArray once = write(d);
    EXPECT_FALSE(once.contains("\\f1")) << once.toStdString();
    // The fallback must also be stable when read and written again.
    EXPECT_EQ(write(read(once)), once);
}

// Pieces of the dialect thrown together at random: reading never fails and
// what we write from it is stable.
TEST(WriteRichEdit, RandomInputIsStableAfterOneRoundTrip)
{
    // The fragments include broken escapes, a lone backslash, stray high bytes, tables, lists and
    // pictures, so read sees malformed input too.
    const QList<QByteArray> pieces{"{",
                                   "}",
                                   "\\par ",
                                   "\\b ",
                                   "\\b0 ",
                                   "\\i",
                                   "\\ul ",
                                   "\\ulnone ",
                                   "\\fs30 ",
                                   "\\cf1 ",
                                   "\\f1 ",
                                   "\\'c4\\'e3",
                                   "\\'c4",
                                   "\\u20320?",
                                   "\\uc0 ",
                                   "\\u-10179?",
                                   "abc ",
                                   "\\*",
                                   "\\qc ",
                                   "\\pard ",
                                   "\\li-720 ",
                                   "\\tab ",
                                   "\\line ",
                                   "\\'",
                                   "\\",
                                   "\\plain ",
                                   "{\\colortbl ;\\red1;}",
                                   "{\\fonttbl{\\f1\\fcharset0 A;}}",
                                   "\\bin2 ",
                                   "\\~",
                                   "\x81",
                                   "\xff",
                                   ";",
                                   "\\super ",
                                   "\\nosupersub ",
                                   "\\dn4 ",
                                   "\\protect ",
                                   "{\\*\\pn\\pnlvlblt}",
                                   "{\\*\\pn\\pnlvl3\\pnstart9\\pnlcltr}",
                                   "{\\*\\listtable{\\list{\\listlevel\\levelnfc2\\levelstartat4}\\listid5}}",
                                   "{\\listoverridetable{\\listoverride\\listid5\\ls1}}",
                                   "\\ls1 ",
                                   "\\ilvl1 ",
                                   "{\\pict\\jpegblip\\picw2 ff d8}",
                                   "{\\pict\\pngblip\\bin1 }"};
    // A fixed seed gives the same inputs on every run, and a failure prints the input that caused
    // it.
    QRandomGenerator random(20080214);
    for (int round = 0; round < 3000; ++round) {
        QByteArray rtf = "{\\rtf1 ";
        // bounded's upper end is exclusive, so each input has 1 to 39 pieces.
        const int count = random.bounded(1, 40);
        for (int i = 0; i < count; ++i)
            rtf += pieces[random.bounded(int(pieces.size()))];
        const QByteArray once = write(read(rtf));
        // Only stability after one round trip is required, since read may drop or change parts of
        // the random input.
        ASSERT_EQ(write(read(once)), once) << "input: " << rtf.toStdString();
    }
}

// An entry file we wrote, converted by LibreOffice to the given filter; empty
// when LibreOffice is not installed.
QString convertWithLibreOffice(const QTemporaryDir &dir, const QString &filter, const QString &extension)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        return {};
    // A trailing "3" after the closing brace, as entry files carry, must not upset LibreOffice
    // either.
    const QString entry = dir.filePath(QStringLiteral("14.rtf"));
    orvo::test::writeBytes(entry, write(richDocument()) + "3");
    QProcess convert;
    // A user profile inside the temporary directory keeps the conversion away from the user's own
    // profile.
    convert.start(office,
                  {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                   QStringLiteral("--outdir"), dir.path(), entry});
    EXPECT_TRUE(convert.waitForFinished(120000)) << "libreoffice did not finish";
    // The output file takes the entry's base name with the new extension. Standard error is
    // appended, so a failed conversion still shows its message in the test's output.
    return QString::fromUtf8(orvo::test::readBytes(dir.filePath(QStringLiteral("14.") + extension))) +
           QString::fromUtf8(convert.readAllStandardError());
}

// Another RTF reader finds the same text in an entry file we wrote.
TEST(WriteRichEdit, LibreOfficeReadsTheChineseText)
{
    QTemporaryDir dir;
    const QString text =
        convertWithLibreOffice(dir, QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("txt"));
    // Only an empty result, which means no LibreOffice was found, skips the test.
    if (text.isEmpty())
        GTEST_SKIP() << "libreoffice is not installed";
    // "今天\t很好,下划线" spans two runs, so joining formatted runs must add nothing between them.
    for (const QString &expected :
         {QStringLiteral("二〇〇八年的日记"), QStringLiteral("今天\t很好,下划线"), QStringLiteral("😀 ก €"),
          QStringLiteral("第一行"), QStringLiteral("丂乗 end")})
        EXPECT_TRUE(text.contains(expected)) << "missing " << expected.toStdString() << " in:\n"
                                             << text.toStdString();
}

// ... and the formats the diary keeps beyond plain effects.
TEST(WriteRichEdit, LibreOfficeReadsListsScriptsAndPictures)
{
    QTemporaryDir dir;
    const QString html =
        convertWithLibreOffice(dir, QStringLiteral("html:HTML (StarWriter)"), QStringLiteral("html"));
    if (html.isEmpty())
        GTEST_SKIP() << "libreoffice is not installed";
    // "<ol start=\"3\">" comes from the upper Roman list that starts at 3.
    for (const char *expected :
         {"<sup>", "<sub>", "<ul>", "<ol start=\"3\">", "<a href=\"https://example.org/diary\">"})
        EXPECT_TRUE(html.contains(QLatin1String(expected))) << "missing " << expected << " in:\n"
                                                            << html.toStdString();
    // Five list paragraphs in richDocument: three bullets, one of them nested, plus the Roman and
    // decimal items.
    EXPECT_EQ(html.count(QStringLiteral("<li>")), 5) << "every list item, the nested ones too";
    // One img for each of the three picture runs.
    EXPECT_EQ(html.count(QStringLiteral("<img")), 3) << html.toStdString();
}

} // namespace
