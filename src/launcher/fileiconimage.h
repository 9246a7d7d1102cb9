#pragma once

#include <QImage>
#include <QString>

namespace orvo::launcher {

// The size a chosen file's icon is taken at.
inline constexpr int ChosenIconSize = 32;

// The first icon of the file rendered on white at 32 by 32 pixels; a null
// image when the file has no icon we can show.
QImage FirstIconOnWhite(const QString &path);

// The first icon of the file at the size it comes in; null when there is
// none. One file per system. Linux: FirstIconOf's icon (a program's icon
// group, a .desktop file's Icon, the icon of the MIME type). Windows: a
// program's or library's own first icon, else the shell's icon for the file.
QImage FileIconPicture(const QString &path);

// Of the pictures in an .ico file, the one that suits 32 by 32 best: that
// size, else the smallest larger one, else the largest. Null when none reads.
QImage BestIcoPicture(const QByteArray &ico);

} // namespace orvo::launcher
