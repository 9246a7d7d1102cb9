/*
 * Checks the bridge between the rtf model and QTextDocument, the TextDocumentEditor built on it,
 * and the format commands. An entry goes through rtf::read into an rtf::Document, is shown with
 * rtf::toTextDocument, is taken back with rtf::fromTextDocument and is written with rtf::write.
 * The cases require that this round trip loses no kept format, both for the rich edit dialect and
 * for a file from another program. Format commands act on a QTextCursor. With a selection they
 * change the selected characters or the paragraphs it touches, and without one they change the
 * format used for the next typing.
 */
#include "diary/diarystore.h"
#include "diary/documenteditor.h"
#include "diary/rtf/reader.h"
#include "diary/rtf/textdocument.h"
#include "diary/rtf/writer.h"
#include "support/testenv.h"
#include "test_printers.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::diary;

namespace {

// An entry with every format the editor keeps, in the rich edit dialect.
const QByteArray RichEntry =
    R"({\rtf1\ansi\ansicpg936\deff0\deflang1033\deflangfe2052{\fonttbl{\f0\fnil\fcharset134 \'cb\'ce\'cc\'e5;}{\f1\fswiss\fcharset0 Arial;}}
{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;}
\viewkind4\uc1\pard\qc\lang2052\b\f0\fs36\'c8\'d5\'bc\'c7\par
\pard\li720\ri360\fi-360\b0\fs18\'bd\'f1\'cc\'ec\tab\i\'d0\'b1\i0  \ul\cf1 red\ulnone\cf2\strike  blue\strike0\cf0\line\f1\fs21 Arial \u3585?\par
\par
\pard\qr\f0 end\par
}
2)";

TEST(TextDocumentBridge, EntryThroughQTextDocumentWritesTheSameRtf)
{
    const rtf::Document model = rtf::read(RichEntry);
    QTextDocument document;
    rtf::toTextDocument(model, document);
    EXPECT_EQ(document.blockCount(), 4);
    EXPECT_EQ(document.toPlainText(),
              QStringLiteral(
                  "日记\n今天\t斜 red blue\nArial ก\n\nend")); // toPlainText shows line breaks as newlines
    EXPECT_TRUE(document.toRawText().contains(QChar::LineSeparator));
    EXPECT_EQ(document.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The model is compared first, with the differing document printed on failure, and then the
    // written bytes must match too.
    EXPECT_EQ(rtf::fromTextDocument(document), model) << rtf::fromTextDocument(document);
    EXPECT_EQ(rtf::write(rtf::fromTextDocument(document)), rtf::write(model));
}

// Random pieces of the dialect: once written by us, an entry passes through
// QTextDocument unchanged (a document is never empty there: one block at least).
TEST(TextDocumentBridge, WrittenEntriesPassThroughUnchanged)
{
    // The pieces include lone braces and fragments that make no sense on their own, so random
    // joins are often not valid RTF. That is why the reference is the first write and not the
    // input.
    const QList<QByteArray> pieces{
        "{",
        "}",
        "\\'c4\\'e3",
        "\\u20320?",
        "\\u-10179?\\u-8704?",
        "\\f1",
        "\\f2",
        "\\f0",
        "\\cf1",
        "\\cf2",
        "\\cf0",
        "\\fs21",
        "\\fs40",
        "\\par",
        "\\line",
        "\\tab",
        "\\pard",
        "\\qc",
        "\\qr",
        "\\qj",
        "\\li720",
        "\\fi-360",
        "\\plain",
        "\\b",
        "\\b0",
        "\\i0",
        "\\ul",
        "\\ulnone",
        "\\strike",
        " ",
        "a",
        "\\~",
        "{\\fonttbl{\\f1\\fcharset0 Arial;}{\\f2\\fcharset134 \\'ba\\'da\\'cc\\'e5;}}",
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}",
        "\\super",
        "\\sub",
        "\\nosupersub",
        "\\up6",
        "\\dn3",
        "\\up0",
        "\\protect",
        "\\protect0",
        "{\\*\\pn\\pnlvlblt{\\pntxtb\\bullet}}",
        "{\\*\\pn\\pnlvl2\\pnstart4\\pnucrm}",
        "{\\*\\pn\\pnlvlbody\\pndec}",
        "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/\"}}{\\fldrslt{link}}}",
        "{\\pict\\pngblip\\picwgoal300 89504e470d0a1a0a0000000d49484452000000040000000308020000003b96399100"
        "00001049444154789c63f8cfc000470c383900f5310bf5357bfb820000000049454e44ae426082}"};
    // A fixed seed makes every run produce the same 1000 inputs, so a failure repeats with the
    // printed input.
    QRandomGenerator random(20080214);
    for (int round = 0; round < 1000; ++round) {
        QByteArray rtf = "{\\rtf1 ";
        // Each input joins between 1 and 39 pieces.
        for (int i = random.bounded(1, 40); i > 0; --i)
            rtf += pieces[random.bounded(int(pieces.size()))];
        // The first write normalises any input into the writer's own form, and only that form must
        // come back unchanged from the bridge.
        const QByteArray once = rtf::write(rtf::read(rtf));
        // These are skipped because QTextDocument always holds at least one block, so an empty
        // model could not come back empty.
        if (rtf::read(once).paragraphs.isEmpty())
            continue;
        QTextDocument document;
        rtf::toTextDocument(rtf::read(once), document);
        ASSERT_EQ(rtf::write(rtf::fromTextDocument(document)), once) << "input: " << rtf.toStdString();
    }
}

