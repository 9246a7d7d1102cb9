/*
 * Builds one forecast request for a fixed list of cities and turns the service's JSON answer into
 * forecast records. All coordinates go out as comma lists in city order, and the answer's places
 * are matched back to cities by position. Each place must give two days with a date, a weather
 * code and both temperatures, or the whole answer fails. Codes become a Chinese text and a
 * picture, and wind becomes a Beaufort level text.
 */
#include "weather/openmeteo.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrlQuery>

#include <array>
#include <cmath>

namespace orvo::weather {
namespace {

// This order is the order of the request's coordinate lists and so of the records; parseOpenMeteo
// names each answer place after the city at the same index.
constexpr City Cities[] = {
    {"北京", 39.90, 116.41},     {"天津", 39.13, 117.20}, {"石家庄", 38.04, 114.51}, {"太原", 37.87, 112.55},
    {"呼和浩特", 40.84, 111.75}, {"沈阳", 41.81, 123.43}, {"大连", 38.91, 121.61},   {"长春", 43.82, 125.32},
    {"哈尔滨", 45.80, 126.53},   {"上海", 31.23, 121.47}, {"南京", 32.06, 118.80},   {"苏州", 31.30, 120.59},
    {"杭州", 30.27, 120.16},     {"宁波", 29.87, 121.54}, {"合肥", 31.82, 117.23},   {"福州", 26.07, 119.30},
    {"厦门", 24.48, 118.09},     {"南昌", 28.68, 115.86}, {"济南", 36.65, 117.12},   {"青岛", 36.07, 120.38},
    {"郑州", 34.75, 113.63},     {"武汉", 30.59, 114.31}, {"长沙", 28.23, 112.94},   {"广州", 23.13, 113.26},
    {"深圳", 22.54, 114.06},     {"南宁", 22.82, 108.37}, {"海口", 20.04, 110.20},   {"重庆", 29.56, 106.55},
    {"成都", 30.57, 104.07},     {"贵阳", 26.65, 106.63}, {"昆明", 25.04, 102.71},   {"拉萨", 29.65, 91.17},
    {"西安", 34.34, 108.94},     {"兰州", 36.06, 103.83}, {"西宁", 36.62, 101.78},   {"银川", 38.49, 106.23},
    {"乌鲁木齐", 43.83, 87.62},  {"香港", 22.32, 114.17}, {"澳门", 22.20, 113.54},   {"台北", 25.03, 121.57},
};

// Joined with commas into the request's daily parameter; dayOf reads these same names back from
// each place.
const QStringList DailyFields = {QStringLiteral("weather_code"), QStringLiteral("temperature_2m_min"),
                                 QStringLiteral("temperature_2m_max"), QStringLiteral("wind_speed_10m_max"),
                                 QStringLiteral("wind_direction_10m_dominant")};

// Two decimals per coordinate, so Beijing's latitude goes out as "39.90".
QString coordinateList(const QList<City> &cities, bool latitude)
{
    QStringList parts;
    for (const City &city : cities)
        parts << QString::number(latitude ? city.latitude : city.longitude, 'f', 2);
    return parts.join(u',');
}

const QString WeekDays[] = {QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
                            QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
                            QStringLiteral("星期日")};

// dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the minus one into WeekDays. Text that
// is not an ISO date is shown as it came.
QString dateText(const QString &isoDate)
{
    const QDate date = QDate::fromString(isoDate, Qt::ISODate);
    if (!date.isValid())
        return isoDate;
    return QStringLiteral("%1月%2日 %3")
        .arg(date.month())
        .arg(date.day())
        .arg(WeekDays[date.dayOfWeek() - 1]);
}

// Rounds half away from zero: 12.5 shows as 13, -0.5 as -1.
QString degrees(double value)
{
    return QString::number(std::lround(value));
}

// The value of a daily series at a day, or NaN when the series lacks it.
double rawValueAt(const QJsonObject &daily, const QString &series, int day)
{
    // A missing series, a JSON null or a day past the array's end all give a non-double value and
    // so NaN.
    const QJsonValue value = daily.value(series).toArray().at(day);
    return value.isDouble() ? value.toDouble() : std::nan("");
}

// A reading of a daily series, NaN also for a number no forecast has (a
// temperature of 1e300 is no reading, and rounding it would leave the range
// of the integer types).
double valueAt(const QJsonObject &daily, const QString &series, int day)
{
    constexpr double Plausible = 1e6;
    const double number = rawValueAt(daily, series, day);
    // NaN fails the comparison and stays NaN; 2e6 becomes NaN too.
    return std::fabs(number) <= Plausible ? number : std::nan("");
}

// WMO weather codes are whole numbers from 0 to 99; anything else the service
// sends is unknown, checked before it is turned into an int.
int weatherCodeOf(double value)
{
    // Written negated so that NaN, which fails every comparison, counts as unknown; 3.5 fails the
    // floor test.
    if (!(value >= 0 && value <= 99) || value != std::floor(value))
        return -1;
    return int(value);
}

std::optional<ForecastDay> dayOf(const QJsonObject &daily, int day)
{
    const QJsonValue date = daily.value(QStringLiteral("time")).toArray().at(day);
    // Read raw, without the plausibility cut, since weatherCodeOf rejects anything outside 0 to 99
    // itself.
    double code = rawValueAt(daily, QStringLiteral("weather_code"), day);
    if (std::isnan(code)) // the series' older name
        code = rawValueAt(daily, QStringLiteral("weathercode"), day);
    const double low = valueAt(daily, QStringLiteral("temperature_2m_min"), day);
    const double high = valueAt(daily, QStringLiteral("temperature_2m_max"), day);
    if (!date.isString() || std::isnan(code) || std::isnan(low) || std::isnan(high))
        return std::nullopt;
    ForecastDay result;
    result.date = dateText(date.toString());
    // A code that weatherCodeOf rejects becomes -1: unknown text and the Cloudy picture.
    result.weather = weatherTextOfCode(weatherCodeOf(code));
    result.picture = pictureOfCode(weatherCodeOf(code));
    result.temperature = temperatureText(degrees(low), degrees(high));
    result.wind = windTextOf(valueAt(daily, QStringLiteral("wind_speed_10m_max"), day),
                             valueAt(daily, QStringLiteral("wind_direction_10m_dominant"), day));
    return result;
}

} // namespace

QList<City> forecastCities()
{
    return QList<City>(std::begin(Cities), std::end(Cities));
}

// Replaces any query the base address had. The timezone decides where each day begins; two days
// fill a record's two days.
QUrl openMeteoRequestUrl(const QUrl &base, const QList<City> &cities)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("latitude"), coordinateList(cities, true));
    query.addQueryItem(QStringLiteral("longitude"), coordinateList(cities, false));
    query.addQueryItem(QStringLiteral("daily"), DailyFields.join(u','));
    query.addQueryItem(QStringLiteral("timezone"), QStringLiteral("Asia/Shanghai"));
    query.addQueryItem(QStringLiteral("forecast_days"), QStringLiteral("2"));
    QUrl url = base;
    url.setQuery(query);
    return url;
}

