/*
 * Builds window shapes. A picture file is drawn onto white, and the dark, opaque pixels of the
 * result become a bitmap mask region. That mask is cut into a frameless window, while rounded
 * rectangles give a region directly.
 */
#include "ui/shapedwindow.h"

#include "ui/picture.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace orvo::ui {

QImage outlinePicture(const QString &file, const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    Picture outline(file);
    QPainter painter(&picture);
    outline.render(&painter, QRectF(QPointF(0, 0), size));
    return picture;
}

QRegion regionFromPicture(const QImage &picture, const QSize &size)
{
    if (picture.isNull())
        return QRegion(QRect(QPoint(0, 0), size));
    // Scaling ignores the aspect ratio, and ARGB32 lets each scan line be read as QRgb values.
    const QImage scaled = picture.scaled(size).convertToFormat(QImage::Format_ARGB32);
    // Bitmaps count black (color1) as set: index 1 must be black.
    QImage mask(size, QImage::Format_Mono);
    mask.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mask.fill(0);
    for (int y = 0; y < scaled.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(scaled.constScanLine(y));
        for (int x = 0; x < scaled.width(); ++x) {
            const QRgb px = line[x];
            // Near-white counts as outside, matching the white fill in outlinePicture: a pixel
            // stays in the shape when it is opaque enough and at least one channel is 250 or less.
            const bool white = qRed(px) > 250 && qGreen(px) > 250 && qBlue(px) > 250;
            if (qAlpha(px) > 127 && !white)
                mask.setPixel(x, y, 1);
        }
    }
    return QRegion(QBitmap::fromImage(mask));
}

void cutWindowOutline(QWidget *window, const QImage &shape)
{
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    window->setMask(regionFromPicture(shape, window->size()));
}

QRegion roundedRegion(const QRect &rect, int ellipseWidth, int ellipseHeight)
{
    QPainterPath path;
    // addRoundedRect takes corner radii, which are half the ellipse sizes: 20 by 10 gives radii of
    // 10 and 5.
    path.addRoundedRect(QRectF(rect), ellipseWidth / 2.0, ellipseHeight / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace orvo::ui
