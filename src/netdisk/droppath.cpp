/*
 * Turns a dropped file URL into the local file to upload. droppedFile decodes the URL's path to
 * bytes. When those bytes survive a round trip through the local file-name encoding,
 * resolveDroppedPath follows a symbolic link or a desktop link file to its target, and
 * desktopLinkTarget parses the link's text. Bytes that do not survive the round trip are kept as
 * they are, and no link is followed.
 */
#include "netdisk/droppath.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QUrl>

namespace orvo::netdisk {

namespace {

// A link file is a few lines; anything longer is not one.
constexpr qint64 MaxLinkFile = 64 * 1024;

} // namespace

QString desktopLinkTarget(const QByteArray &content)
{
    bool inEntry = false;
    bool isLink = false;
    QString url;
    // Only the first MaxLinkFile bytes are parsed. Trimming each line also drops the '\r' of CRLF
    // line ends.
    for (const QByteArray &raw : content.left(MaxLinkFile).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // Any later group header ends the [Desktop Entry] group, so Type and URL keys in other
            // groups are ignored.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "Type")
            isLink = value == "Link";
        else if (key == "URL")
            url = QString::fromUtf8(value);
    }
    if (!isLink)
        return {};
    const QUrl target(url);
    const QString local = target.isLocalFile() ? target.toLocalFile() : QString();
    return local.startsWith(QLatin1Char('/')) ? local : QString();
}

QString resolveDroppedPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // A dangling link has no canonical path, so the link's own path is returned.
        const QString target = info.canonicalFilePath();
        return target.isEmpty() ? path : target;
    }
    if (info.suffix() != QStringLiteral("desktop") || info.size() > MaxLinkFile)
        return path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path;
    const QString target = desktopLinkTarget(file.read(MaxLinkFile));
    return target.isEmpty() ? path : target;
}

LocalFile droppedFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
#ifdef Q_OS_WIN
    // Windows names are text, and the address holds them whole.
    return localFileOf(resolveDroppedPath(url.toLocalFile()));
#else
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString path = QFile::decodeName(bytes);
    if (QFile::encodeName(path) == bytes)
        return localFileOf(resolveDroppedPath(path));
    const qsizetype slash = bytes.lastIndexOf('/');
    // The name is the bytes after the last slash; with no slash, lastIndexOf gives -1 and the
    // whole byte string becomes the name.
    return {bytes, nameOfBytes(bytes.mid(slash + 1))};
#endif
}

} // namespace orvo::netdisk