Result<ForecastList> parseOpenMeteo(const QByteArray &json, const QList<City> &cities)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (document.isNull())
        return failure(QStringLiteral("The forecast is not JSON: %1").arg(error.errorString()));
    // array() is empty for an object document, so a single-city object becomes a one-element
    // array.
    QJsonArray places = document.array();
    if (document.isObject())
        places.append(document.object());
    // Places pair with cities by position, so two cities and three places cannot be paired and
    // fail.
    if (places.size() != cities.size())
        return failure(
            QStringLiteral("The forecast has %1 places for %2 cities").arg(places.size()).arg(cities.size()));
    ForecastList records;
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QJsonObject daily = places.at(i).toObject().value(QStringLiteral("daily")).toObject();
        const std::optional<ForecastDay> first = dayOf(daily, 0);
        const std::optional<ForecastDay> second = dayOf(daily, 1);
        if (!first || !second)
            return failure(QStringLiteral("The forecast lacks two days for place %1").arg(i + 1));
        // Numbers run from 1 in city order: the third city gets 3.
        records.append({i + 1, QString::fromUtf8(cities[i].name), *first, *second});
    }
    return records;
}

QString weatherTextOfCode(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("晴");
    case 1:
        return QStringLiteral("晴间多云");
    case 2:
        return QStringLiteral("多云");
    case 3:
        return QStringLiteral("阴");
    case 45:
    case 48:
        return QStringLiteral("雾");
    case 51:
    case 53:
    case 55:
        return QStringLiteral("毛毛雨");
    case 56:
    case 57:
    case 66:
    case 67:
        return QStringLiteral("冻雨");
    case 61:
        return QStringLiteral("小雨");
    case 63:
        return QStringLiteral("中雨");
    case 65:
        return QStringLiteral("大雨");
    case 71:
    case 77:
        return QStringLiteral("小雪");
    case 73:
        return QStringLiteral("中雪");
    case 75:
        return QStringLiteral("大雪");
    case 80:
    case 81:
        return QStringLiteral("阵雨");
    case 82:
        return QStringLiteral("暴雨");
    case 85:
    case 86:
        return QStringLiteral("阵雪");
    case 95:
        return QStringLiteral("雷阵雨");
    case 96:
    case 99:
        return QStringLiteral("雷阵雨伴有冰雹");
    default:
        return QStringLiteral("未知");
    }
}

