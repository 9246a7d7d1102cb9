#pragma once

#include <QLabel>
#include <QPixmap>

namespace orvo::ui {

// The picture in "file" drawn at "size" (device-independent pixels); null
// when the file cannot be read.
QPixmap renderPicture(const QString &file, QSize size, qreal pixelRatio);

// A label that shows an SVG picture filling its whole area, with its text,
// if any, over it. The picture file
// is read when the label is first painted, so a window does not wait for
// artwork before it can appear.
class PictureLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString picture READ picture WRITE setPicture)

public:
    explicit PictureLabel(QWidget *parent = nullptr);
    ~PictureLabel() override;

    QString picture() const { return m_picture; }
    void setPicture(const QString &file);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_picture;
    QPixmap m_rendered; // the picture at the label's current size
};

} // namespace orvo::ui
