#pragma once

#include <QAbstractButton>
#include <QIcon>

#include <memory>

namespace orvo::ui {

// A button drawn entirely from pictures: one for its normal look, one while the
// mouse is over it or it is held down, one while it is disabled. Pictures are
// icons so that SVG artwork renders crisp at the button's size.
//
// Forms name the pictures by file (a resource path); a picture file is read
// only when the picture is first needed, so a window with many buttons opens
// without reading artwork it does not show yet.
class PictureButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString normalPicture READ normalPictureFile WRITE setNormalPicture)
    Q_PROPERTY(QString hotPicture READ hotPictureFile WRITE setHotPicture)
    Q_PROPERTY(QString disabledPicture READ disabledPictureFile WRITE setDisabledPicture)

public:
    explicit PictureButton(QWidget *parent = nullptr);

    QIcon normalPicture() const { return m_normal.icon(); }
    QIcon hotPicture() const { return m_hot.icon(); }
    QIcon disabledPicture() const { return m_disabled.icon(); }
    void setNormalPicture(const QIcon &picture);
    void setHotPicture(const QIcon &picture);
    void setDisabledPicture(const QIcon &picture);

    // The same pictures named by file, read when first needed.
    QString normalPictureFile() const { return m_normal.file; }
    QString hotPictureFile() const { return m_hot.file; }
    QString disabledPictureFile() const { return m_disabled.file; }
    void setNormalPicture(const QString &file);
    void setHotPicture(const QString &file);
    void setDisabledPicture(const QString &file);

    // Shows the hot or the disabled picture as the normal one from now on,
    // without reading its file before it is painted.
    enum class Look { Hot, Disabled };
    void setNormalPictureTo(Look look);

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
    // A picture given as an icon, or as a file read on first use.
    // Copies share the picture once it is read.
    struct Picture {
        QString file;
        std::shared_ptr<QIcon> loaded = std::make_shared<QIcon>();
        QIcon icon() const;
        void set(const QIcon &picture);
        void set(const QString &pictureFile);
    };

    template <typename Source> void change(Picture &picture, const Source &source);

    Picture m_normal, m_hot, m_disabled;
    bool m_hotNow = false;
};

} // namespace orvo::ui
