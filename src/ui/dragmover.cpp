#include "ui/dragmover.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace orvo::ui {

DragMover::DragMover(QWidget *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

bool DragMover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_enabled || mouse->button() != Qt::LeftButton)
            return false;
        // Prefer the window manager's own move; fall back to moving by hand.
        if (QWindow *handle = m_window->windowHandle(); handle && handle->startSystemMove())
            return true;
        m_dragging = true;
        m_grab = mouse->globalPosition().toPoint() - m_window->pos();
        return true;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            m_window->move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_grab);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace orvo::ui
