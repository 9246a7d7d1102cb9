#pragma once

#include <QAbstractButton>
#include <QIcon>

namespace orvo::ui {

// A button drawn entirely from pictures: one for its normal look, one while the
// mouse is over it or it is held down, one while it is disabled. Pictures are
// icons so that SVG artwork renders crisp at the button's size.
class PictureButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QIcon normalPicture READ normalPicture WRITE setNormalPicture)
    Q_PROPERTY(QIcon hotPicture READ hotPicture WRITE setHotPicture)
    Q_PROPERTY(QIcon disabledPicture READ disabledPicture WRITE setDisabledPicture)

public:
    explicit PictureButton(QWidget *parent = nullptr);

    QIcon normalPicture() const { return m_normal; }
    QIcon hotPicture() const { return m_hot; }
    QIcon disabledPicture() const { return m_disabled; }
    void setNormalPicture(const QIcon &picture);
    void setHotPicture(const QIcon &picture);
    void setDisabledPicture(const QIcon &picture);

    // The picture shown right now.
    QIcon currentPicture() const;
    bool isHot() const { return m_hotNow; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // The mouse moved over the button (for hint lines).
    void hovered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QIcon m_normal, m_hot, m_disabled;
    bool m_hotNow = false;
};

} // namespace orvo::ui
