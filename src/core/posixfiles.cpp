#include "core/atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace orvo {
namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

Status syncToDisk(QFile &file)
{
    // A file system that cannot sync (EINVAL) is written all the same.
    if (::fsync(file.handle()) != 0 && errno != EINVAL)
        return failure(systemError());
    return success();
}

Status replaceFile(const QString &from, const QString &to)
{
    // rename() replaces the target in one step.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return failure(systemError());
    return success();
}

} // namespace orvo
