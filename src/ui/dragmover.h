#pragma once

#include <QObject>
#include <QPoint>

class QMouseEvent;
class QWidget;

namespace orvo::ui {

// Lets the user move a window by dragging its background. Presses that reach
// the window itself (directly or passed on by a child such as a label) start
// the move, once the pointer travels with the button down, while the
// behaviour is switched on.
class DragMover : public QObject {
    Q_OBJECT
public:
    explicit DragMover(QWidget *window);

    void setDragEnabled(bool enabled) { m_enabled = enabled; }
    bool dragEnabled() const { return m_enabled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class State { Idle, Pressed, Dragging };
    bool pressed(const QMouseEvent *mouse);
    bool moved(const QMouseEvent *mouse);
    bool released();

    QWidget *m_window;
    bool m_enabled = true;
    State m_state = State::Idle;
    QPoint m_grab;
    QPoint m_pressAt;
};

} // namespace orvo::ui
