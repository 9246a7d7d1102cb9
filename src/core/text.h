#pragma once

#include <QString>

namespace orvo {

// Replaces every occurrence of find, continuing after each inserted text, so a
// replacement that contains find is never replaced again. ASCII letters match
// without regard to case; matches start only at whole characters. An empty
// find returns the text unchanged.
QString ReplaceAll(const QString &text, const QString &find, const QString &replacement);

// The number an edit box's text begins with (optional sign, then digits), 0
// when it does not begin with one. Leading blanks are skipped.
qint64 leadingNumber(const QString &text);

} // namespace orvo
