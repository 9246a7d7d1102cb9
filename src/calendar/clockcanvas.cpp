/*
 * Paints the analog clock: first the dial picture scaled to the widget, then the hands of the face
 * last passed to setFace, which schedules the repaint.
 */
#include "calendar/clockcanvas.h"

#include "ui/picture.h"
#include <QPainter>

namespace orvo::calendar {
namespace {

QColor toColour(const Rgb &rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

void drawHand(QPainter &painter, const ClockHand &hand)
{
    painter.setPen(QPen(toColour(hand.colour), hand.penWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(ClockCentre, hand.end);
}

} // namespace

ClockCanvas::ClockCanvas(QWidget *parent)
    : QWidget(parent), m_dial(new ui::Picture(QStringLiteral(":/calendar/clock_dial.svg"), this))
{
    // Translucent, so the window's background shows around the dial.
    setAttribute(Qt::WA_TranslucentBackground);
}

void ClockCanvas::setFace(const ClockFace &face)
{
    m_face = face;
    update();
}

void ClockCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_dial->isValid())
        m_dial->render(&painter, QRectF(rect()));
    // A default face has no digital time, so hands are drawn only after the first setFace.
    if (m_face.digitalTime.isEmpty())
        return; // not drawn yet
    // The hub is drawn after the hour hand and before the minute and second hands, so those two
    // lie over it.
    drawHand(painter, m_face.hour);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(m_face.hub);
    drawHand(painter, m_face.minute);
    drawHand(painter, m_face.second);
}

} // namespace orvo::calendar
