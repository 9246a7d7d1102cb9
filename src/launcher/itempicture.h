#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Item pictures: small 24-bit BMP files in the directory "ICON" of the run
// directory, named "ICON\<hex>.tmp.ico" in the catalogues.
namespace orvo::launcher {

inline constexpr int QuickLaunchPictureSize = 16;
inline constexpr int CommonToolPictureSize = 32;

// A plain picture: three bytes (red, green, blue) per pixel, rows from the top.
struct RgbImage {
    int width = 0;
    int height = 0;
    QByteArray rgb;

    bool isNull() const { return width <= 0 || height <= 0; }
    static RgbImage filled(int width, int height, quint8 red, quint8 green, quint8 blue);
    // From rows of three bytes per pixel that may be padded (QImage::Format_RGB888).
    static RgbImage fromRgb888(const uchar *rows, int width, int height, qsizetype bytesPerLine);
    const uchar *pixel(int x, int y) const
    {
        return reinterpret_cast<const uchar *>(rgb.constData()) + (qsizetype(y) * width + x) * 3;
    }
    // Pixels as 0xAARRGGBB (QImage::Format_ARGB32), the colour of the top-left
    // pixel made fully transparent: how the launch trees show item pictures.
    std::vector<quint32> toArgb32WithTopLeftTransparent() const;
    bool operator==(const RgbImage &) const = default;
};

QByteArray encodeBmp(const RgbImage &image);
// Reads uncompressed 24- and 32-bit BMP files; nullopt for anything else.
std::optional<RgbImage> decodeBmp(const QByteArray &bytes);

// RunDirectory + "/ICON".
QString IconDirectory();
// "ICON\" + lower-case hex digits + ".tmp.ico", not yet taken in IconDirectory.
QString NewIconName();
// The file an "图标" text names: relative texts resolve in the run directory;
// "\" and "/" both separate.
QString ResolveIconPath(const QString &iconText);

// Creates IconDirectory when missing, picks a NewIconName and writes the
// picture there as a BMP file. Returns the name to store in "图标".
Result<QString> SaveNewItemPicture(const RgbImage &picture);
// The picture an "图标" text names; nullopt when missing or not a BMP we read.
std::optional<RgbImage> LoadItemPicture(const QString &iconText);
// Deletes the picture file an "图标" text names, but only a file directly in
// IconDirectory: a catalogue never makes the launcher delete anything else.
void DeleteItemPicture(const QString &iconText);

} // namespace orvo::launcher
