#pragma once

#include "launcher/itempicture.h"

#include <QImage>
#include <QWidget>

namespace orvo::launcher {

// A canvas for an item picture: a white drawing surface inside a one-pixel
// frame. What is drawn stays until the canvas is cleared, and the top-left
// part of the surface is what gets saved as the item's picture.
class PictureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PictureCanvas(QWidget *parent = nullptr);

    // Fills the surface with its white background.
    void clear();
    // Draws the picture at 0,0, scaled to size by size.
    void drawPicture(const QImage &picture, int size);
    const QImage &surface() const;
    // The top-left size by size pixels of the surface.
    RgbImage picture(int size) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The surface follows the widget's size, which a form sets before any
    // resize event arrives.
    void fitSurface() const;
    mutable QImage m_surface;
};

} // namespace orvo::launcher