// Banded: 0 and 1 sunny, 2 to 50 grey, 71 to 77 and 85, 86 snow, the rest of 51 to 99 rain, so
// freezing rain (66) is Rain.
int pictureOfCode(int code)
{
    if (code < 0 || code > 99) // unknown: neither fair nor foul
        return Cloudy;
    if (code <= 1)
        return Sunny;
    if (code < 51)
        return Cloudy;
    if ((code >= 71 && code <= 77) || code == 85 || code == 86)
        return Snow;
    return Rain;
}

QString windTextOf(double kmPerHour, double directionDegrees)
{
    // Upper bounds (km/h) of the Beaufort levels 0 to 11.
    static constexpr std::array<double, 12> LevelBelow = {1, 6, 12, 20, 29, 39, 50, 62, 75, 89, 103, 118};
    static const QString Directions[] = {
        QStringLiteral("北"), QStringLiteral("东北"), QStringLiteral("东"), QStringLiteral("东南"),
        QStringLiteral("南"), QStringLiteral("西南"), QStringLiteral("西"), QStringLiteral("西北")};
    if (std::isnan(kmPerHour))
        return {};
    int level = 0;
    // The level counts the bounds the speed reaches: 25 km/h passes 1, 6, 12 and 20 and stops
    // below 29, giving level 4; 118 and above is 12.
    while (level < int(LevelBelow.size()) && kmPerHour >= LevelBelow[size_t(level)])
        ++level;
    QString direction;
    if (!std::isnan(directionDegrees) && std::isfinite(directionDegrees)) {
        // Shifts by half a sector and folds negatives into 0 to 360 so each 45-degree sector
        // centres on its direction: 350 becomes 12.5, north; 100 becomes 122.5, east.
        const double turned = std::fmod(std::fmod(directionDegrees, 360.0) + 360.0 + 22.5, 360.0);
        direction = Directions[int(turned / 45.0) % 8];
    }
    // Chinese forecasts give light air and breezes below level 3 no direction.
    if (level <= 2 || direction.isEmpty())
        return level <= 2 ? QStringLiteral("微风") : QStringLiteral("%1级").arg(level);
    // Reached with level 3 or more and a direction: 15 km/h from the north-east gives "东北风3级".
    return direction + QStringLiteral("风%1级").arg(level);
}

} // namespace orvo::weather
