#include "core/rundir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#ifndef ORVO_INSTALL_BINDIR
#define ORVO_INSTALL_BINDIR "/usr/bin"
#endif

namespace orvo {
namespace {
QString &storedRunDirectory()
{
    static QString dir;
    return dir;
}

// A drive's root keeps its slash: "D:" alone names the current folder of D.
bool isDriveRoot(const QString &path)
{
    return path.size() == 3 && path[0].isLetter() && path[1] == u':' && path[2] == u'/';
}

QString withoutTrailingSlash(QString path)
{
    path = QDir::cleanPath(path);
    if (path.size() > 1 && path.endsWith(u'/') && !isDriveRoot(path))
        path.chop(1);
    return path;
}

// Links resolved where the directory exists, so /bin and /usr/bin compare equal
// on a merged-/usr system.
QString canonicalOrClean(const QString &dir)
{
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return withoutTrailingSlash(canonical.isEmpty() ? dir : canonical);
}

bool isInstalled(const DataHomeFacts &facts)
{
    if (!facts.executableDirWritable)
        return true;
    const QString exe = withoutTrailingSlash(facts.executableDir);
    for (const QString &bin : facts.installedBinDirs)
        if (withoutTrailingSlash(bin) == exe)
            return true;
    return false;
}

QString userDataDirectory(const DataHomeFacts &facts)
{
    // A relative $XDG_DATA_HOME is invalid and must be ignored.
    const bool usable = !facts.xdgDataHome.isEmpty() && QDir::isAbsolutePath(facts.xdgDataHome);
    const QString base = usable ? facts.xdgDataHome : facts.homeDir + QStringLiteral("/.local/share");
    return withoutTrailingSlash(base + QStringLiteral("/Orvo"));
}
} // namespace

QString RunDirectory()
{
    QString &dir = storedRunDirectory();
    if (dir.isEmpty() && QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    return dir;
}

bool setRunDirectory(const QString &dir)
{
    const QString clean = withoutTrailingSlash(QDir(dir).absolutePath());
    storedRunDirectory() = clean;
    return QDir::setCurrent(clean);
}

QString dataPath(const QString &relative)
{
    QString rel = relative;
    rel.replace(u'\\', u'/');
    if (!rel.startsWith(u'/'))
        rel.prepend(u'/');
    return RunDirectory() + rel;
}

QString dataHomeFor(const DataHomeFacts &facts)
{
    return isInstalled(facts) ? userDataDirectory(facts) : withoutTrailingSlash(facts.executableDir);
}

QString windowsDataHomeFor(const QString &executableDir, bool executableDirWritable, const QString &appData)
{
    const auto qtPath = [](QString path) {
        // Replaced by hand: Qt changes "\\" only where it is the native separator.
        path = withoutTrailingSlash(path.replace(u'\\', u'/'));
        return path.size() == 2 && path[1] == u':' ? path + u'/' : path;
    };
    return executableDirWritable ? qtPath(executableDir) : qtPath(appData + QStringLiteral("/Orvo"));
}

bool isWritableDirectory(const QString &dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(dir + QStringLiteral("/.orvo-write-probe-XXXXXX"));
    return probe.open();
}

DataHomeFacts currentDataHomeFacts(const QString &executableDir)
{
    DataHomeFacts facts;
    facts.executableDir = canonicalOrClean(executableDir);
    facts.executableDirWritable = isWritableDirectory(executableDir);
    facts.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    facts.homeDir = QDir::homePath();
    // The compiled-in one, the system's own and the user's own on the PATH:
    // none of them is a folder that a copy of the program has to itself.
    for (const char *bin : {ORVO_INSTALL_BINDIR, "/usr/bin", "/usr/local/bin"})
        facts.installedBinDirs.append(canonicalOrClean(QString::fromUtf8(bin)));
    facts.installedBinDirs.append(canonicalOrClean(facts.homeDir + QStringLiteral("/.local/bin")));
    return facts;
}

bool makeDataHome(const QString &dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    // Diaries and the remembered mail password live here: only the user may
    // look inside, as the XDG rules ask for the directories they create.
    const QFileInfo info(dir);
    return QDir().mkpath(info.absolutePath()) &&
           QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString homeOfData()
{
    const QString executableDir = QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
    QString appData = qEnvironmentVariable("APPDATA");
    if (appData.isEmpty())
        appData = QDir::homePath() + QStringLiteral("/AppData/Roaming");
    const QString dir = windowsDataHomeFor(executableDir, isWritableDirectory(executableDir), appData);
#else
    const QString dir = dataHomeFor(currentDataHomeFacts(executableDir));
#endif
    // A failure leaves the data unwritable, which every data file already
    // treats as a silent failure.
    makeDataHome(dir);
    return dir;
}

} // namespace orvo
