/*
 * Paints a button from one of three pictures, chosen by its enabled, hover and pressed state, and
 * draws an outline with text when no picture is available. Each picture is a small record holding
 * a file name and a shared icon that is filled from that file on first use. Setting a picture
 * therefore reads nothing, and copies of a record share the loaded result. Enter and leave events
 * keep the hover flag that currentPicture and paintEvent read.
 */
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
    // Loading writes through the shared pointer, which is why a const getter can fill the cache.
    if (loaded->isNull() && !file.isEmpty())
        *loaded = QIcon(file);
    return *loaded;
}

void PictureButton::Picture::set(const QIcon &picture)
{
    file.clear();
    loaded = std::make_shared<QIcon>(picture);
}

void PictureButton::Picture::set(const QString &pictureFile)
{
    file = pictureFile;
    // A new icon object rather than clearing the old one, so records copied earlier keep what they
    // share.
    loaded = std::make_shared<QIcon>();
}

template <typename Source> void PictureButton::change(Picture &picture, const Source &source)
{
    picture.set(source);
    update();
}

void PictureButton::setNormalPicture(const QIcon &picture)
{
    change(m_normal, picture);
}
void PictureButton::setHotPicture(const QIcon &picture)
{
    change(m_hot, picture);
}
void PictureButton::setDisabledPicture(const QIcon &picture)
{
    change(m_disabled, picture);
}
void PictureButton::setNormalPicture(const QString &file)
{
    change(m_normal, file);
}
void PictureButton::setHotPicture(const QString &file)
{
    change(m_hot, file);
}
void PictureButton::setDisabledPicture(const QString &file)
{
    change(m_disabled, file);
}

void PictureButton::setNormalPictureTo(Look look)
{
    // Copies the record together with its shared icon, so whichever of the two reads the file
    // first fills it for both.
    m_normal = look == Look::Hot ? m_hot : m_disabled;
    update();
}

QIcon PictureButton::currentPicture() const
{
    if (!isEnabled()) {
        const QIcon disabled = disabledPicture();
        // Falls back to the normal picture when no disabled one is given.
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
