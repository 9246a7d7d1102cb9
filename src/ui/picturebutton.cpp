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

QIcon PictureButton::Picture::icon() const
{
    if (loaded.isNull() && !file.isEmpty())
        loaded = QIcon(file);
    return loaded;
}

void PictureButton::Picture::set(const QIcon &picture)
{
    file.clear();
    loaded = picture;
}

void PictureButton::Picture::set(const QString &pictureFile)
{
    file = pictureFile;
    loaded = QIcon();
}

void PictureButton::setNormalPicture(const QIcon &picture)
{
    m_normal.set(picture);
    update();
}

void PictureButton::setHotPicture(const QIcon &picture)
{
    m_hot.set(picture);
    update();
}

void PictureButton::setDisabledPicture(const QIcon &picture)
{
    m_disabled.set(picture);
    update();
}

void PictureButton::setNormalPicture(const QString &file)
{
    m_normal.set(file);
    update();
}

void PictureButton::setHotPicture(const QString &file)
{
    m_hot.set(file);
    update();
}

void PictureButton::setDisabledPicture(const QString &file)
{
    m_disabled.set(file);
    update();
}

QIcon PictureButton::currentPicture() const
{
    if (!isEnabled()) {
        const QIcon disabled = disabledPicture();
        return disabled.isNull() ? normalPicture() : disabled;
    }
    if (m_hotNow || isDown()) {
        const QIcon hot = hotPicture();
        if (!hot.isNull())
            return hot;
    }
    return normalPicture();
}

QSize PictureButton::sizeHint() const
{
    const auto sizes = normalPicture().availableSizes();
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
