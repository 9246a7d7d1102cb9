#include "weather/forecastpage.h"

#include "core/gbk.h"
#include "core/text.h"

#include <array>

namespace orvo::weather {
namespace {

const QString RecordMark = QStringLiteral("new Array(\"");
const QString FieldSeparator = QStringLiteral("\",\"");
constexpr int FieldCount = 14;

// The service names its day pictures after the national weather codes
// (".../images/b7.gif" or "a7.gif" is code 7, light rain). Codes 0 to 31 in
// order, mapped to the four weather pictures: sunny; cloudy, overcast, fog,
// dust and sand; rain of any kind (thunder, freezing rain); snow and sleet.
constexpr std::array<int, 32> PictureOfCode = {
    Sunny, Cloudy, Cloudy, Rain, Rain,   Rain,   Snow,   Rain,   // 0-7
    Rain,  Rain,   Rain,   Rain, Rain,   Snow,   Snow,   Snow,   // 8-15
    Snow,  Snow,   Cloudy, Rain, Cloudy, Rain,   Rain,   Rain,   // 16-23
    Rain,  Rain,   Snow,   Snow, Snow,   Cloudy, Cloudy, Cloudy, // 24-31
};

// The code a picture path names: the digits of its file name after
// "/images/", -1 when there are none.
int codeOfPicture(const QString &path)
{
    const qsizetype at = path.lastIndexOf(QStringLiteral("/images/"));
    if (at < 0)
        return -1;
    QString name = path.mid(at + 8);
    name = name.mid(name.lastIndexOf(u'/') + 1);
    name = name.left(name.indexOf(u'.'));
    qsizetype digits = name.size();
    while (digits > 0 && name[digits - 1].isDigit() && name[digits - 1].unicode() < 128)
        --digits;
    if (digits == name.size() || name.size() - digits > 3)
        return -1;
    return name.mid(digits).toInt();
}

ForecastDay dayOf(const QStringList &fields, int first)
{
    ForecastDay day;
    day.date = fields[first];
    day.weather = fields[first + 1];
    day.temperature = temperatureText(fields[first + 2], fields[first + 3]);
    day.picture = pictureForDay(fields[first + 4], day.weather);
    day.wind = windText(fields[first + 5]);
    return day;
}

} // namespace

QString temperatureText(const QString &low, const QString &high)
{
    return low + QStringLiteral("℃ - ") + high + QStringLiteral("℃");
}

QString windText(const QString &field)
{
    const qsizetype end = field.indexOf(QStringLiteral("\")"));
    return end < 0 ? field : field.left(end);
}

int pictureForWeatherText(const QString &weatherText)
{
    if (weatherText.contains(u'雪'))
        return Snow;
    if (weatherText.contains(u'雨') || weatherText.contains(u'雷'))
        return Rain;
    for (QChar grey : {u'云', u'阴', u'雾', u'霾', u'沙', u'尘'})
        if (weatherText.contains(grey))
            return Cloudy;
    return Sunny;
}

int pictureForDay(const QString &picturePath, const QString &weatherText)
{
    const int code = codeOfPicture(picturePath);
    if (code >= 0 && code < int(PictureOfCode.size()))
        return PictureOfCode[size_t(code)];
    return pictureForWeatherText(weatherText);
}

ForecastList parseForecastPage(const QString &page)
{
    ForecastList records;
    qsizetype mark = page.indexOf(RecordMark);
    while (mark >= 0) {
        const qsizetype start = mark + RecordMark.size();
        const qsizetype next = page.indexOf(RecordMark, start);
        const QStringList fields = page.mid(start, next < 0 ? -1 : next - start).split(FieldSeparator);
        mark = next;
        if (fields.size() < FieldCount)
            continue;
        ForecastRecord record;
        record.number = leadingNumber(fields[0]);
        record.city = fields[1];
        record.first = dayOf(fields, 2);
        record.second = dayOf(fields, 8);
        records.append(record);
    }
    return records;
}

ForecastList parseForecastPageBytes(const QByteArray &body)
{
    return parseForecastPage(gbk::decode(body));
}

} // namespace orvo::weather
