#include "launcher/fileiconimage.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace orvo::launcher {

namespace {

// How far a picture of this size is from the wanted one: an exact match
// first, then larger pictures (they shrink well), then smaller ones.
int sizeDistance(QSize size)
{
    const int side = qMax(size.width(), size.height());
    if (side >= ChosenIconSize)
        return side - ChosenIconSize;
    return 10000 + ChosenIconSize - side;
}

} // namespace

QImage BestIcoPicture(const QByteArray &ico)
{
    QBuffer buffer;
    buffer.setData(ico);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage best;
    for (int i = 0; i < qMax(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage picture = reader.read();
        if (!picture.isNull() && (best.isNull() || sizeDistance(picture.size()) < sizeDistance(best.size())))
            best = picture;
    }
    return best;
}

QImage FirstIconOnWhite(const QString &path)
{
    const QImage picture = FileIconPicture(path);
    if (picture.isNull())
        return {};
    QImage canvas(ChosenIconSize, ChosenIconSize, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(canvas.rect(), picture);
    return canvas;
}

} // namespace orvo::launcher