// RTF written by another program (see data/README.md): what the diary keeps
// of it, in the editor and after a save.
class OtherProgramsEntry : public testing::Test {
protected:
    // The sample is read from the source tree, once for each test.
    const rtf::Document loaded = rtf::read(orvo::test::readBytes(
        orvo::test::sourceDir() + QStringLiteral("/tests/diary/data/formats-libreoffice.rtf")));
    const QList<rtf::Paragraph> &paragraphs() const { return loaded.paragraphs; }
};

TEST_F(OtherProgramsEntry, ReaderFindsEveryFormat)
{
    // The eight paragraphs are: effects, an indented paragraph, five list items, and the pictures.
    ASSERT_EQ(paragraphs().size(), 8) << loaded;
    const QList<rtf::Run> &effects = paragraphs()[0].runs;
    // Returns the format of the first run whose text contains the given text. When no run does, it
    // records a failure and returns a default format so the checks can go on.
    auto runOf = [&](const QString &text) {
        for (const rtf::Run &run : effects)
            if (run.text.contains(text))
                return run.format;
        ADD_FAILURE() << "no run " << text.toStdString();
        return rtf::CharFormat{};
    };
    EXPECT_TRUE(runOf(QStringLiteral("粗体")).bold);
    EXPECT_TRUE(runOf(QStringLiteral("斜体")).italic);
    EXPECT_TRUE(runOf(QStringLiteral("下划线")).underline);
    EXPECT_TRUE(runOf(QStringLiteral("删除")).strike);
    // The runs that hold only "2" are the superscript and the subscript digits, in that order.
    QList<int> raises;
    for (const rtf::Run &run : effects)
        if (run.text == u"2")
            raises.append(run.format.raise);
    EXPECT_EQ(raises, (QList<int>{8, -2})) << "x² and H₂O";
    EXPECT_EQ(paragraphs()[1].format, (rtf::ParagraphFormat{rtf::Alignment::Left, 1440, 720, -360, {}}));
    using rtf::ListStyle;
    // The second item sits one level deeper than the items around it, and the last two items form
    // a separate roman-numbered list.
    const QList<rtf::ListFormat> lists{{ListStyle::Bullet, 0, 1},
                                       {ListStyle::Bullet, 1, 1},
                                       {ListStyle::Bullet, 0, 1},
                                       {ListStyle::LowerRoman, 0, 3},
                                       {ListStyle::LowerRoman, 0, 3}};
    for (int i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(paragraphs()[2 + i].format.list, lists[i]) << "paragraph " << 2 + i;
        // Every list paragraph has the same negative first-line indent.
        EXPECT_EQ(paragraphs()[2 + i].format.firstLineIndent, -283);
    }
    const QList<rtf::Run> &pictures = paragraphs()[7].runs;
    // Only runs 1 and 3 of the five are pictures.
    ASSERT_EQ(pictures.size(), 5) << loaded;
    ASSERT_TRUE(pictures[1].picture && pictures[3].picture);
    EXPECT_EQ(pictures[1].picture->type, rtf::PictureType::Png);
    EXPECT_EQ(QImage::fromData(pictures[1].picture->data).size(), QSize(4, 3));
    // The model keeps sizes 15 times those the editor shows. So 480 by 360 appears as 32 by 24,
    // and 240 by 180 as 16 by 12; each is independent of the 4 by 3 pixel image.
    EXPECT_EQ(std::pair(pictures[1].picture->width, pictures[1].picture->height), std::pair(480, 360));
    EXPECT_EQ(pictures[3].picture->type, rtf::PictureType::Jpeg);
    EXPECT_EQ(QImage::fromData(pictures[3].picture->data).size(), QSize(4, 3));
    EXPECT_EQ(std::pair(pictures[3].picture->width, pictures[3].picture->height), std::pair(240, 180));
}

