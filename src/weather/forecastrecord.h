#pragma once

#include <QList>
#include <QString>

namespace orvo::weather {

// One day of a city's forecast as the window shows it.
struct ForecastDay {
    QString date;
    QString weather;
    QString temperature; // "12℃ - 20℃"
    QString wind;
    int picture = 0; // index into the five weather pictures
};

// One city of the forecast, in the order the source delivered it.
struct ForecastRecord {
    qint64 number = 0; // the tree item's value
    QString city;
    ForecastDay first;
    ForecastDay second;
};

using ForecastList = QList<ForecastRecord>;

// The five pictures, in the order of the picture list. The tree shows the
// second day's picture and Selected for the selected city, so Selected is not
// a kind of weather.
enum WeatherPicture { Sunny = 0, Cloudy = 1, Rain = 2, Snow = 3, Selected = 4 };

// "12℃ - 20℃": the low, then the high.
QString temperatureText(const QString &low, const QString &high);

} // namespace orvo::weather
