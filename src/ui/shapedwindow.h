#pragma once

#include <QImage>
#include <QRegion>

class QWidget;

namespace orvo::ui {

// The region of a picture's pixels that are not white (white is transparent),
// scaled to the given size.
QRegion regionFromPicture(const QImage &picture, const QSize &size);

// The outline picture in "file" drawn at "size" over white (white lies
// outside the window).
QImage outlinePicture(const QString &file, const QSize &size);

// Makes a window borderless and cuts its outline from the picture.
void cutWindowOutline(QWidget *window, const QImage &shape);

// A rounded-rectangle region with corner ellipses of the given size.
QRegion roundedRegion(const QRect &rect, int ellipseWidth, int ellipseHeight);

} // namespace orvo::ui