TEST_F(OtherProgramsEntry, EditorShowsListsPicturesAndRaisedText)
{
    QTextDocument document;
    rtf::toTextDocument(loaded, document);
    const QTextBlock first = document.firstBlock();
    bool raised = false;
    // The flag becomes true once any fragment of the first block has a positive baseline offset.
    for (auto it = first.begin(); !it.atEnd(); ++it)
        raised = raised || it.fragment().charFormat().baselineOffset() > 0;
    EXPECT_TRUE(raised);
    QList<QTextList *> lists;
    // Blocks 2 to 6 are the five list items, and each must belong to some QTextList.
    for (QTextBlock b = first.next().next(); b.blockNumber() < 7; b = b.next())
        lists.append(b.textList());
    ASSERT_FALSE(lists.contains(nullptr));
    EXPECT_EQ(lists[0], lists[2]) << "the list goes on after its nested item";
    // The nested item is placed in its own QTextList.
    EXPECT_NE(lists[0], lists[1]);
    EXPECT_EQ(lists[3], lists[4]);
    EXPECT_EQ(lists[3]->format().style(), QTextListFormat::ListLowerRoman);
    QStringList shown;
    // For each image fragment of the last block, this records the shown width and height and the
    // pixel width of the resource the fragment names.
    for (auto it = document.lastBlock().begin(); !it.atEnd(); ++it) {
        const QTextImageFormat picture = it.fragment().charFormat().toImageFormat();
        if (picture.isValid())
            shown.append(QStringLiteral("%1x%2 %3")
                             .arg(picture.width())
                             .arg(picture.height())
                             .arg(qvariant_cast<QImage>(
                                      document.resource(QTextDocument::ImageResource, QUrl(picture.name())))
                                      .width()));
    }
    EXPECT_EQ(shown, (QStringList{"32x24 4", "16x12 4"}));
}

TEST_F(OtherProgramsEntry, SavedFromTheEditorAndReadAgainLosesNothing)
{
    QTextDocument document;
    TextDocumentEditor editor(document);
    editor.setContent(orvo::test::readBytes(orvo::test::sourceDir() +
                                            QStringLiteral("/tests/diary/data/formats-libreoffice.rtf")));
    // The cursor starts at position 0, so the character joins the first run and takes its format,
    // which the expected model mirrors.
    QTextCursor(&document).insertText(QStringLiteral("新")); // an edit, as before any save
    rtf::Document expected = loaded;
    expected.paragraphs[0].runs[0].text.prepend(QStringLiteral("新")); // typed in the format there
    const rtf::Document saved = rtf::read(editor.content());
    // The paragraph count is compared on its own, and then each paragraph up to the shorter count,
    // so both a missing paragraph and a changed one are reported.
    EXPECT_EQ(saved.paragraphs.size(), expected.paragraphs.size());
    for (qsizetype i = 0; i < std::min(saved.paragraphs.size(), expected.paragraphs.size()); ++i)
        EXPECT_EQ(saved.paragraphs[i], expected.paragraphs[i]) << "paragraph " << i;
}

// A picture the editor got from elsewhere (pasted, dropped) has only its image
// resource: it is kept as PNG.
TEST(TextDocumentBridge, PictureWithoutFileBytesIsKeptAsPng)
{
    QTextDocument document;
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The image exists only as a named resource with no file bytes, and insertImage refers to it
    // by that name.
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pasted:1")), image);
    QTextImageFormat format;
    format.setName(QStringLiteral("pasted:1"));
    format.setWidth(8);
    QTextCursor(&document).insertImage(format);
    const rtf::Document model = rtf::read(rtf::write(rtf::fromTextDocument(document)));
    ASSERT_EQ(model.paragraphs.size(), 1);
    ASSERT_EQ(model.paragraphs[0].runs.size(), 1);
    const std::optional<rtf::Picture> picture = model.paragraphs[0].runs[0].picture;
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->type, rtf::PictureType::Png);
    EXPECT_EQ(QImage::fromData(picture->data).pixelColor(3, 2), QColor(Qt::blue));
    // A width of 8 is written as 120, the same factor of 15 as for loaded pictures.
    EXPECT_EQ(picture->width, 120);
    EXPECT_EQ(picture->height, 0) << "no height given: the picture's own";
}

TEST(TextDocumentEditor, TemplateComesBackAsWritten)
{
    QTextDocument document;
    TextDocumentEditor editor(document);
    // The appended weather byte does not come back in content(), and loading leaves no undo step
    // that could undo the entry away.
    editor.setContent(newEntryTemplate() + "1");
    EXPECT_EQ(editor.content(), newEntryTemplate());
    EXPECT_FALSE(document.isUndoAvailable());
}

