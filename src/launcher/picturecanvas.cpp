/*
 * Keeps an off-screen RGB32 surface, white by default, sized to the widget less a Frame-pixel
 * border on each side; pictures are drawn onto it and its top-left corner is copied out as an
 * RgbImage. Every accessor calls fitSurface first, so the surface is created or resized lazily on
 * first use rather than on resize events. Resizing keeps the existing drawing at the top-left and
 * pads new area with white, and paintEvent draws the frame before the surface inset by Frame.
 */
#include "launcher/picturecanvas.h"

#include <QPainter>

namespace orvo::launcher {

namespace {
constexpr int Frame = 1;
}

PictureCanvas::PictureCanvas(QWidget *parent) : QWidget(parent) {}

const QImage &PictureCanvas::surface() const
{
    fitSurface();
    return m_surface;
}

void PictureCanvas::clear()
{
    fitSurface();
    m_surface.fill(Qt::white);
    update();
}

void PictureCanvas::drawPicture(const QImage &picture, int size)
{
    if (picture.isNull())
        return;
    fitSurface();
    QPainter painter(&m_surface);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, size, size), picture);
    painter.end();
    update();
}

RgbImage PictureCanvas::picture(int size) const
{
    // A surface smaller than the picture leaves white around what it holds.
    QImage out(size, size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    // The source rectangle is clipped to the surface, so a 48-pixel request on a 30×30 surface
    // copies 30×30 and leaves the rest white.
    painter.drawImage(QPoint(0, 0), surface(), QRect(0, 0, size, size));
    painter.end();
    // Rows of RGB888 data may be padded, so bytesPerLine is passed on rather than 3 × size.
    out.convertTo(QImage::Format_RGB888);
    return RgbImage::fromRgb888(out.constBits(), size, size, out.bytesPerLine());
}

void PictureCanvas::fitSurface() const
{
    // Example: a 100×80 widget gives a 98×78 surface; a widget of 2×2 or less still gets 1×1, so
    // the surface is never null.
    const QSize size = (this->size() - QSize(2 * Frame, 2 * Frame)).expandedTo(QSize(1, 1));
    if (size == m_surface.size())
        return;
    QImage grown(size, QImage::Format_RGB32);
    grown.fill(Qt::white);
    if (!m_surface.isNull()) {
        QPainter painter(&grown);
        painter.drawImage(QPoint(0, 0), m_surface);
    }
    m_surface = grown;
}

void PictureCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(0x9f, 0xb9, 0xd6));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawImage(QPoint(Frame, Frame), surface());
}

} // namespace orvo::launcher
