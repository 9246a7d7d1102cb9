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

const QByteArray EntryTemplate =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil"
    "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n\\viewkind4\\uc1\\pard\\lang2052\\f0"
    "\\fs18\\tab\\par\r\n}\r\n";

CharFormat format(int halfPoints, bool bold = false, std::optional<Rgb> colour = {}, QString font = {})
{
    CharFormat f;
    f.font = font.isEmpty() ? defaultFontName() : font;
    f.halfPoints = halfPoints;
    f.bold = bold;
    f.colour = colour;
    return f;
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
    };
    return d;
}

TEST(WriteRichEdit, TemplateComesBackByteForByte)
{
    EXPECT_EQ(write(read(EntryTemplate + "1")), EntryTemplate);
}

TEST(WriteRichEdit, RoundTripKeepsEveryFormat)
{
    const Document original = richDocument();
    const QByteArray written = write(original);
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

TEST(WriteRichEdit, TablesListEachFontAndColourOnce)
{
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
    CharFormat f = format(18, false, {}, QStringLiteral("😀;"));
    d.paragraphs = {{{}, {{QStringLiteral("x"), f}}}};
    const QByteArray once = write(d);
    EXPECT_FALSE(once.contains("\\f1")) << once.toStdString();
    EXPECT_EQ(write(read(once)), once);
}

// Pieces of the dialect thrown together at random: reading never fails and
// what we write from it is stable.
TEST(WriteRichEdit, RandomInputIsStableAfterOneRoundTrip)
{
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
                                   ";"};
    QRandomGenerator random(20080214);
    for (int round = 0; round < 3000; ++round) {
        QByteArray rtf = "{\\rtf1 ";
        const int count = random.bounded(1, 40);
        for (int i = 0; i < count; ++i)
            rtf += pieces[random.bounded(int(pieces.size()))];
        const QByteArray once = write(read(rtf));
        ASSERT_EQ(write(read(once)), once) << "input: " << rtf.toStdString();
    }
}

// Another RTF reader finds the same text in an entry file we wrote.
TEST(WriteRichEdit, LibreOfficeReadsTheChineseText)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "libreoffice is not installed";
    QTemporaryDir dir;
    const QString entry = dir.filePath(QStringLiteral("14.rtf"));
    orvo::test::writeBytes(entry, write(richDocument()) + "3");
    QProcess convert;
    convert.start(office,
                  {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                   QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), dir.path(), entry});
    ASSERT_TRUE(convert.waitForFinished(120000)) << "libreoffice did not finish";
    const QString text = QString::fromUtf8(orvo::test::readBytes(dir.filePath(QStringLiteral("14.txt"))));
    for (const QString &expected :
         {QStringLiteral("二〇〇八年的日记"), QStringLiteral("今天\t很好,下划线"), QStringLiteral("😀 ก €"),
          QStringLiteral("第一行"), QStringLiteral("丂乗 end")})
        EXPECT_TRUE(text.contains(expected))
            << "missing " << expected.toStdString() << " in:\n"
            << text.toStdString() << convert.readAllStandardError().toStdString();
}

} // namespace
