#include "netdisk/diskshared.h"

#include "core/pathbytes.h"
#include "mail/mimecompose.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <algorithm>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace orvo::netdisk {

namespace {

// The file under a second name, through which the sender attaches it.
bool secondName(const QByteArray &file, const QString &name)
{
#ifdef Q_OS_WIN
    // Symbolic links need a privilege ordinary users lack; a copy serves.
    return QFile::copy(pathOfBytes(file), name);
#else
    return ::symlink(file.constData(), QFile::encodeName(name).constData()) == 0;
#endif
}

} // namespace

Result<qint64> retrievalBound(qint64 listedSize)
{
    // The temporary file holds the whole mail: bounded by what the fetch
    // listed, never by what a server claims now, and by the free space.
    listedSize = std::max<qint64>(listedSize, 0);
    qint64 bound = retrBound(listedSize);
    const QStorageInfo temporary(QDir::tempPath());
    if (temporary.isValid() && temporary.bytesAvailable() >= 0) {
        const qint64 room = temporary.bytesAvailable() - TempReserve;
        if (room < listedSize)
            return failure(QStringLiteral("临时文件夹 %1 的剩余空间不足").arg(QDir::tempPath()));
        bound = std::min(bound, room);
    }
    return bound;
}

void ProgressThrottle::report(int done)
{
    if (!m_progress)
        return;
    const int percent = int(qint64(done) * 100 / std::max(m_total, 1));
    if (done == 1 || done == m_total || percent != m_percent) {
        m_progress(done, m_total);
        m_percent = percent;
    }
    m_done = done;
}

void ProgressThrottle::finish()
{
    if (m_progress && m_done < m_total)
        m_progress(m_total, m_total);
}

Result<QString> attachablePath(const LocalFile &file, std::optional<QTemporaryDir> &linkFolder)
{
    const QString path = pathOfBytes(file.path);
    if (pathBytes(path) == file.path && mail::fileNameOfPath(path) == file.name)
        return path;
    linkFolder.emplace();
    const QString link = linkFolder->filePath(file.name);
    if (!linkFolder->isValid() || !secondName(file.path, link))
        return failure(QStringLiteral("无法读取文件: %1").arg(file.name));
    return link;
}

} // namespace orvo::netdisk
