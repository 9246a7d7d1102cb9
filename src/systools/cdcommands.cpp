// The Windows drive's texts, kept apart from its back end so they are built
// and tested on every system.

#include "systools/cddrive.h"

namespace orvo::systools {

QStringList driveRootsOf(QStringView filled)
{
    QStringList roots;
    for (qsizetype at = 0; at < filled.size();) {
        const qsizetype end = filled.indexOf(u'\0', at);
        const QStringView root = filled.mid(at, end < 0 ? filled.size() - at : end - at);
        if (root.isEmpty())
            break;
        roots.append(root.toString());
        at += root.size() + 1;
    }
    return roots;
}

QString mciTrayCommand(bool open)
{
    return open ? QStringLiteral("set cdaudio door open wait")
                : QStringLiteral("set cdaudio door closed wait");
}

} // namespace orvo::systools
