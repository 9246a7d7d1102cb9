#include "launcher/fileiconimage.h"

#include <QDir>
#include <QImage>

#include <string>

#include <windows.h>

#include <shellapi.h>

namespace orvo::launcher {
namespace {

// Takes the icon over as a picture and gives the icon back to the system.
QImage pictureOfIcon(HICON icon)
{
    if (!icon)
        return {};
    QImage picture = QImage::fromHICON(icon);
    DestroyIcon(icon);
    return picture;
}

// The first icon a program or library carries itself, at the large size.
QImage ownFirstIcon(const std::wstring &file)
{
    HICON large = nullptr;
    if (ExtractIconExW(file.c_str(), 0, &large, nullptr, 1) == 0)
        return {};
    return pictureOfIcon(large);
}

// The icon Explorer shows for the file: its type's, or a shortcut's target's.
QImage shellIcon(const std::wstring &file)
{
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(file.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_LARGEICON))
        return {};
    return pictureOfIcon(info.hIcon);
}

} // namespace

QImage FileIconPicture(const QString &path)
{
    if (path.isEmpty())
        return {};
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    const QImage own = ownFirstIcon(file);
    return own.isNull() ? shellIcon(file) : own;
}

} // namespace orvo::launcher
