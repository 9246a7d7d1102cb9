#pragma once

#include "diary/diarysession.h"

#include <QColor>
#include <QList>
#include <QString>

class QTextCursor;
class QTextDocument;

namespace orvo::diary {

// The diary's EntryEditor over the document of a QTextEdit.
class TextDocumentEditor : public EntryEditor {
public:
    explicit TextDocumentEditor(QTextDocument &document) : m_document(document) {}

    QByteArray content() const override;
    // Loads the RTF (a trailing weather byte is ignored) and starts a fresh
    // undo history.
    void setContent(const QByteArray &rtf) override;

private:
    QTextDocument &m_document;
};

// The commands of the formatting strip and the pop-up menu that change a format.
enum class FormatCommand { Plain, Bold, Italic, Underline, AlignLeft, AlignCentre, AlignRight };

struct FormatButton {
    QString buttonName;
    QString caption;
    FormatCommand command;
};
// The strip's format buttons; the pop-up menu items of the same captions do the same.
const QList<FormatButton> &formatButtons();

// Applies the command to the cursor's selection, or to the format of text typed
// next when nothing is selected. Bold, italic and underline flip: cleared when
// the whole selection has the effect, set otherwise; the other effects stay.
// Plain clears all four effects (bold, italic, underline, strike). The
// alignments apply to every paragraph the selection touches.
void applyFormatCommand(QTextCursor &cursor, FormatCommand command);
// Sets the size in points; the rest of the format stays.
void applyFontSize(QTextCursor &cursor, int points);
// Sets the text colour; the rest of the format stays.
void applyTextColour(QTextCursor &cursor, const QColor &colour);

} // namespace orvo::diary
