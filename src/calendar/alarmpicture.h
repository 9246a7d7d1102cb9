#pragma once

#include <QFrame>
#include <QTimer>

namespace orvo::ui {
class Picture;
}

namespace orvo::calendar {

// The ringing alarm clock of the alert page: it swings to and fro while it is
// shown, in short bursts.
class AlarmPicture : public QFrame {
    Q_OBJECT
public:
    explicit AlarmPicture(QWidget *parent = nullptr);

    // The tilt of the bell in degrees right now.
    double tilt() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ui::Picture *m_bell;
    QTimer m_frames;
    int m_frame = 0;
};

} // namespace orvo::calendar
