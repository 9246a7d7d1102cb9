/*
 * Derives from a chosen file its item title, the element name for that title, and where its icon
 * comes from. FirstIconOf checks the content first: a file starting with "MZ" is read as a Windows
 * program for its first icon group. A .desktop file gives its Icon key, and any other existing
 * file gets the theme icons of its MIME type. TitleFromPath and ItemNameFromTitle only work on
 * strings.
 */
#include "launcher/choosefile.h"

#include "core/text.h"
#include "launcher/desktopentry.h"
#include "launcher/peicon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace orvo::launcher {

namespace {

bool startsLikeWindowsProgram(const QString &path)
{
    QFile file(path);
    // Only the two-byte signature is checked; a file that cannot be opened, or is shorter, gives
    // false and falls through to the other cases.
    return file.open(QIODevice::ReadOnly) && file.read(2) == "MZ";
}

FileIcon mimeIcon(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    FileIcon icon{FileIcon::Kind::ThemeIcon, {}, {}, {}};
    icon.themeNames << type.iconName();
    // The generic name is added only when it differs, so the window never tries the same theme
    // name twice.
    if (type.genericIconName() != type.iconName())
        icon.themeNames << type.genericIconName();
    return icon;
}

} // namespace

QString TitleFromPath(const QString &path)
{
    // lastIndexOf gives -1 when a separator is absent, so qMax takes the later one, and -1 + 1
    // keeps the whole path; "C:\dir/a.b.exe" gives "a.b".
    const qsizetype slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString component = path.mid(slash + 1);
    const qsizetype dot = component.lastIndexOf(u'.');
    return dot < 0 ? component : component.left(dot);
}

QString ItemNameFromTitle(const QString &title)
{
    return ReplaceAll(title, QStringLiteral(" "), QStringLiteral("_"));
}

FileIcon FirstIconOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isFile() && startsLikeWindowsProgram(path)) {
        Result<QByteArray> ico = FirstPeIconFromFile(path);
        // A program whose icon cannot be read ends as None here; it never falls back to the MIME
        // icon.
        if (!ico.ok())
            return {};
        return FileIcon{FileIcon::Kind::IcoData, ico.value(), {}, {}};
    }
    if (info.isFile() && isDesktopFile(path)) {
        const QString name = DesktopIconName(path);
        // An absolute Icon value is a picture file and a non-empty relative one a theme name; an
        // empty one falls through to the MIME icon.
        if (QDir::isAbsolutePath(name))
            return FileIcon{FileIcon::Kind::ImageFile, {}, name, {}};
        if (!name.isEmpty())
            return FileIcon{FileIcon::Kind::ThemeIcon, {}, {}, {name}};
    }
    return mimeIcon(path);
}

} // namespace orvo::launcher
