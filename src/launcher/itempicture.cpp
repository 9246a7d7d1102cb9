/*
 * Names, saves, loads and deletes item picture files. ResolveIconPath is the one mapping from a
 * catalogue's icon text to a file. NewIconName uses it to skip taken names, SaveNewItemPicture to
 * write, LoadItemPicture to read, and DeleteItemPicture to check the file lies in IconDirectory.
 * Names are stored with backslashes and turned into slashes only when resolved.
 */
#include "launcher/itempicture.h"

#include "core/atomicfile.h"
#include "core/rundir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>

namespace orvo::launcher {

QString IconDirectory()
{
    return dataPath(QStringLiteral("/ICON"));
}

QString NewIconName()
{
    // The tick count makes names of different sessions unlikely to meet; the
    // counter separates names made within one millisecond and steps past
    // names that are taken.
    static std::atomic<quint64> counter{0};
    const auto tick = quint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
    for (;;) {
        // The counter advances on every try, so each pass tests a new name; tick 0x1a2b with
        // counter 3 gives "ICON\1a2e.tmp.ico".
        const QString name = QStringLiteral("ICON\\%1.tmp.ico").arg(tick + counter++, 0, 16);
        if (!QFileInfo::exists(ResolveIconPath(name)))
            return name;
    }
}

QString ResolveIconPath(const QString &iconText)
{
    QString path = iconText;
    path.replace(u'\\', u'/');
    // Empty text stays empty, which callers take as no picture; absolute paths pass through
    // unchanged.
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return RunDirectory() + u'/' + path;
}

Result<QString> SaveNewItemPicture(const RgbImage &picture)
{
    if (picture.isNull())
        return failure(QStringLiteral("没有图标"));
    if (!QDir().mkpath(IconDirectory()))
        return failure(QStringLiteral("无法创建目录: ") + IconDirectory());
    const QString name = NewIconName();
    // The name is returned only after the BMP bytes were written; a failed write stops here.
    ORVO_TRY(written, writeFileAtomically(ResolveIconPath(name), encodeBmp(picture)));
    return name;
}

std::optional<RgbImage> LoadItemPicture(const QString &iconText)
{
    const QString path = ResolveIconPath(iconText);
    if (path.isEmpty())
        return std::nullopt;
    // A picture is a few kilobytes; anything huge, or no regular file, is not
    // one of ours.
    constexpr qint64 Limit = 64 * 1024 * 1024;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading one byte beyond Limit shows whether the file is larger without loading all of it.
    const QByteArray bytes = file.read(Limit + 1);
    if (bytes.size() > Limit)
        return std::nullopt;
    return decodeBmp(bytes);
}

void DeleteItemPicture(const QString &iconText)
{
    const QString path = ResolveIconPath(iconText);
    if (path.isEmpty())
        return;
    const QString iconDir = QFileInfo(IconDirectory()).canonicalFilePath();
    const QString fileDir = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    // Both sides are canonical paths, with links and ".." resolved, so "ICON\..\x" or a link to
    // another directory never matches. An empty iconDir means IconDirectory does not exist, and
    // then nothing is removed.
    if (iconDir.isEmpty() || fileDir != iconDir)
        return;
    QFile::remove(path);
}

} // namespace orvo::launcher
