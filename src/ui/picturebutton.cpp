#include "ui/picturebutton.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvo::ui {

PictureButton::PictureButton(QWidget *parent) : QAbstractButton(parent)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void PictureButton::setNormalPicture(const QIcon &picture)
{
    m_normal = picture;
    update();
}

void PictureButton::setHotPicture(const QIcon &picture)
{
    m_hot = picture;
    update();
}

void PictureButton::setDisabledPicture(const QIcon &picture)
{
    m_disabled = picture;
    update();
}

QIcon PictureButton::currentPicture() const
{
    if (!isEnabled())
        return m_disabled.isNull() ? m_normal : m_disabled;
    if ((m_hotNow || isDown()) && !m_hot.isNull())
        return m_hot;
    return m_normal;
}

QSize PictureButton::sizeHint() const
{
    const auto sizes = m_normal.availableSizes();
    return sizes.isEmpty() ? QSize(24, 24) : sizes.first();
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QIcon picture = currentPicture();
    if (!picture.isNull()) {
        picture.paint(&painter, rect(), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        return;
    }
    // No artwork: still show what the button does.
    painter.setPen(palette().buttonText().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text().isEmpty() ? toolTip() : text());
}

void PictureButton::enterEvent(QEnterEvent *event)
{
    m_hotNow = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent *event)
{
    m_hotNow = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PictureButton::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT hovered();
    QAbstractButton::mouseMoveEvent(event);
}

} // namespace orvo::ui
