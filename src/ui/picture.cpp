/*
 * Draws a picture file into a painter and keeps the result, rendering again through renderPicture
 * only when the target size or the device's pixel ratio changes.
 */
#include "ui/picture.h"

#include "ui/picturelabel.h"

#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>

namespace orvo::ui {

Picture::Picture(QString file, QObject *parent) : QObject(parent), m_file(std::move(file)) {}

bool Picture::isValid() const
{
    return QImageReader(m_file).canRead();
}

void Picture::render(QPainter *painter, const QRectF &target)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize size = target.size().toSize();
    if (size.isEmpty())
        return;
    // Example: a 100x50 target on a ratio-2 device renders a 200x100-pixel pixmap, and a later
    // draw at 100x50 with ratio 2 reuses it.
    if (m_rendered.isNull() || m_rendered.deviceIndependentSize().toSize() != size ||
        m_rendered.devicePixelRatio() != ratio)
        m_rendered = renderPicture(m_file, size, ratio);
    if (!m_rendered.isNull())
        painter->drawPixmap(target.topLeft(), m_rendered);
}

} // namespace orvo::ui
