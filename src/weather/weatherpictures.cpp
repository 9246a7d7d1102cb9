/*
 * Renders the SVG weather pictures into 23 x 23 pixmaps on white and pairs them into tree icons.
 */
#include "weather/weatherpictures.h"

#include "weather/forecastrecord.h"

#include "ui/picture.h"
#include <QPainter>

namespace orvo::weather {

QPixmap weatherPicture(int index)
{
    // Out-of-range indexes fall back to Sunny, so -1 or 7 draws picture 0.
    const int at = index >= Sunny && index <= Selected ? index : Sunny;
    QPixmap picture(23, 23);
    picture.fill(Qt::white);
    ui::Picture renderer(QStringLiteral(":/weather/picture_%1.svg").arg(at));
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(0, 0, 23, 23));
    painter.end();
    return picture;
}

QIcon cityIcon(int picture)
{
    QIcon icon;
    icon.addPixmap(weatherPicture(picture), QIcon::Normal);
    icon.addPixmap(weatherPicture(Selected), QIcon::Selected);
    return icon;
}

} // namespace orvo::weather
