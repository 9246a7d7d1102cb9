/*
 * Gives version details of a file: Windows version resources when peVersionOfFile finds them,
 * otherwise the details of the Debian package that owns the file, fetched from dpkg-query. The
 * owner lookup tries the path as given, then its /usr or non-/usr twin when both names lead to the
 * same file. The package's name, version, summary and homepage are then mapped onto the version
 * resource's key names.
 */
#include "systools/versioninfo.h"

#include <QFileInfo>
#include <QProcess>

namespace orvo::systools {
namespace {

QString runDpkgQuery(const QStringList &arguments)
{
    QProcess dpkg;
    dpkg.start(QStringLiteral("dpkg-query"), arguments);
    // Waits ten seconds at most. A timeout, crash or nonzero exit, as from -S for a file no
    // package owns, yields empty text.
    if (!dpkg.waitForFinished(10000) || dpkg.exitStatus() != QProcess::NormalExit || dpkg.exitCode() != 0)
        return {};
    return QString::fromUtf8(dpkg.readAllStandardOutput());
}

// "pkg1, pkg2: /path" lines; diversions ("diversion by ...") are skipped.
QString owningPackage(const QString &path)
{
    // "--" keeps a path beginning with "-" from being read as an option.
    const QString output = runDpkgQuery({QStringLiteral("-S"), QStringLiteral("--"), path});
    for (const QString &line : output.split(u'\n')) {
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon <= 0 || line.startsWith(QLatin1String("diversion")))
            continue;
        // For "libfoo, libbar: /usr/lib/x" this returns "libfoo"; only the first usable line
        // counts.
        return line.left(colon).split(QLatin1String(", ")).value(0).trimmed();
    }
    return {};
}

} // namespace

QHash<QString, QString> debianPackageOfFile(const QString &path)
{
    QString package = owningPackage(path);
    // With merged /usr (/bin a link to /usr/bin) the package may list the file
    // under its other name.
    const QString other =
        path.startsWith(QLatin1String("/usr/")) ? path.mid(4) : QStringLiteral("/usr") + path;
    // The twin is asked about only when both names resolve to the same file.
    if (package.isEmpty() && QFileInfo(other).canonicalFilePath() == QFileInfo(path).canonicalFilePath())
        package = owningPackage(other);
    if (package.isEmpty())
        return {};
    const QStringList fields =
        runDpkgQuery({QStringLiteral("-W"),
                      QStringLiteral("-f=${Package}\\n${Version}\\n${binary:Summary}\\n${Homepage}\\n"),
                      QStringLiteral("--"), package})
            .split(u'\n');
    // A full answer ends with a line break and splits into five pieces, while empty output splits
    // into one, so fewer than four means the query failed.
    if (fields.size() < 4)
        return {};
    return {{QStringLiteral("ProductName"), fields[0]},
            {QStringLiteral("ProductVersion"), fields[1]},
            {QStringLiteral("FileVersion"), fields[1]},
            {QStringLiteral("FileDescription"), fields[2]},
            {QStringLiteral("Comments"), fields[3]},
            {QStringLiteral("OriginalFilename"), QFileInfo(path).fileName()}};
}

QStringList versionLinesOfFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    // Version resources are preferred; the package lookup is the fallback.
    if (const auto resource = peVersionOfFile(path))
        return versionLines(resource->strings);
    return versionLines(debianPackageOfFile(path));
}

} // namespace orvo::systools
