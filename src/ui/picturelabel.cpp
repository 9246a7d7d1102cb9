#include "ui/picturelabel.h"

#include <QPainter>
#include <QSvgRenderer>

namespace orvo::ui {

PictureLabel::PictureLabel(QWidget *parent) : QLabel(parent) {}

PictureLabel::~PictureLabel() = default;

void PictureLabel::setPicture(const QString &file)
{
    if (file == m_picture)
        return;
    m_picture = file;
    m_renderer.reset();
    update();
}

void PictureLabel::paintEvent(QPaintEvent *event)
{
    if (m_picture.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    if (!m_renderer)
        m_renderer = std::make_unique<QSvgRenderer>(m_picture);
    {
        QPainter painter(this);
        m_renderer->render(&painter, QRectF(rect()));
    }
    if (!text().isEmpty())
        QLabel::paintEvent(event); // the text over the picture
}

} // namespace orvo::ui
