#pragma once

#include "weather/forecastrecord.h"

#include "core/result.h"

#include <QByteArray>
#include <QUrl>

namespace orvo::weather {

// A city the forecast service is asked about.
struct City {
    const char *name; // UTF-8
    double latitude;
    double longitude;
};

// The built-in cities: the provincial capitals and other large cities, from
// north-east to south-west roughly as a reader of the list expects them.
QList<City> forecastCities();

// The one request for all cities: the service takes lists of coordinates.
QUrl openMeteoRequestUrl(const QUrl &base, const QList<City> &cities);

// The service's answer (a JSON array with one object per city, in request
// order; a single object for one city) as forecast records. An answer that
// is not JSON, or that lacks two days for a city, is an error.
Result<ForecastList> parseOpenMeteo(const QByteArray &json, const QList<City> &cities);

// WMO weather code to a Chinese weather text and one of the pictures.
QString weatherTextOfCode(int code);
int pictureOfCode(int code);
// "东北风3级", "微风" from the day's strongest wind (km/h) and its direction.
QString windTextOf(double kmPerHour, double directionDegrees);

} // namespace orvo::weather