TEST(TextDocumentEditor, UndoingAnEditRestoresTheContent)
{
    QTextDocument document;
    TextDocumentEditor editor(document);
    editor.setContent(RichEntry);
    // The reference is the content after loading, not RichEntry itself, because the writer need
    // not reproduce the input byte for byte.
    const QByteArray loaded = editor.content();
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("新"));
    EXPECT_NE(editor.content(), loaded);
    document.undo();
    EXPECT_EQ(editor.content(), loaded);
}

// The first block's text "粗体 斜体" with its first two characters bold.
struct FormatFixture {
    // The first block holds the bold 粗体 at positions 0 and 1, a space at 2 and 斜体 at 3 and 4. The
    // block break is at 5, and second starts at 6.
    FormatFixture()
    {
        QTextCursor c(&document);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral("粗体"), bold);
        c.insertText(QStringLiteral(" 斜体"), QTextCharFormat());
        c.insertBlock();
        c.insertText(QStringLiteral("second"));
    }
    QTextCursor select(int from, int to)
    {
        QTextCursor c(&document);
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        return c;
    }
    // A cursor reports the format of the character before it, so the position is moved one past
    // the character whose format is wanted.
    QTextCharFormat formatAt(int position)
    {
        QTextCursor c(&document);
        c.setPosition(position + 1);
        return c.charFormat();
    }
    QTextDocument document;
};

TEST(FormatCommands, UnderlineFlipsOnBoldTextAndKeepsBold)
{
    FormatFixture f;
    // Positions 0 to 2 select just the two bold characters.
    QTextCursor c = f.select(0, 2);
    applyFormatCommand(c, FormatCommand::Underline);
    EXPECT_TRUE(f.formatAt(0).fontUnderline());
    EXPECT_EQ(f.formatAt(1).fontWeight(), QFont::Bold);
    applyFormatCommand(c, FormatCommand::Underline);
    EXPECT_FALSE(f.formatAt(0).fontUnderline());
    EXPECT_EQ(f.formatAt(1).fontWeight(), QFont::Bold);
}

TEST(FormatCommands, BoldFlipsByTheWholeSelection)
{
    FormatFixture f;
    // Positions 0 to 5 cover the whole first block, of which only the first two characters are
    // bold.
    QTextCursor mixed = f.select(0, 5);
    applyFormatCommand(mixed, FormatCommand::Bold); // partly bold: all becomes bold
    EXPECT_EQ(f.formatAt(4).fontWeight(), QFont::Bold);
    applyFormatCommand(mixed, FormatCommand::Bold); // wholly bold: cleared
    EXPECT_EQ(f.formatAt(0).fontWeight(), QFont::Normal);
    EXPECT_EQ(f.formatAt(4).fontWeight(), QFont::Normal);
}

TEST(FormatCommands, PlainClearsEffectsButKeepsSizeAndColour)
{
    FormatFixture f;
    QTextCursor c = f.select(0, 5);
    // 28 points become \fs56, because RTF gives font sizes in half points.
    applyFontSize(c, 28);
    applyTextColour(c, QColor(255, 128, 0));
    applyFormatCommand(c, FormatCommand::Italic);
    applyFormatCommand(c, FormatCommand::Plain);
    const QTextCharFormat after = f.formatAt(0);
    EXPECT_EQ(after.fontWeight(), QFont::Normal);
    EXPECT_FALSE(after.fontItalic());
    EXPECT_EQ(after.fontPointSize(), 28);
    EXPECT_EQ(after.foreground().color(), QColor(255, 128, 0));
    const QByteArray rtf = rtf::write(rtf::fromTextDocument(f.document));
    EXPECT_TRUE(rtf.contains("\\red255\\green128\\blue0;")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\fs56")) << rtf.toStdString();
}

TEST(FormatCommands, AlignmentReachesEveryTouchedParagraph)
{
    FormatFixture f;
    // Positions 3 to 8 run from the first block into the second, so both paragraphs must change
    // alignment.
    QTextCursor c = f.select(3, 8);
    applyFormatCommand(c, FormatCommand::AlignRight);
    for (QTextBlock b = f.document.begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    const rtf::Document model = rtf::fromTextDocument(f.document);
    EXPECT_EQ(model.paragraphs.at(1).format.alignment, rtf::Alignment::Right);
}

TEST(FormatCommands, WithoutSelectionTheTypingFormatChanges)
{
    FormatFixture f;
    QTextCursor c(&f.document);
    // With the cursor at the end of the second block and nothing selected, the command changes
    // only the format of the next typed text.
    c.movePosition(QTextCursor::End);
    applyFormatCommand(c, FormatCommand::Italic);
    c.insertText(QStringLiteral("x"));
    EXPECT_TRUE(c.charFormat().fontItalic());
    EXPECT_EQ(formatButtons().size(), 7);
}

} // namespace
