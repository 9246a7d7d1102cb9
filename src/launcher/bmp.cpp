// Uncompressed BMP files (BITMAPFILEHEADER + BITMAPINFOHEADER), little endian.

#include "launcher/itempicture.h"

#include "launcher/littleendian.h"

#include <QtEndian>

namespace orvo::launcher {

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
// decodeBmp refuses any width or height beyond this, which keeps the row and image size products
// small.
constexpr int MaxSide = 4096;

qsizetype rowBytes(int width, int bitsPerPixel)
{
    // Rows are padded to whole 32-bit words. A 3-pixel row at 24 bits is 72 bits, and (72 + 31) /
    // 32 * 4 gives 12 bytes: 9 of pixels and 3 of padding.
    return ((qsizetype(width) * bitsPerPixel + 31) / 32) * 4;
}

using le::put16;
using le::put32;

quint16 get16(const QByteArray &in, qsizetype at)
{
    return qFromLittleEndian<quint16>(in.constData() + at);
}
quint32 get32(const QByteArray &in, qsizetype at)
{
    return qFromLittleEndian<quint32>(in.constData() + at);
}

} // namespace

RgbImage RgbImage::filled(int width, int height, quint8 red, quint8 green, quint8 blue)
{
    // rgb holds packed rows, top row first, three bytes per pixel in red, green, blue order.
    RgbImage image{width, height, {}};
    image.rgb.reserve(qsizetype(width) * height * 3);
    for (qsizetype i = 0; i < qsizetype(width) * height; ++i) {
        image.rgb.append(char(red));
        image.rgb.append(char(green));
        image.rgb.append(char(blue));
    }
    return image;
}

RgbImage RgbImage::fromRgb888(const uchar *rows, int width, int height, qsizetype bytesPerLine)
{
    RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        image.rgb.append(reinterpret_cast<const char *>(rows + y * bytesPerLine), qsizetype(width) * 3);
    return image;
}

std::vector<quint32> RgbImage::toArgb32WithTopLeftTransparent() const
{
    std::vector<quint32> out;
    if (isNull())
        return out;
    const auto argb = [](const uchar *p) {
        return 0xFF000000u | quint32(p[0]) << 16 | quint32(p[1]) << 8 | p[2];
    };
    // The top-left colour is the transparency key. Every pixel of exactly that colour keeps its
    // RGB but gets alpha 0; for example, 0xFFFF00FF becomes 0x00FF00FF.
    const quint32 key = argb(pixel(0, 0));
    out.reserve(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const quint32 c = argb(pixel(x, y));
            out.push_back(c == key ? (c & 0x00FFFFFFu) : c);
        }
    return out;
}

QByteArray encodeBmp(const RgbImage &image)
{
    const qsizetype stride = rowBytes(image.width, 24);
    // This is the size of all padded rows. The file size written below is the 54 header bytes plus
    // this.
    const quint32 pixelBytes = quint32(stride * image.height);
    QByteArray out;
    out.reserve(FileHeaderSize + InfoHeaderSize + pixelBytes);
    out.append("BM");
    put32(out, FileHeaderSize + InfoHeaderSize + pixelBytes);
    put32(out, 0); // reserved
    put32(out, FileHeaderSize + InfoHeaderSize);
    put32(out, InfoHeaderSize);
    put32(out, quint32(image.width));
    put32(out, quint32(image.height)); // positive: rows stored bottom-up
    put16(out, 1);                     // planes
    put16(out, 24);                    // bits per pixel
    put32(out, 0);                     // no compression
    put32(out, pixelBytes);
    put32(out, 0); // horizontal resolution
    put32(out, 0); // vertical resolution
    put32(out, 0); // colours used
    put32(out, 0); // important colours
    // The last image row is written first, because a positive height means bottom-up storage.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const uchar *p = image.pixel(x, y);
            // BMP stores each pixel as blue, green, red, the reverse of rgb.
            out.append(char(p[2]));
            out.append(char(p[1]));
            out.append(char(p[0]));
        }
        // Zero bytes fill each row out to the 4-byte stride.
        out.append(QByteArray(stride - qsizetype(image.width) * 3, '\0'));
    }
    return out;
}

std::optional<RgbImage> decodeBmp(const QByteArray &bytes)
{
    if (bytes.size() < FileHeaderSize + InfoHeaderSize || !bytes.startsWith("BM"))
        return std::nullopt;
    // These are the fixed offsets of the file and info header fields. The length check above keeps
    // every read inside the first 54 bytes.
    const quint32 pixelOffset = get32(bytes, 10);
    const quint32 headerSize = get32(bytes, 14);
    const qint32 width = qint32(get32(bytes, 18));
    const qint32 rawHeight = qint32(get32(bytes, 22));
    const quint16 planes = get16(bytes, 26);
    const quint16 bits = get16(bytes, 28);
    const quint32 compression = get32(bytes, 30);
    // Only uncompressed 24- or 32-bit data with at least the 40-byte info header is accepted. At
    // 32 bits the fourth byte of each pixel is skipped.
    if (headerSize < InfoHeaderSize || planes != 1 || (bits != 24 && bits != 32) || compression != 0)
        return std::nullopt;
    if (width <= 0 || width > MaxSide || rawHeight == 0 || rawHeight < -MaxSide || rawHeight > MaxSide)
        return std::nullopt;
    // A negative height marks top-down rows. The image keeps its magnitude.
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    const qsizetype stride = rowBytes(width, bits);
    // Pixel data must start after both headers, and every padded row must lie inside the file.
    if (pixelOffset < FileHeaderSize + headerSize || qsizetype(pixelOffset) + stride * height > bytes.size())
        return std::nullopt;

    RgbImage image{width, height, {}};
    image.rgb.resize(qsizetype(width) * height * 3);
    uchar *dst = reinterpret_cast<uchar *>(image.rgb.data());
    const int step = bits / 8;
    for (int y = 0; y < height; ++y) {
        // Maps an output row to a stored row. For a bottom-up image of height 4, output row 0
        // reads stored row 3; top-down files read in order.
        const int row = rawHeight < 0 ? y : height - 1 - y;
        const uchar *src = reinterpret_cast<const uchar *>(bytes.constData()) + pixelOffset + row * stride;
        for (int x = 0; x < width; ++x, src += step, dst += 3) {
            // Reorders the stored blue, green, red bytes to red, green, blue. dst advances through
            // the packed output with no padding.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return image;
}

} // namespace orvo::launcher
