#include "core/rundir.h"

#include <QCoreApplication>
#include <QDir>

namespace orvo {
namespace {
QString &storedRunDirectory()
{
    static QString dir;
    return dir;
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
    QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    if (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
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

} // namespace orvo
