#pragma once

#include <QLabel>

#include <memory>

class QSvgRenderer;

namespace orvo::ui {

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
    std::unique_ptr<QSvgRenderer> m_renderer;
};

} // namespace orvo::ui
