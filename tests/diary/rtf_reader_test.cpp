/*
 * Checks the RTF reader against the dialect a rich edit control writes. Each ReadRichEdit case
 * appends a body to the shared Header and compares the paragraphs read with expected ones built
 * from the songti, songtiWith, picture and listItem helpers. ReadMalformed feeds broken or
 * oversized input and compares only the recovered plain text, so reading must always finish.
 * ReadCodePages checks that converters which hold a character back still emit it at the end of
 * each run. The last two tests bound nesting depth and clamp huge indents and sizes.
 */
#include "diary/rtf/reader.h"
#include "test_printers.h"

#include <gtest/gtest.h>

using namespace orvo::rtf;

namespace {

// The header the rich edit control writes on a code page 936 system.
const QByteArray Header =
    R"({\rtf1\ansi\ansicpg936\deff0\deflang1033\deflangfe2052{\fonttbl{\f0\fnil\fcharset134 \'cb\'ce\'cc\'e5;}{\f1\fswiss\fcharset0 Arial;}}
{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;}
{\*\generator Riched20 5.50.99.2050;}\viewkind4\uc1\pard\lang2052\f0\fs18 )";

// The format a plain run under Header must read as: the name font f0 gives and the header's \fs18,
// with every other field at its CharFormat default.
CharFormat songti(int halfPoints = 18)
{
    CharFormat f;
    f.font = QStringLiteral("宋体");
    f.halfPoints = halfPoints;
    return f;
}

// Only the fields a case sets in the lambda differ from songti(), so every other field must still
// match the default.
template <typename Change> CharFormat songtiWith(Change change)
{
    CharFormat f = songti();
    change(f);
    return f;
}

// A picture run holds one object replacement character and carries the header's text format,
// songti() at 18 half points.
Run picture(PictureType type, const QByteArray &data, int width, int height)
{
    return {QString(QChar::ObjectReplacementCharacter), songti(), Picture{type, data, width, height}};
}

// Left aligned with no right indent; leftIndent and firstLineIndent take the values of \li and \fi
// unchanged.
ParagraphFormat listItem(int leftIndent, int firstLineIndent, ListFormat list)
{
    return {Alignment::Left, leftIndent, 0, firstLineIndent, list};
}

// The name becomes the generated test's name through the lambda given to INSTANTIATE_TEST_SUITE_P,
// so it must be unique and a valid identifier.
struct ReadCase {
    const char *name;
    QByteArray body; // after Header
    QList<Paragraph> expected;
};

class ReadRichEdit : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadRichEdit, GivesTextAndFormats)
{
    // On a mismatch the whole document read is streamed after "saw:", so the failure shows every
    // paragraph.
    const Document document = read(Header + GetParam().body);
    EXPECT_EQ(document.paragraphs, GetParam().expected) << "saw:\n" << document;
}

