#pragma once

#include <QColor>
#include <QPushButton>

namespace orvo::calendar {

// A day of the month grid. It is found by its tag (the day number) and draws
// itself from a small colour set: text when idle, under the mouse and with the
// focus; background when idle and with the focus.
class DayButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)

public:
    struct Colours {
        QColor idleText{Qt::black};
        QColor hoverText{Qt::black};
        QColor focusText{Qt::black};
        QColor idleBackground{Qt::white};
        QColor focusBackground{Qt::white};
        friend bool operator==(const Colours &, const Colours &) = default;
    };

    explicit DayButton(QWidget *parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    const Colours &colours() const { return m_colours; }
    void setColours(const Colours &colours);

    // What the button shows right now, given the mouse and the focus.
    QColor textColour() const;
    QColor backgroundColour() const;

    // Another button like this one (same parent, size, font and colours) with
    // the given tag as its tag and caption.
    DayButton *copyAs(int tag) const;

Q_SIGNALS:
    // The mouse moved over the button.
    void hovered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_tag = 0;
    Colours m_colours;
};

} // namespace orvo::calendar
