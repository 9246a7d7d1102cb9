#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

namespace orvo {

// Replaces the file's contents all at once: a crash leaves the old file or the
// new one, never a torn one. Missing parent directories are not created.
Status writeFileAtomically(const QString &path, const QByteArray &contents);

// Reads the whole file; a missing or unreadable file is an error.
Result<QByteArray> readWholeFile(const QString &path);

} // namespace orvo
