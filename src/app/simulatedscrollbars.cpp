/*
 * Moves a simulated scroll bar's thumb and content box to follow the pointer. A 100 ms timer reads
 * the pointer's screen y on each tick and places the active bar's thumb, then slides its content
 * box to match; the sidebarlogic helpers do the arithmetic. Each call fetches the bar's controls
 * afresh from the callback given at construction. A press sets the active bar and grab offset and
 * starts the timer. releaseThumb only clears the dragging flag so the next tick stops the timer,
 * while releaseTrack stops it at once.
 */
#include "app/simulatedscrollbars.h"

#include "app/sidebarlogic.h"

#include <QCursor>
#include <QWidget>

namespace orvo::sidebar {

SimulatedScrollBars::SimulatedScrollBars(QWidget *window, PartsOf parts)
    : QObject(window), m_window(window), m_parts(std::move(parts))
{
    // The member timer is made a child of this object, so findChild can reach it by the name set
    // next.
    m_timer.setParent(this);
    m_timer.setObjectName(QStringLiteral("时钟_模拟滚动条控制"));
    m_timer.setInterval(100);
    // The tick reads the pointer position itself rather than a mouse event, so the drag keeps
    // following the pointer outside the window.
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(QCursor::pos().y()); });
}

int SimulatedScrollBars::windowTop() const
{
    return m_window->mapToGlobal(QPoint(0, 0)).y();
}

void SimulatedScrollBars::pressThumb(ScrollBar bar, int mouseY)
{
    m_dragging = true;
    const ScrollBarParts parts = m_parts(bar);
    // The grab offset is where inside the thumb the pointer caught it, in window terms: pointer y
    // 500, window top 100, panel y 200 and thumb y 30 give 170.
    m_grabOffset = mouseY - windowTop() - parts.panel->y() - parts.thumb->y();
    m_active = bar;
    m_timer.start(100);
}

void SimulatedScrollBars::pressTrack(ScrollBar bar)
{
    // A track press uses a fixed grab offset of 5 instead of one measured from the thumb.
    m_grabOffset = 5;
    m_active = bar;
    m_dragging = true;
    m_timer.start(100);
}

void SimulatedScrollBars::releaseThumb()
{
    // Only the flag is cleared: the timer runs one more tick, which places the thumb at the
    // release position and then stops itself.
    m_dragging = false;
}

void SimulatedScrollBars::releaseTrack()
{
    // Stops at once, with no final tick.
    m_timer.stop();
}

void SimulatedScrollBars::tick(int mouseY)
{
    // Always works on the bar of the most recent press.
    const ScrollBarParts parts = m_parts(m_active);
    m_thumbOffset = thumbOffsetFor(mouseY, windowTop(), parts.panel->y(), m_grabOffset);
    const int thumbTop = thumbTopFor(m_thumbOffset);
    parts.thumb->move(parts.thumb->x(), thumbTop);
    parts.content->move(parts.content->x(),
                        contentTopFor(parts.content->height(), parts.viewport->height(), thumbTop));
    // The bar is positioned before the timer stops, so a released thumb still gets its last move.
    if (!m_dragging)
        m_timer.stop();
}

void SimulatedScrollBars::reset(ScrollBar bar)
{
    const ScrollBarParts parts = m_parts(bar);
    parts.thumb->move(parts.thumb->x(), ThumbTopMin);
    parts.content->move(parts.content->x(), 0);
}

} // namespace orvo::sidebar
