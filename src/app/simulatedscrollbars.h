#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace orvo::sidebar {

// The sidebar's two panels that scroll with a simulated bar.
enum class ScrollBar { NetworkTools, ComputerTools };

// The controls of one simulated scroll bar: its thumb, the panel it sits on,
// the viewport and the content box that moves inside it.
struct ScrollBarParts {
    QWidget *thumb;
    QWidget *panel;
    QWidget *viewport;
    QWidget *content;
};

// Drives the simulated scroll bars with one 100 ms timer that follows the
// pointer. A thumb held with the left button drags until the button really
// comes up; a press on a track moves its bar until the press ends.
class SimulatedScrollBars : public QObject {
    Q_OBJECT
public:
    using PartsOf = std::function<ScrollBarParts(ScrollBar)>;
    // window: the window whose top the pointer's position is measured from.
    SimulatedScrollBars(QWidget *window, PartsOf parts);

    void pressThumb(ScrollBar bar, int mouseY);
    void pressTrack(ScrollBar bar);
    void releaseThumb();
    void releaseTrack();
    // One step of the timer, for the pointer's vertical screen position.
    void tick(int mouseY);
    // The thumb at its top, the content at its start.
    void reset(ScrollBar bar);

    bool dragging() const { return m_dragging; }
    ScrollBar active() const { return m_active; }
    int grabOffset() const { return m_grabOffset; }

private:
    int windowTop() const;

    QWidget *m_window;
    PartsOf m_parts;
    QTimer m_timer;
    bool m_dragging = false;
    ScrollBar m_active = ScrollBar::ComputerTools;
    int m_grabOffset = 0;
    int m_thumbOffset = 0;
};

} // namespace orvo::sidebar
