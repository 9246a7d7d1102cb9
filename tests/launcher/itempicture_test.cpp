/*
 * Checks the item picture code: BMP encoding and decoding of RgbImage, the transparent-colour
 * conversion, building from padded rows, and how picture files are named, saved and loaded in the
 * icon directory. The usual input is a gradient image in which each pixel's bytes differ, and
 * round trips compare the decoded picture with it byte for byte. Bad inputs are made by
 * overwriting single header fields of a good BMP.
 */
#include "launcher/itempicture.h"
#include "launchertest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::launcher;

namespace {

// A picture whose every pixel differs, so a swapped row or channel shows.
RgbImage gradient(int width, int height)
{
    // rgb starts empty and is filled top row first, three bytes per pixel in R, G, B order; char()
    // wraps values above 255, so x*7 repeats from x = 37 on.
    RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            image.rgb.append(char(x * 7));
            image.rgb.append(char(y * 5));
            image.rgb.append(char(x + y));
        }
    return image;
}

QByteArray le32(quint32 v)
{
    // Copies v in memory order, which matches the BMP's little-endian fields only on a
    // little-endian host.
    return QByteArray(reinterpret_cast<const char *>(&v), 4);
}

} // namespace

TEST(ItemPicture, WritesA24BitBottomUpBmp)
{
    const QByteArray bmp = encodeBmp(gradient(16, 16));
    // A row of 16 pixels takes 48 bytes, already a multiple of four, so rows need no padding: 54
    // header bytes plus 768 pixel bytes.
    ASSERT_EQ(bmp.size(), 54 + 16 * 16 * 3);
    // Expected header: size 822, reserved 0, pixel offset 54, a 40-byte info header, width 16,
    // positive height 16 (rows stored bottom up), one plane, 24 bits, no compression, 768 pixel
    // bytes, then four zero fields.
    const QByteArray header = QByteArray("BM") + le32(822) + le32(0) + le32(54) + le32(40) + le32(16) +
                              le32(16) + QByteArray("\x01\0\x18\0", 4) + le32(0) + le32(768) + le32(0) +
                              le32(0) + le32(0) + le32(0);
    EXPECT_EQ(bmp.left(54).toHex(), header.toHex());
    // The first stored pixel is the bottom-left one, blue first.
    EXPECT_EQ(bmp.mid(54, 3).toHex(), QByteArray("0f4b00"));
}

TEST(ItemPicture, BmpRoundTrip)
{
    // 3x2 and 1x1 have rows of 9 and 3 bytes, which pad to 12 and 4, so these sizes check that
    // padding is both written and skipped.
    for (const auto &[w, h] : {std::pair{16, 16}, {32, 32}, {3, 2}, {1, 1}}) {
        const RgbImage image = gradient(w, h);
        const auto back = decodeBmp(encodeBmp(image));
        ASSERT_TRUE(back.has_value()) << w << "x" << h;
        EXPECT_EQ(*back, image) << w << "x" << h;
    }
}

TEST(ItemPicture, ReadsTopDown32BitBmp)
{
    // Height quint32(-1) reads as -1: one row stored top down. Width 2 at 32 bits gives 8 pixel
    // bytes.
    QByteArray bmp = QByteArray("BM") + le32(54 + 8) + le32(0) + le32(54) + le32(40) + le32(2) +
                     le32(quint32(-1)) + QByteArray("\x01\0\x20\0", 4) + le32(0) + le32(8) + le32(0) +
                     le32(0) + le32(0) + le32(0);
    // Each pixel is B, G, R and a fourth byte; decoding keeps R, G, B and drops the fourth, so 03
    // 02 01 FF becomes 01 02 03.
    bmp += QByteArray("\x03\x02\x01\xFF\x06\x05\x04\xFF", 8);
    const auto image = decodeBmp(bmp);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->rgb.toHex(), QByteArray("010203040506"));
}

