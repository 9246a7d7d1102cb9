#pragma once

#include <QString>
#include <QStringList>

namespace orvo {

// The directory where the data lives, without a trailing separator; the
// process's current directory too. Every data file lives below it.
QString RunDirectory();

// Sets the run directory and makes it the current directory. Start-up calls it
// with homeOfData(); tests point it at a scratch directory.
bool setRunDirectory(const QString &dir);

// RunDirectory() followed by a relative path that may start with "/" or "\"
// and use either as separator, e.g. "\MainUsedFiles.xml" or "/DATA/x.XML".
QString dataPath(const QString &relative);

// What decides where a program keeps its data.
struct DataHomeFacts {
    QString executableDir; // absolute, symbolic links resolved
    bool executableDirWritable = false;
    QStringList installedBinDirs; // where a package puts the program
    QString xdgDataHome;          // $XDG_DATA_HOME as found, possibly empty
    QString homeDir;
};

// A copy run from a folder it may write to keeps its data beside itself, so it
// can be carried around with its data. An installed copy (in a bin directory
// of an installation or ~/.local/bin, or anywhere it may not write) keeps it
// in the user's data directory, $XDG_DATA_HOME/Orvo or ~/.local/share/Orvo.
QString dataHomeFor(const DataHomeFacts &facts);

// Windows: the folder of orvo.exe when the program may write there, else
// "Orvo" in the user's roaming application data (%APPDATA%), given with
// either separator. Qt's "/" in the result.
QString windowsDataHomeFor(const QString &executableDir, bool executableDirWritable, const QString &appData);

// Whether a file can be created in dir: permission bits alone do not tell
// about read-only mounts or the superuser.
bool isWritableDirectory(const QString &dir);

// The facts for the executable in executableDir and the present environment.
DataHomeFacts currentDataHomeFacts(const QString &executableDir);

// Creates the user's data directory, readable by the user alone; true when it
// exists afterwards.
bool makeDataHome(const QString &dir);

// The run directory for this process, by the rule of the system it runs on,
// created when missing.
QString homeOfData();

} // namespace orvo
