/*
 * Ties the diary's entry editor to a QTextDocument and carries out the formatting commands on it.
 * Content travels as RTF: content() turns the document into the RTF model and writes bytes, and
 * setContent parses bytes and rebuilds the document. Every format command merges a partial
 * character or block format into the cursor, so only the properties it sets change. Bold, italic
 * and underline first ask wholeSelection whether the whole selection already has the effect, and
 * that answer decides whether the effect is set or cleared.
 */
#include "diary/documenteditor.h"

#include "diary/rtf/reader.h"
#include "diary/rtf/textdocument.h"
#include "diary/rtf/writer.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

namespace orvo::diary {
namespace {

// True when every character of the selection (or the typing format, without
// a selection) satisfies the test.
bool wholeSelection(const QTextCursor &cursor, const std::function<bool(const QTextCharFormat &)> &test)
{
    // Without a selection, the cursor's character format is the one that newly typed text will
    // take.
    if (!cursor.hasSelection())
        return test(cursor.charFormat());
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QTextDocument *document = cursor.document();
    // Starts at the block that holds start and stops once a block begins at or past end.
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = fragment.position();
            const int to = from + fragment.length();
            // Fragments wholly outside [start, end) are skipped, and a fragment that lies only
            // partly inside still counts. With a selection from 5 to 10, a fragment from 8 to 12
            // is tested, while one from 10 to 14 is skipped because from >= end.
            if (to <= start || from >= end)
                continue;
            if (!test(fragment.charFormat()))
                return false;
        }
    }
    return true;
}

void mergeChar(QTextCursor &cursor, const std::function<void(QTextCharFormat &)> &change)
{
    // A fresh format holds only what change sets, so merging it leaves size, colour and the other
    // properties as they were.
    QTextCharFormat format;
    change(format);
    cursor.mergeCharFormat(format);
}

void align(QTextCursor &cursor, Qt::Alignment alignment)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    cursor.mergeBlockFormat(format);
}

} // namespace

QByteArray TextDocumentEditor::content() const
{
    return rtf::write(rtf::fromTextDocument(m_document));
}

void TextDocumentEditor::setContent(const QByteArray &rtf)
{
    rtf::toTextDocument(rtf::read(rtf), m_document);
    // The undo history is cleared so that undo cannot bring back the previous entry's text, and
    // the loaded text counts as unchanged.
    m_document.clearUndoRedoStacks();
    m_document.setModified(false);
}

const QList<FormatButton> &formatButtons()
{
    // Built on the first call; the button names are the object names the window looks up to
    // connect each button.
    static const QList<FormatButton> buttons{
        {QStringLiteral("按钮_正常"), QStringLiteral("正常"), FormatCommand::Plain},
        {QStringLiteral("按钮_粗体"), QStringLiteral("粗体"), FormatCommand::Bold},
        {QStringLiteral("按钮_斜体"), QStringLiteral("斜体"), FormatCommand::Italic},
        {QStringLiteral("按钮_下划线"), QStringLiteral("下划线"), FormatCommand::Underline},
        {QStringLiteral("按钮_居左"), QStringLiteral("居左"), FormatCommand::AlignLeft},
        {QStringLiteral("按钮_居中"), QStringLiteral("居中"), FormatCommand::AlignCentre},
        {QStringLiteral("按钮_居右"), QStringLiteral("居右"), FormatCommand::AlignRight},
    };
    return buttons;
}

void applyFormatCommand(QTextCursor &cursor, FormatCommand command)
{
    switch (command) {
    case FormatCommand::Plain:
        mergeChar(cursor, [](QTextCharFormat &f) {
            f.setFontWeight(QFont::Normal);
            f.setFontItalic(false);
            f.setFontUnderline(false);
            f.setFontStrikeOut(false);
        });
        break;
    case FormatCommand::Bold: {
        const bool bold =
            wholeSelection(cursor, [](const QTextCharFormat &f) { return f.fontWeight() > QFont::Medium; });
        mergeChar(cursor,
                  [bold](QTextCharFormat &f) { f.setFontWeight(bold ? QFont::Normal : QFont::Bold); });
        break;
    }
    case FormatCommand::Italic: {
        const bool italic = wholeSelection(cursor, [](const QTextCharFormat &f) { return f.fontItalic(); });
        mergeChar(cursor, [italic](QTextCharFormat &f) { f.setFontItalic(!italic); });
        break;
    }
    case FormatCommand::Underline: {
        const bool underline =
            wholeSelection(cursor, [](const QTextCharFormat &f) { return f.fontUnderline(); });
        mergeChar(cursor, [underline](QTextCharFormat &f) { f.setFontUnderline(!underline); });
        break;
    }
    case FormatCommand::AlignLeft:
        // mergeBlockFormat changes the alignment of every paragraph the selection touches and
        // keeps their other block properties.
        align(cursor, Qt::AlignLeft);
        break;
    case FormatCommand::AlignCentre:
        align(cursor, Qt::AlignHCenter);
        break;
    case FormatCommand::AlignRight:
        align(cursor, Qt::AlignRight);
        break;
    }
}

void applyFontSize(QTextCursor &cursor, int points)
{
    // A size of zero or less is ignored and leaves the format unchanged.
    if (points > 0)
        mergeChar(cursor, [points](QTextCharFormat &f) { f.setFontPointSize(points); });
}

void applyTextColour(QTextCursor &cursor, const QColor &colour)
{
    // Only the foreground brush is set; weight, size and the other properties stay.
    mergeChar(cursor, [&colour](QTextCharFormat &f) { f.setForeground(colour); });
}

} // namespace orvo::diary