TEST(ItemPicture, AnythingElseIsNoPicture)
{
    const QByteArray good = encodeBmp(gradient(4, 4));
    // Copies the good file and overwrites bytes from offset at; the offsets below are the header
    // fields named in each comment.
    const auto patched = [&](int at, QByteArray bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const QByteArray bad[] = {
        QByteArray(),
        QByteArray("BM"),
        QByteArray("\x89PNG\r\n\x1a\n").append(good.mid(8)),
        good.left(good.size() - 1),           // pixels cut short
        patched(28, QByteArray("\x08\0", 2)), // palette picture
        patched(30, le32(1)),                 // compressed
        patched(18, le32(0)),                 // no width
        patched(18, le32(100000)),            // absurd width
        patched(22, le32(0)),                 // no height
        patched(10, le32(0x7FFFFFF0)),        // pixels beyond the end
        patched(14, le32(12)),                // old header
        patched(26, QByteArray("\x02\0", 2)), // two planes
    };
    for (const QByteArray &bytes : bad)
        EXPECT_FALSE(decodeBmp(bytes).has_value()) << bytes.left(40).toHex().toStdString();
}

TEST(ItemPicture, TopLeftColourBecomesTransparent)
{
    // A 2x2 magenta picture; index 9 is the red byte of pixel 3, the bottom-right one, which
    // becomes 10 00 FF.
    RgbImage image = RgbImage::filled(2, 2, 255, 0, 255);
    image.rgb[3 * 3] = char(0x10); // bottom-right pixel differs
    const auto argb = image.toArgb32WithTopLeftTransparent();
    ASSERT_EQ(argb.size(), 4u);
    // Pixel 0 sets the key colour, so both it and pixel 2, of the same colour, get alpha 0, while
    // pixel 3 keeps full alpha.
    EXPECT_EQ(argb[0], 0x00FF00FFu);
    EXPECT_EQ(argb[2], 0x00FF00FFu);
    EXPECT_EQ(argb[3], 0xFF1000FFu);
}

TEST(ItemPicture, FromPaddedRows)
{
    // Each 8-byte row holds two pixels and two padding bytes; a stride of 8 makes fromRgb888 skip
    // the padding, leaving 12 bytes.
    const uchar rows[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    EXPECT_EQ(RgbImage::fromRgb888(rows, 2, 2, 8).rgb.toHex(), QByteArray("0102030405060708090a0b0c"));
}

TEST(ItemPicture, NewIconNamesHaveTheirFormAndAreFree)
{
    test::ScratchRunDirectory dir;
    const QRegularExpression form(QStringLiteral("^ICON\\\\[0-9a-f]+\\.tmp\\.ico$"));
    // Take every name the next few thousand ticks and counts could give.
    QDir().mkpath(IconDirectory());
    const QString probe = NewIconName();
    ASSERT_TRUE(form.match(probe).hasMatch()) << probe.toStdString();
    // Skips the five characters of the ICON prefix and its backslash and reads the hex number up
    // to the first dot.
    const quint64 start = probe.mid(5, probe.indexOf(u'.') - 5).toULongLong(nullptr, 16);
    // Creates files for the next 3000 numbers, so NewIconName has to pass over all of them to
    // return a free name.
    for (quint64 n = start; n < start + 3000; ++n)
        QFile(ResolveIconPath(QStringLiteral("ICON\\%1.tmp.ico").arg(n, 0, 16))).open(QIODevice::WriteOnly);
    const QString name = NewIconName();
    EXPECT_TRUE(form.match(name).hasMatch()) << name.toStdString();
    EXPECT_FALSE(QFile::exists(ResolveIconPath(name))) << name.toStdString();
    EXPECT_NE(NewIconName(), NewIconName());
}

TEST(ItemPicture, SaveAndLoadThroughTheIconDirectory)
{
    test::ScratchRunDirectory dir;
    const RgbImage picture = gradient(32, 32);
    const Result<QString> name = SaveNewItemPicture(picture);
    ASSERT_TRUE(name.ok()) << name.error().toStdString();
    // The stored name uses a backslash; ResolveIconPath places it under the run directory with a
    // slash.
    EXPECT_EQ(ResolveIconPath(name.value()), dir.path() + u'/' + QString(name.value()).replace(u'\\', u'/'));
    // The .ico file holds exactly the BMP encoding.
    EXPECT_EQ(test::readBytes(ResolveIconPath(name.value())), encodeBmp(picture));
    EXPECT_EQ(LoadItemPicture(name.value()), picture);
    // A missing file, an empty name and a file that is not a BMP all load as nothing.
    EXPECT_EQ(LoadItemPicture(QStringLiteral("ICON\\missing.tmp.ico")), std::nullopt);
    EXPECT_EQ(LoadItemPicture(QString()), std::nullopt);
    test::writeBytes(dir.file(QStringLiteral("ICON/text.tmp.ico")), "not a picture");
    EXPECT_EQ(LoadItemPicture(QStringLiteral("ICON\\text.tmp.ico")), std::nullopt);
    EXPECT_FALSE(SaveNewItemPicture(RgbImage{}).ok());
}
