#include "ui/picturelabel.h"

#include <QImageReader>
#include <QPainter>

namespace orvo::ui {

QPixmap renderPicture(const QString &file, QSize size, qreal pixelRatio)
{
    // The image plugin renders vector pictures at the size asked for; the SVG
    // library is loaded by it on the first picture, after the window appears.
    QImageReader reader(file);
    const QSize pixels = (QSizeF(size) * pixelRatio).toSize();
    reader.setScaledSize(pixels);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.size() != pixels)
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

PictureLabel::PictureLabel(QWidget *parent) : QLabel(parent) {}

PictureLabel::~PictureLabel() = default;

void PictureLabel::setPicture(const QString &file)
{
    if (file == m_picture)
        return;
    m_picture = file;
    m_rendered = QPixmap();
    update();
}

void PictureLabel::paintEvent(QPaintEvent *event)
{
    if (m_picture.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    if (m_rendered.isNull() || m_rendered.deviceIndependentSize().toSize() != size() ||
        m_rendered.devicePixelRatio() != ratio)
        m_rendered = renderPicture(m_picture, size(), ratio);
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_rendered);
    }
    if (!text().isEmpty())
        QLabel::paintEvent(event); // the text over the picture
}

} // namespace orvo::ui
