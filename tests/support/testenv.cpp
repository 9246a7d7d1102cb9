/*
 * Test helpers: a temporary directory that acts as the run directory while it lives, seeded random
 * bytes, whole-file reads and writes that fail quietly, the source and shared data paths with
 * environment overrides, and a pump for queued events. ScratchRunDirectory remembers the run
 * directory in force when it is built, sets its own path in its place, and puts the old one back
 * when it is destroyed.
 */
#include "support/testenv.h"

#include "core/rundir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace orvo::test {

ScratchRunDirectory::ScratchRunDirectory() : m_previous(RunDirectory())
{
    setRunDirectory(m_dir.path());
}

ScratchRunDirectory::~ScratchRunDirectory()
{
    // Only a non-empty remembered run directory is restored. With none remembered, the setting is
    // left as it is.
    if (!m_previous.isEmpty())
        setRunDirectory(m_previous);
}

QString ScratchRunDirectory::file(const QString &relative) const
{
    return m_dir.filePath(relative);
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    // The generator is seeded, so the same seed and size always give the same bytes, and
    // bounded(256) gives every value from 0 to 255.
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, which looks the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // Parent directories are made first, so a path deep inside a fresh scratch tree can be
    // written. An open failure is silent.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QString sourceDir()
{
    return qEnvironmentVariable("ORVO_SOURCE_DIR", QStringLiteral(ORVO_SOURCE_DIR_DEFAULT));
}
QString sharedDir()
{
    // Without ORVO_SHARED_DIR, the shared data is looked for beside the source tree, which itself
    // may be overridden by ORVO_SOURCE_DIR.
    return qEnvironmentVariable("ORVO_SHARED_DIR", sourceDir() + QStringLiteral("/../shared"));
}

void waitForEvents()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Posted events are then sent explicitly, because the wait can return without having delivered
    // them.
    QCoreApplication::sendPostedEvents();
}

} // namespace orvo::test
