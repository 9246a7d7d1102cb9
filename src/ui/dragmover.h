#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace orvo::ui {

// Lets the user move a window by dragging its background. Presses that reach
// the window itself (directly or passed on by a child such as a label) start
// the move while the behaviour is switched on.
class DragMover : public QObject {
    Q_OBJECT
public:
    explicit DragMover(QWidget *window);

    void setDragEnabled(bool enabled) { m_enabled = enabled; }
    bool dragEnabled() const { return m_enabled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_enabled = true;
    bool m_dragging = false;
    QPoint m_grab;
};

} // namespace orvo::ui