// Left aligned, zero indents and no list; the tests expect this after \pard.
const ParagraphFormat Left{};
ParagraphFormat aligned(Alignment a)
{
    return {a, 0, 0, 0};
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReadRichEdit,
    testing::Values(
        ReadCase{"GbkText",
                 R"(\'bd\'f1\'cc\'ec\'cc\'ec\'c6\'f8\'ba\'dc\'ba\'c3\par
}1)",
                 {{Left, {{QStringLiteral("今天天气很好"), songti()}}}}},
        ReadCase{
            "Effects",
            R"(\b\'b4\'d6\'cc\'e5\b0  \i\'d0\'b1\'cc\'e5\i0  \ul\'cf\'c2\'bb\'ae\'cf\'df\ulnone  \strike x\strike0\par
})",
            {{Left,
              {{QStringLiteral("粗体"), songtiWith([](CharFormat &f) { f.bold = true; })},
               {QStringLiteral(" "), songti()},
               {QStringLiteral("斜体"), songtiWith([](CharFormat &f) { f.italic = true; })},
               {QStringLiteral(" "), songti()},
               {QStringLiteral("下划线"), songtiWith([](CharFormat &f) { f.underline = true; })},
               {QStringLiteral(" "), songti()},
               {QStringLiteral("x"), songtiWith([](CharFormat &f) { f.strike = true; })}}}}},
        ReadCase{"ColoursAndSizes",
                 R"(\cf1\'ba\'ec\'c9\'ab\cf2\fs36\'c0\'b6\'c9\'ab\cf0\fs18 .\par
})",
                 {{Left,
                   {{QStringLiteral("红色"), songtiWith([](CharFormat &f) { f.colour = rgb(255, 0, 0); })},
                    {QStringLiteral("蓝色"), songtiWith([](CharFormat &f) {
                         // \cf2 picks the second colour table entry, since the table opens with an
                         // empty entry; \cf0 and \fs18 restore the default colour and size for the
                         // period.
                         f.colour = rgb(0, 0, 255);
                         f.halfPoints = 36;
                     })},
                    {QStringLiteral("."), songti()}}}}},
        ReadCase{"AlignmentAndIndents",
                 R"(\pard\qc\'be\'d3\'d6\'d0\par
\pard\qr\f1 right\par
\pard\li720\ri360\fi-360\f0 x\par
\par
})",
                 {{aligned(Alignment::Centre), {{QStringLiteral("居中"), songti()}}},
                  {aligned(Alignment::Right), {{QStringLiteral("right"), songtiWith([](CharFormat &f) {
                                                    // \f1 names the Arial entry of Header's font table.
                                                    // The empty paragraph after x keeps its indents
                                                    // because no \pard came between, and it has no runs
                                                    // at all.
                                                    f.font = QStringLiteral("Arial");
                                                })}}},
                  {{Alignment::Left, 720, 360, -360}, {{QStringLiteral("x"), songti()}}},
                  {{Alignment::Left, 720, 360, -360}, {}}}},
        ReadCase{"UnicodeEscapes",
                 R"(\'80\u8364?\uc2\u20320\'c4\'e3!\uc0\u22909\uc1\u-10179?\u-8704?\par
})",
                 {{Left, {{QStringLiteral("€€你!好😀"), songti()}}}}},
        ReadCase{"BreaksTabsAndSymbols",
                 R"(a\line b\tab c\~d\{\}\\\par
})",
                 {{Left, {{QStringLiteral("a\u2028b\tc\u00A0d{}\\"), songti()}}}}},
        ReadCase{"TrailByteInAsciiRange",
                 R"(\'81@\'81\\\par
})",
                 // GBK 81 40 and 81 5C: the control writes a trail byte below 0x80 as a character
                 {{Left, {{QStringLiteral("丂乗"), songti()}}}}},
        ReadCase{"AnsiFontBytes",
                 R"(\f1 caf\'e9\f0\par
})",
                 {{Left, {{QStringLiteral("café"), songtiWith([](CharFormat &f) {
                               // Font f1 has \fcharset0, so \'e9 is read as one single-byte
                               // character, not as part of a GBK pair under the document's code
                               // page 936.
                               f.font = QStringLiteral("Arial");
                           })}}}}},
        ReadCase{
            "SkippedGroups",
            R"({\*\unknown hidden}{\info{\title t}}{\pict\bin3 {}x}{\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}\par
})",
            {{Left, {{QStringLiteral("link"), songtiWith([](CharFormat &f) { f.link = "x"; })}}}}},
        // Hyperlinks as fields: the result is the text, the instruction its target.
        ReadCase{
            "Hyperlinks",
            R"({\field{\*\fldinst{HYPERLINK "https://example.org/a b" \\o "tip"}}{\fldrslt{\ul\cf1 site}}} {\field{\*\fldinst HYPERLINK \\l "top"}{\fldrslt top}}{\field{\*\fldinst{HYPERLINK "C:\\\\dir\\\\a\\"b"}}{\fldrslt f}}{\field{\*\fldinst PAGE}{\fldrslt 3}}\par
})",
            {{Left,
              {{"site", songtiWith([](CharFormat &f) {
                    f.underline = true;
                    f.colour = rgb(255, 0, 0);
                    f.link = "https://example.org/a b";
                })},
               {" ", songti()},
               {"top", songtiWith([](CharFormat &f) { f.link = "#top"; })},
               {"f", songtiWith([](CharFormat &f) { f.link = R"(C:\dir\a"b)"; })},
               {"3", songti()}}}}},
        ReadCase{"ScriptsRaiseAndProtection",
                 R"(x\super 2\nosupersub H\sub 2\nosupersub O\up6 u\up0\dn4 d\dn0\protect p\protect0\par
})",
                 {{Left,
                   {{"x", songti()},
                    {"2", songtiWith([](CharFormat &f) { f.script = Script::Super; })},
                    {"H", songti()},
                    {"2", songtiWith([](CharFormat &f) { f.script = Script::Sub; })},
                    {"O", songti()},
                    {"u", songtiWith([](CharFormat &f) { f.raise = 6; })},
                    {"d", songtiWith([](CharFormat &f) { f.raise = -4; })},
                    {"p", songtiWith([](CharFormat &f) { f.protect = true; })}}}}},
        // Bullets and numbering as the rich edit control writes them: the list
        // carries over to the next paragraph until \pard.
        ReadCase{"RichEditLists",
                 R"(\pard{\pntext\f0\'b7\tab}{\*\pn\pnlvlblt\pnf0\pnindent0{\pntxtb\'b7}}\fi-360\li360 a\par
{\pntext\f0\'b7\tab}b\par
\pard{\pntext\f0 iii.\tab}{\*\pn\pnlvlbody\pnf0\pnindent0\pnstart3\pnlcrm{\pntxta.}}\fi-360\li360 c\par
\pard{\*\pn\pnlvl2\pnlvlblt{\pntxtb\'b7}}d\par
\pard{\*\pn\pnlvlbody\pndec}\ilvl2 e\par
\pard x\par
})",
                 {{listItem(360, -360, {ListStyle::Bullet, 0, 1}), {{"a", songti()}}},
                  {listItem(360, -360, {ListStyle::Bullet, 0, 1}), {{"b", songti()}}},
                  {listItem(360, -360, {ListStyle::LowerRoman, 0, 3}), {{"c", songti()}}},
                  {listItem(0, 0, {ListStyle::Bullet, 1, 1}), {{"d", songti()}}},
                  {listItem(0, 0, {ListStyle::Decimal, 2, 1}), {{"e", songti()}}},
                  {Left, {{"x", songti()}}}}},
        // Lists of Word 97 and later: \ls names a list of the list table, \ilvl its level.
        ReadCase{
            "ListTableLists",
            R"({\*\listtable{\list\listtemplateid7{\listlevel\levelnfc23\levelstartat1{\leveltext \'01\u8226 ?;}{\levelnumbers;}}{\listlevel\levelnfc4\levelstartat2{\leveltext \'02\'01.;}{\levelnumbers\'01;}}{\listname ;}\listid7}}
{\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}}
\pard{\listtext \u8226?\tab}\ls1\ilvl0\li720 a\par
\pard{\listtext b.\tab}\ilvl1\ls1\li1440 b\par
\pard\ls9 c\par
})",
            {{listItem(720, 0, {ListStyle::Bullet, 0, 1}), {{"a", songti()}}},
             {listItem(1440, 0, {ListStyle::LowerLetter, 1, 2}), {{"b", songti()}}},
             {Left, {{"c", songti()}}}}},
        // Pictures the editor can show stay; metafiles and bitmaps (the copies
        // for older readers) are left out.
        ReadCase{
            "Pictures",
            R"(a{\*\shppict{\pict{\*\picprop{\sp{\sn x}{\sv y}}}\picscalex200\picscaley50\picw4\pich3\picwgoal60\pichgoal45\pngblip
8950
4e47}}{\nonshppict{\pict\wmetafile8\picw4\pich3 0102}}{\pict\jpegblip\picw4\pich3 ffd8 ffd9}{\pict\dibitmap0 0102}{\pict\pngblip\bin4 {}\}}b\par
})",
            {{Left,
              {{"a", songti()},
               picture(PictureType::Png, "\x89PNG", 120, 22),
               picture(PictureType::Jpeg, "\xff\xd8\xff\xd9", 60, 45),
               picture(PictureType::Png, "{}\\}", 0, 0),
               {"b", songti()}}}}},
        ReadCase{"PlainResets",
                 R"(\b\i\cf1\f1\fs40 x\plain y\par
})",
                 {{Left,
                   {{QStringLiteral("x"), songtiWith([](CharFormat &f) {
                         // \plain then clears all of these, and y comes back at 24 half points
                         // rather than the header's 18.
                         f.bold = f.italic = true;
                         f.colour = rgb(255, 0, 0);
                         // In Pictures, a goal size is scaled by \picscalex and \picscaley: 60 at
                         // 200 gives 120, and 45 at 50 gives 22.5, read as 22. The JPEG has no
                         // goal, and its \picw4 by \pich3 become 60 by 45, fifteen times each. Hex
                         // digits are read across line breaks, while \bin4 takes four raw bytes,
                         // braces included, with size 0 by 0.
                         f.font = QStringLiteral("Arial");
                         // In RichEditLists, \pnlvl is counted from one and stored from zero, so
                         // \pnlvl2 gives level 1, while \ilvl is already zero based. In
                         // ListTableLists, \ls1 reaches list 7 through the override table, and
                         // \ls9, which names no list, leaves the paragraph plain.
                         f.halfPoints = 40;
                     })},
                    {QStringLiteral("y"), songti(24)}}}}},
        ReadCase{
            "TextAfterClosingBraceIgnored", "a\\par\r\n}\r\n3{\\b more}\\par", {{Left, {{"a", songti()}}}}},
        ReadCase{"UnendedLastParagraph",
                 R"(\qc a\par b})",
                 {{aligned(Alignment::Centre), {{"a", songti()}}},
                  {aligned(Alignment::Centre), {{"b", songti()}}}}}),
    [](const auto &info) { return info.param.name; });

