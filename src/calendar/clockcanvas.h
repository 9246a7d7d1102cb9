#pragma once

#include "calendar/clockface.h"

#include <QWidget>

namespace orvo::ui {
class Picture;
}

namespace orvo::calendar {

// The canvas of the analog clock: a dial with the hands of the last face
// drawn onto it.
class ClockCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ClockCanvas(QWidget *parent = nullptr);

    void setFace(const ClockFace &face);
    const ClockFace &face() const { return m_face; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ClockFace m_face;
    ui::Picture *m_dial;
};

} // namespace orvo::calendar
