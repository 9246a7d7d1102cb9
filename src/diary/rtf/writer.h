#pragma once

#include "diary/rtf/document.h"

#include <QByteArray>
#include <QString>

namespace orvo::rtf {

// The font \f0 of every document we write, the default font of a diary entry.
QString defaultFontName();

// Writes the document in the dialect of the Windows rich edit control on a
// code page 936 system: \ansicpg936, a font table whose fonts all declare
// \fcharset134, a colour table when colours are used, GBK characters as \'xx
// bytes and other characters as \uN with a "?" fallback (\uc1), lists as
// {\*\pn} with each item's {\pntext} for readers without lists, and pictures as
// {\pict} with hex data. The result ends with "}" and CR LF. Runs without a
// font name use \f0.
QByteArray write(const Document &document);

} // namespace orvo::rtf
