#pragma once

#include "weather/forecastrecord.h"

#include <QByteArray>

namespace orvo::weather {

// The forecast page of the classic service: one script array per city,
//   new Array("number","city","date","weather","low","high",".../images/b1.gif",
//             "wind","date","weather","low","high",".../images/b7.gif","wind")
// Each record starts at the mark new Array(" and runs up to the next mark;
// fields are cut at every "," (quote, comma, quote). Records with fewer than
// 14 fields cannot be read and are skipped.
ForecastList parseForecastPage(const QString &page);
// The page as it comes over the wire (GBK).
ForecastList parseForecastPageBytes(const QByteArray &body);

// The wind field holds the rest of the script after the wind text: the text
// before the first quote that a ")" follows.
QString windText(const QString &field);

// The picture for a picture path ("http://host/images/b7.gif") and, when the
// path names no picture we know, the day's weather text.
int pictureForDay(const QString &picturePath, const QString &weatherText);
// The picture for a weather text alone ("小雨转多云": the worse weather wins).
int pictureForWeatherText(const QString &weatherText);

} // namespace orvo::weather
