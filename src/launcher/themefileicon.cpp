/*
 * Turns the icon description that FirstIconOf finds for a path into a QImage. Embedded ICO data
 * goes through BestIcoPicture, an image file is read with QImageReader, and theme names are tried
 * in order until the theme has one. Kind::None, or no theme match, yields a null image.
 */
#include "launcher/choosefile.h"
#include "launcher/fileiconimage.h"

#include <QIcon>
#include <QImageReader>

namespace orvo::launcher {

namespace {

QImage themePicture(const QStringList &names)
{
    for (const QString &name : names) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon.pixmap(QSize(ChosenIconSize, ChosenIconSize)).toImage();
    }
    return {};
}

QImage filePicture(const QString &file)
{
    QImageReader reader(file);
    // Only SVG is rendered straight at ChosenIconSize; raster formats are read at their own size.
    if (reader.supportsOption(QImageIOHandler::ScaledSize) && reader.format() == "svg")
        reader.setScaledSize(QSize(ChosenIconSize, ChosenIconSize));
    return reader.read();
}

QImage pictureOf(const FileIcon &icon)
{
    switch (icon.kind) {
    case FileIcon::Kind::IcoData:
        return BestIcoPicture(icon.icoData);
    case FileIcon::Kind::ImageFile:
        return filePicture(icon.imageFile);
    case FileIcon::Kind::ThemeIcon:
        return themePicture(icon.themeNames);
    case FileIcon::Kind::None:
        break;
    }
    return {};
}

} // namespace

QImage FileIconPicture(const QString &path)
{
    return pictureOf(FirstIconOf(path));
}

} // namespace orvo::launcher