TEST(ReadRichEdit, TemplateOfANewEntry)
{
    // A new entry's file: one tab in the header's format, then a byte after the closing brace that
    // reading must ignore.
    const QByteArray entryTemplate =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil"
        "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n\\viewkind4\\uc1\\pard\\lang2052\\f0"
        "\\fs18\\tab\\par\r\n}\r\n1";
    const Document document = read(entryTemplate);
    ASSERT_EQ(document.paragraphs.size(), 1);
    // An empty paragraph format is expected, the same as Left.
    EXPECT_EQ(document.paragraphs[0], (Paragraph{{}, {{QStringLiteral("\t"), songti()}}}));
}

TEST(ReadRichEdit, BytesThatAreNotRtfReadAsGbkText)
{
    // Without an RTF header the bytes are read as GBK text, with CRLF ending a line; the expected
    // text has no trailing line break.
    const Document document = read(QByteArray("\xc8\xd5\xbc\xc7\r\nline 2\r\n"));
    EXPECT_EQ(document.plainText(), QStringLiteral("日记\nline 2"));
    // Empty input gives no paragraphs, not a single empty one.
    EXPECT_TRUE(read({}).paragraphs.isEmpty());
}

struct MalformedCase {
    const char *name;
    QByteArray rtf;
    QString text; // what is recovered
};

class ReadMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(ReadMalformed, RecoversWithoutCrash)
{
    // In ClosingBraceFirst, the first } ends the document, so abc is lost. In HugeUnicode, y is
    // taken as the fallback character and skipped. In HugeUnicodeSkip, sixteen characters, a
    // through p, are skipped. In HugeBin, the binary run swallows the rest, while a negative \bin
    // length reads nothing, so b stays.
    EXPECT_EQ(read(GetParam().rtf).plainText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadMalformed,
    testing::Values(
        MalformedCase{"MissingClosingBrace", "{\\rtf1 abc\\par", "abc"},
        MalformedCase{"ExtraClosingBraces", "{\\rtf1 abc}}}} def", "abc"},
        MalformedCase{"OpenGroupsNeverClosed", "{\\rtf1 {{{{ abc", " abc"},
        MalformedCase{"ClosingBraceFirst", "{\\rtf1 }abc", ""},
        MalformedCase{"TruncatedHexAtEnd", "{\\rtf1 ab\\'c", "ab"},
        MalformedCase{"TruncatedHexEmpty", "{\\rtf1 ab\\'", "ab"},
        MalformedCase{"BadHexDigits", "{\\rtf1 a\\'zzb}", "azzb"},
        MalformedCase{"LeadByteWithoutTrail", "{\\rtf1\\ansicpg936 a\\'c4}", QStringLiteral("a\uFFFD")},
        MalformedCase{"BackslashAtEnd", "{\\rtf1 a\\", "a"}, MalformedCase{"WordAtEnd", "{\\rtf1 a\\fs", "a"},
        MalformedCase{"HugeFontSize", "{\\rtf1 \\fs99999999999999999999 x}", "x"},
        MalformedCase{"HugeUnicode", "{\\rtf1 \\u99999999999 y}", QStringLiteral("\uFFFD")},
        MalformedCase{"HugeUnicodeSkip", "{\\rtf1 \\uc2147483647\\u20320 abcdefghijklmnopqrstuvwxyz}",
                      QStringLiteral("你qrstuvwxyz")},
        MalformedCase{"HugeBin", "{\\rtf1 a\\bin99999999999 b}", "a"},
        MalformedCase{"NegativeBin", "{\\rtf1 a\\bin-5 b}", "ab"},
        MalformedCase{"HugeIndices", "{\\rtf1 \\cf999999\\f-9999999999\\li99999999999 z}", "z"},
        MalformedCase{"LongControlWord", "{\\rtf1 \\" + QByteArray(10000, 'x') + "123 w}", "w"}),
    [](const auto &info) { return info.param.name; });

struct CodePageCase {
    const char *name;
    QByteArray rtf;
    QString text;
};

class ReadCodePages : public testing::TestWithParam<CodePageCase> {};

// Converters for code pages with combining marks hold a character back until
// they see the next one; each run must still end with its last character.
TEST_P(ReadCodePages, KeepsTheLastCharacterOfEveryRun)
{
    EXPECT_EQ(read(GetParam().rtf).plainText(), GetParam().text);
}

// Cp1258BeforeFormatChange needs the held character flushed when \b starts a new run.
// Cp1255FromFontCharset has no \ansicpg, so the code page comes from font f1's \fcharset177.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCodePages,
    testing::Values(
        CodePageCase{"Cp1258EndOfDocument", "{\\rtf1\\ansi\\ansicpg1258 a\\'e0 x}",
                     QStringLiteral("a\u00E0 x")},
        CodePageCase{"Cp1258BeforeFormatChange", "{\\rtf1\\ansi\\ansicpg1258 \\'e0\\b x\\b0\\'e0}",
                     QStringLiteral("\u00E0x\u00E0")},
#ifndef _WIN32
        // glibc's converter joins a combining mark to its base and rejects
        // 0x81; Windows' code page keeps the mark apart and reads 0x81.
        CodePageCase{"Cp1258CombiningMarkJoinsItsBase", "{\\rtf1\\ansi\\ansicpg1258 a\\'cc\\par b}",
                     QStringLiteral("\u00E0\nb")},
        CodePageCase{"Cp1258HeldCharacterBeforeBadByte", "{\\rtf1\\ansi\\ansicpg1258 \\'e0\\'81}",
                     QStringLiteral("\u00E0\uFFFD")},
#endif
        CodePageCase{"Cp1255", "{\\rtf1\\ansi\\ansicpg1255 \\'f9\\'ec\\'e5\\'ed}",
                     QStringLiteral("\u05E9\u05DC\u05D5\u05DD")},
        CodePageCase{"Cp1255FromFontCharset",
                     "{\\rtf1\\ansi{\\fonttbl{\\f1\\fcharset177 David;}}\\f1 \\'f9\\'ec\\'e5\\'ed\\par}",
                     QStringLiteral("\u05E9\u05DC\u05D5\u05DD")},
        CodePageCase{"Cp936", "{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3\\b x}",
                     QStringLiteral("\u4F60\u597Dx")}),
    [](const auto &info) { return info.param.name; });

TEST(ReadMalformed, DeepNestingIsBounded)
{
    // 200000 nested groups around "\b deep", then as many closing braces: the text inside is kept
    // and " after" still follows.
    const QByteArray deep =
        "{\\rtf1 " + QByteArray(200000, '{') + "\\b deep" + QByteArray(200000, '}') + " after}";
    EXPECT_EQ(read(deep).plainText(), QStringLiteral("deep after"));
}

TEST(ReadMalformed, HugeIndentsAndSizesAreClamped)
{
    // Values above the limits are set to MaxIndent and MaxHalfPoints rather than being dropped.
    const Document document = read("{\\rtf1 \\li99999999\\fs99999999 x\\par}");
    ASSERT_EQ(document.paragraphs.size(), 1);
    EXPECT_EQ(document.paragraphs[0].format.leftIndent, MaxIndent);
    EXPECT_EQ(document.paragraphs[0].runs[0].format.halfPoints, MaxHalfPoints);
}

} // namespace
