#pragma once

#include <QString>

namespace orvo {

// The directory of the executable, without a trailing separator; the process's
// current directory too. Every data file lives below it.
QString RunDirectory();

// Sets the run directory and makes it the current directory. Start-up calls it
// with the executable's directory; tests point it at a scratch directory.
bool setRunDirectory(const QString &dir);

// RunDirectory() followed by a relative path that may start with "/" or "\"
// and use either as separator, e.g. "\MainUsedFiles.xml" or "/DATA/x.XML".
QString dataPath(const QString &relative);

} // namespace orvo
