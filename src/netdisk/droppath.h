#pragma once

#include "netdisk/disksession.h"

#include <QByteArray>
#include <QString>

class QUrl;

namespace orvo::netdisk {

// The local file a desktop link (".desktop", Type=Link, URL=file://...)
// points to; empty when the text is no such link.
QString desktopLinkTarget(const QByteArray &content);

// What a dropped path uploads: a symbolic link's or a desktop link's target,
// else the path itself.
QString resolveDroppedPath(const QString &path);

// The file a dropped file URL names, by the bytes of its path: a name that
// is not valid UTF-8 arrives percent-encoded and is opened as it is.
LocalFile droppedFile(const QUrl &url);

} // namespace orvo::netdisk
