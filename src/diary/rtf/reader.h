#pragma once

#include "diary/rtf/document.h"

#include <QByteArray>

namespace orvo::rtf {

// True when the bytes begin (after blanks) with an RTF document's "{\rtf".
bool looksLikeRtf(const QByteArray &bytes);

// Reads RTF as the Windows rich edit control writes it: \ansicpg, a font table
// with \fcharset, a colour table, \'xx bytes in the code page of the current
// font, \uN with \ucN, character formats (\b \i \ul \strike \fs \cf \f \plain
// \super \sub \up \dn \protect), paragraph formats (\pard \ql \qc \qr \qj \li
// \ri \fi), bullets and numbering ({\*\pn}, and the list table's \ls \ilvl as
// other word processors write them), PNG and JPEG pictures ({\pict}, also
// inside {\*\shppict}), hyperlink fields and \par \line \tab. Other groups
// and "\*" destinations are skipped, among them the text a list item shows
// ({\pntext}, {\listtext}) and pictures the editor cannot show; anything after
// the closing brace is ignored. Bytes that are not RTF are read as GBK plain
// text.
//
// Reading never fails: damaged input (unbalanced braces, truncated escapes,
// huge numbers) gives whatever text could be recovered.
Document read(const QByteArray &rtf);

} // namespace orvo::rtf
