/*
 * A flat push button that paints its own background and number. It picks from five colours by
 * pointer and focus state, emits hovered on every mouse move over it, and can copy itself as a
 * sibling with another tag.
 */
#include "calendar/daybutton.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvo::calendar {

DayButton::DayButton(QWidget *parent) : QPushButton(parent)
{
    // Mouse tracking lets mouseMoveEvent, and so hovered, fire without a pressed button.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFlat(true);
}

void DayButton::setColours(const Colours &colours)
{
    // Unchanged colours skip the repaint, since a layout sets them on every change of date.
    if (m_colours == colours)
        return;
    m_colours = colours;
    update();
}

QColor DayButton::textColour() const
{
    // For the text, the pointer takes priority over focus; the background ignores the pointer.
    if (underMouse())
        return m_colours.hoverText;
    return hasFocus() ? m_colours.focusText : m_colours.idleText;
}

QColor DayButton::backgroundColour() const
{
    return hasFocus() ? m_colours.focusBackground : m_colours.idleBackground;
}

DayButton *DayButton::copyAs(int tag) const
{
    auto *copy = new DayButton(parentWidget());
    copy->setObjectName(objectName());
    copy->setFont(font());
    copy->setGeometry(geometry());
    copy->setColours(m_colours);
    copy->setToolTip(toolTip());
    copy->setTag(tag);
    // The text is the tag, and that text is what a click writes into the day box.
    copy->setText(QString::number(tag));
    copy->setVisible(true);
    return copy;
}

void DayButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect());
    QColor background = backgroundColour();
    // darker(108) divides the brightness by 1.08 while the button is held down.
    if (isDown())
        background = background.darker(108);
    painter.fillRect(area, background);
    if (underMouse()) {
        // A soft ring marks the day under the pointer without changing its colours.
        painter.setPen(QPen(QColor(28, 85, 151, 110), 1.5));
        painter.drawRoundedRect(area.adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
    painter.setPen(textColour());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void DayButton::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT hovered();
    QPushButton::mouseMoveEvent(event);
}

void DayButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    // Repainted on enter and leave, because underMouse decides both the ring and the text colour.
    update();
}

void DayButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    update();
}

} // namespace orvo::calendar
