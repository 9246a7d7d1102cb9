/*
 * Draws a swinging bell. A 40 ms timer steps a frame counter through a 40-frame cycle: for the
 * first 24 frames the bell swings along a fading sine, and for the last 16 it is still. Painting
 * rotates the painter about the bell's centre by tilt(). The timer runs only while the widget is
 * shown, and each showing restarts from frame 0.
 */
#include "calendar/alarmpicture.h"

#include "ui/picture.h"
#include <QPainter>

#include <cmath>

namespace orvo::calendar {
namespace {

constexpr int FrameMs = 40;
constexpr int RingingFrames = 24; // about a second of ringing...
constexpr int CycleFrames = 40;   // ...then a short pause
constexpr double MaxTilt = 14.0;
constexpr int BellSize = 104;

} // namespace

AlarmPicture::AlarmPicture(QWidget *parent)
    : QFrame(parent), m_bell(new ui::Picture(QStringLiteral(":/calendar/bell.svg"), this))
{
    m_frames.setInterval(FrameMs);
    connect(&m_frames, &QTimer::timeout, this, [this] {
        // Wraps at 40 frames, so one cycle is 40 × 40 ms = 1.6 s, of which 24 frames (0.96 s)
        // swing.
        m_frame = (m_frame + 1) % CycleFrames;
        update();
    });
}

double AlarmPicture::tilt() const
{
    if (m_frame >= RingingFrames)
        return 0.0;
    // For frame 6, fade is 1 − 6/24 = 0.75 and sin(7.8) ≈ 0.998, giving about 10.5°. Frame 0 gives
    // sin 0, so each burst starts upright.
    const double fade = 1.0 - double(m_frame) / RingingFrames;
    return MaxTilt * fade * std::sin(m_frame * 1.3);
}

void AlarmPicture::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pivot is the bell's own centre, 14 + 52 = 66 px down. Translating there, rotating and
    // translating back swings the bell about its middle.
    const QPointF pivot(width() / 2.0, 14 + BellSize / 2.0);
    painter.translate(pivot);
    painter.rotate(tilt());
    painter.translate(-pivot);
    // If the picture failed to load, only the frame is drawn.
    if (m_bell->isValid())
        m_bell->render(&painter, QRectF(pivot.x() - BellSize / 2.0, 14, BellSize, BellSize));
}

void AlarmPicture::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Restarting at frame 0 makes every showing begin with a fresh swing.
    m_frame = 0;
    m_frames.start();
}

void AlarmPicture::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    m_frames.stop();
}

} // namespace orvo::calendar
