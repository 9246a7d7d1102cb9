#include "ui/dragmover.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace orvo::ui {

DragMover::DragMover(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool DragMover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return pressed(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return moved(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return released();
    default:
        return false;
    }
}

// The move starts only once the pointer travels with the button down: a move
// handed to the window manager at the press itself would take the pointer
// away, and a double click would never arrive.
bool DragMover::pressed(const QMouseEvent *mouse)
{
    if (!m_enabled || mouse->button() != Qt::LeftButton)
        return false;
    m_state = State::Pressed;
    m_grab = mouse->globalPosition().toPoint() - m_window->pos();
    m_pressAt = mouse->globalPosition().toPoint();
    return true;
}

bool DragMover::moved(const QMouseEvent *mouse)
{
    const QPoint at = mouse->globalPosition().toPoint();
    switch (m_state) {
    case State::Idle:
        return false;
    case State::Pressed:
        if (!(mouse->buttons() & Qt::LeftButton)) {
            m_state = State::Idle;
            return false;
        }
        if ((at - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return true;
        // Prefer the window manager's own move; fall back to moving by hand.
        if (QWindow *handle = m_window->windowHandle(); handle && handle->startSystemMove()) {
            m_state = State::Idle;
            return true;
        }
        m_state = State::Dragging;
        [[fallthrough]];
    case State::Dragging:
        m_window->move(at - m_grab);
        return true;
    }
    return false;
}

bool DragMover::released()
{
    const bool mine = m_state != State::Idle;
    m_state = State::Idle;
    return mine;
}

} // namespace orvo::ui
