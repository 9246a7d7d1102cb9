#pragma once

#include "diary/rtf/document.h"

#include <QByteArray>

class QTextDocument;

// The bridge between the RTF model and Qt's rich-text document, the content of
// a QTextEdit. Indents convert at 15 twips to the pixel (96 dots per inch).
// Lists become QTextLists (level n at indent n + 1), raised text a baseline
// offset, pictures QTextImageFormats over image resources of the document that
// also carry the picture's file bytes, so a save writes them back unchanged.
namespace orvo::rtf {

// Replaces the content of target with the document (one block per paragraph).
void toTextDocument(const Document &document, QTextDocument &target);

// The model of a QTextDocument. Text without an explicit font keeps an empty
// font name (the writer's default font); text without an explicit size takes
// the size of the document's default font.
Document fromTextDocument(const QTextDocument &source);

inline constexpr double TwipsPerPixel = 15.0;

} // namespace orvo::rtf
