#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the manager window derives from a file the user chose: the item title
// and where the file's icon comes from.
namespace orvo::launcher {

// The last path component after the last "/" or "\", cut before its last
// "."; a component without "." whole (".profile" gives an empty title).
QString TitleFromPath(const QString &path);

// An item title as an element name: every blank replaced by "_".
QString ItemNameFromTitle(const QString &title);

// The first icon of a file, for the window to render on white at 32 by 32.
struct FileIcon {
    enum class Kind {
        None,      // no icon: the canvas stays as it was
        IcoData,   // icoData: an .ico file's bytes (from a Windows program or DLL)
        ImageFile, // imageFile: a picture file named by a .desktop file's Icon key
        ThemeIcon, // themeNames: icon-theme names to try in order (QIcon::fromTheme)
    };
    Kind kind = Kind::None;
    QByteArray icoData;
    QString imageFile;
    QStringList themeNames;
};

// A Windows program or DLL (recognised by content): its first icon group. A
// ".desktop" file: its Icon key. Any other existing file: the icon of its
// MIME type. A missing file, or a program without icon: None.
FileIcon FirstIconOf(const QString &path);

} // namespace orvo::launcher
