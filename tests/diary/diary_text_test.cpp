#include "diary/diarystore.h"
#include "diary/documenteditor.h"
#include "diary/rtf/reader.h"
#include "diary/rtf/textdocument.h"
#include "diary/rtf/writer.h"
#include "test_printers.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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
    EXPECT_EQ(rtf::fromTextDocument(document), model) << rtf::fromTextDocument(document);
    EXPECT_EQ(rtf::write(rtf::fromTextDocument(document)), rtf::write(model));
}

// Random pieces of the dialect: once written by us, an entry passes through
// QTextDocument unchanged (a document is never empty there: one block at least).
TEST(TextDocumentBridge, WrittenEntriesPassThroughUnchanged)
{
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
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"};
    QRandomGenerator random(20080214);
    for (int round = 0; round < 1000; ++round) {
        QByteArray rtf = "{\\rtf1 ";
        for (int i = random.bounded(1, 40); i > 0; --i)
            rtf += pieces[random.bounded(int(pieces.size()))];
        const QByteArray once = rtf::write(rtf::read(rtf));
        if (rtf::read(once).paragraphs.isEmpty())
            continue;
        QTextDocument document;
        rtf::toTextDocument(rtf::read(once), document);
        ASSERT_EQ(rtf::write(rtf::fromTextDocument(document)), once) << "input: " << rtf.toStdString();
    }
}

TEST(TextDocumentEditor, TemplateComesBackAsWritten)
{
    QTextDocument document;
    TextDocumentEditor editor(document);
    editor.setContent(newEntryTemplate() + "1");
    EXPECT_EQ(editor.content(), newEntryTemplate());
    EXPECT_FALSE(document.isUndoAvailable());
}

TEST(TextDocumentEditor, UndoingAnEditRestoresTheContent)
{
    QTextDocument document;
    TextDocumentEditor editor(document);
    editor.setContent(RichEntry);
    const QByteArray loaded = editor.content();
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("新"));
    EXPECT_NE(editor.content(), loaded);
    document.undo();
    EXPECT_EQ(editor.content(), loaded);
}

// The first block's text "粗体 斜体" with its first two characters bold.
struct FormatFixture {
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
    c.movePosition(QTextCursor::End);
    applyFormatCommand(c, FormatCommand::Italic);
    c.insertText(QStringLiteral("x"));
    EXPECT_TRUE(c.charFormat().fontItalic());
    EXPECT_EQ(formatButtons().size(), 7);
}

} // namespace
