#pragma once

#include "core/result.h"

#include <QString>

// Text files, the program's own and the user's: GBK on disk, UTF-8 inside.
namespace orvo {

// The bound of a text file read when the caller names none: lists and notes
// are far smaller.
inline constexpr qint64 TextFileLimit = qint64(16) << 20;

// The text of a GBK file; a missing or unreadable file, or one of more than
// maxBytes, is an error.
Result<QString> readGbkTextFile(const QString &path, qint64 maxBytes = TextFileLimit);

// Replaces the file with the text in GBK, atomically.
Status writeGbkTextFile(const QString &path, const QString &text);

} // namespace orvo
