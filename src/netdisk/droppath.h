#pragma once

#include <QByteArray>
#include <QString>

namespace orvo::netdisk {

// The local file a desktop link (".desktop", Type=Link, URL=file://...)
// points to; empty when the text is no such link.
QString desktopLinkTarget(const QByteArray &content);

// What a dropped path uploads: a symbolic link's or a desktop link's target,
// else the path itself.
QString resolveDroppedPath(const QString &path);

} // namespace orvo::netdisk
