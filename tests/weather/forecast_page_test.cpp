/*
 * Tests the two forecast parsers without any network. The first is the classic page, given as GBK
 * bytes or as a decoded string; the second is the JSON service's answer, read against a list of
 * cities. The page cases fix how records are cut out of the script: their order, whole-number ids,
 * skipped short records and where the wind text ends. They also fix how a day's picture comes from
 * its image path or, failing that, its weather text. The JSON cases fix how weather codes, wind
 * speeds and directions map to texts and pictures, which answers are rejected, and the single
 * request URL for all cities.
 */
#include "weather/forecastfixtures.h"
#include "weather/forecastpage.h"
#include "weather/openmeteo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvo::weather {
namespace {

using test::gbkPage;

TEST(ForecastPage, ThreeRecordsInPageOrderWithEveryField)
{
    // The fixture page is GBK-encoded as the service sent it, so this goes through the byte entry
    // point.
    const ForecastList records = parseForecastPageBytes(gbkPage(test::ThreeCityPage));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].city, QStringLiteral("北京"));
    EXPECT_EQ(records[1].city, QStringLiteral("上海"));
    EXPECT_EQ(records[2].city, QStringLiteral("广州"));

    const ForecastRecord &second = records[1];
    // The page gives 101020100.7; rounding would give 101020101, so the fraction is dropped.
    EXPECT_EQ(second.number, 101020100); // cut to a whole number
    EXPECT_EQ(second.first.date, QStringLiteral("12月13日"));
    EXPECT_EQ(second.first.weather, QStringLiteral("阴"));
    // The low and high fields, 5 and 9, are joined as "low℃ - high℃".
    EXPECT_EQ(second.first.temperature, QStringLiteral("5℃ - 9℃"));
    EXPECT_EQ(second.first.wind, QStringLiteral("东风2级"));
    EXPECT_EQ(second.second.date, QStringLiteral("12月14日"));
    EXPECT_EQ(second.second.weather, QStringLiteral("大雪"));
    EXPECT_EQ(second.second.temperature, QStringLiteral("-3℃ - 1℃"));
    // The last field carries the rest of the script up to the next record.
    EXPECT_EQ(second.second.wind, QStringLiteral("西北风5级"));
    EXPECT_EQ(records[0].first.temperature, QStringLiteral("12℃ - 20℃"));
}

TEST(ForecastPage, DayPicturesFromThePicturePathOrElseTheWeatherText)
{
    // Each day's picture follows its b-number; the path rules themselves are traced in
    // PictureTable.
    const ForecastList records = parseForecastPageBytes(gbkPage(test::ThreeCityPage));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].first.picture, Sunny);   // b0
    EXPECT_EQ(records[0].second.picture, Rain);   // b7
    EXPECT_EQ(records[1].first.picture, Cloudy);  // b2
    EXPECT_EQ(records[1].second.picture, Snow);   // b16
    EXPECT_EQ(records[2].first.picture, Rain);    // b4
    EXPECT_EQ(records[2].second.picture, Cloudy); // no /images/: "多云"
}

TEST(ForecastPage, ShortRecordsAreSkippedAndPagesWithoutMarksGiveNothing)
{
    // ShortRecordPage is UTF-8 and goes through the string entry point; its first record (断) has
    // only four fields and is dropped, while the whole record after it is kept.
    const ForecastList records = parseForecastPage(QString::fromUtf8(test::ShortRecordPage));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].city, QStringLiteral("杭州"));
    EXPECT_TRUE(parseForecastPageBytes(gbkPage(test::PageWithoutRecords)).isEmpty());
    // An empty string gives an empty list.
    EXPECT_TRUE(parseForecastPage({}).isEmpty());
    // A mark at the very end: an empty record, not a read past the text.
    EXPECT_TRUE(parseForecastPage(QStringLiteral("new Array(\"")).isEmpty());
}

TEST(ForecastPage, WindTextEndsAtTheFirstQuoteBeforeAParenthesis)
{
    // The wind field runs on to the next record. windText keeps what comes before the first quote
    // followed by ")", so inner quotes such as those in 北风"大"3级 stay. A field with no such pair is
    // kept whole, and one that starts with it gives an empty text.
    const struct {
        const char *field;
        const char *wind;
    } cases[] = {
        {"北风3级\");\na[1] = ", "北风3级"},
        {"北风\"大\"3级\")", "北风\"大\"3级"},
        {"微风", "微风"},
        {"\")", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(windText(QString::fromUtf8(c.field)), QString::fromUtf8(c.wind)) << c.field;
}

TEST(ForecastPage, PictureTable)
{
    // A file name under /images/ decides by its number, wherever /images/ sits in the path and
    // whatever the letter or extension. b99 and sun.gif fall back to the weather text. 晴转多云 is
    // Cloudy, not Sunny, though it starts with 晴.
    const struct {
        const char *path;
        const char *weather;
        int picture;
    } cases[] = {
        {"http://h/images/b0.gif", "", Sunny},
        {"/images/a1.gif", "", Cloudy},
        {"/images/weather/b18.png", "", Cloudy},
        {"/images/b6.gif", "", Snow},
        {"/images/b19.gif", "", Rain},
        {"/images/b31.gif", "", Cloudy},
        {"/images/b99.gif", "小雪", Snow},
        {"/images/sun.gif", "阵雨", Rain},
        {"", "晴转多云", Cloudy},
        {"", "晴", Sunny},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pictureForDay(QString::fromUtf8(c.path), QString::fromUtf8(c.weather)), c.picture)
            << c.path;
}

TEST(OpenMeteo, AnswerBecomesRecordsOfTheCitiesInOrder)
{
    // Only the first two built-in cities are used, so the answer's two places pair with 北京 and 天津
    // by position.
    const QList<City> cities = forecastCities().mid(0, 2);
    const Result<ForecastList> records = parseOpenMeteo(test::openMeteoAnswer(2), cities);
    ASSERT_TRUE(records.ok()) << records.error().toStdString();
    ASSERT_EQ(records->size(), 2);
    const ForecastRecord &first = records->at(0);
    EXPECT_EQ(first.city, QStringLiteral("北京"));
    EXPECT_EQ(records->at(1).city, QStringLiteral("天津"));
    // The first city's record gets number 1, where page records carry the page's id.
    EXPECT_EQ(first.number, 1);
    // 2026-12-13 becomes 12月13日 with its weekday appended; page dates carry no weekday.
    EXPECT_EQ(first.first.date, QStringLiteral("12月13日 星期日"));
    EXPECT_EQ(first.first.weather, QStringLiteral("阴"));
    EXPECT_EQ(first.first.picture, Cloudy);
    // The degrees are rounded to the nearest whole: -2.4 and 5.5 give -2 and 6, and the second
    // day's -6.6 and 0.2 give -7 and 0.
    EXPECT_EQ(first.first.temperature, QStringLiteral("-2℃ - 6℃"));
    // Code 3 gives 阴 and Cloudy; speed 22.0 at 350° gives 北风4级.
    EXPECT_EQ(first.first.wind, QStringLiteral("北风4级"));
    EXPECT_EQ(first.second.weather, QStringLiteral("中雪"));
    EXPECT_EQ(first.second.picture, Snow);
    EXPECT_EQ(first.second.temperature, QStringLiteral("-7℃ - 0℃"));
    // Speed 4.1 is below 12, so 微风 is shown with no direction.
    EXPECT_EQ(first.second.wind, QStringLiteral("微风"));
}

TEST(OpenMeteo, BrokenAnswersAreErrors)
{
    const QList<City> cities = forecastCities().mid(0, 2);
    EXPECT_FALSE(parseOpenMeteo("not json", cities).ok());
    // Three places for two cities is a mismatch, and a second place that is an empty object has no
    // daily data.
    EXPECT_FALSE(parseOpenMeteo(test::openMeteoAnswer(3), cities).ok()); // a place too many
    EXPECT_FALSE(parseOpenMeteo(R"([{"daily":{"time":["2026-12-13"]}},{}])", cities).ok());
    // One city: the service answers with an object, not an array.
    const QByteArray single = test::openMeteoAnswer(1).mid(1).chopped(1);
    // Stripping the outer brackets of a one-place answer leaves that place's bare object.
    EXPECT_TRUE(parseOpenMeteo(single, cities.mid(0, 1)).ok());
}

TEST(OpenMeteo, WindLevelsAndDirections)
{
    const struct {
        double speed;
        double direction;
        const char *text;
    } cases[] = {
        {0, 0, "微风"},         {11.9, 90, "微风"},   {12, 0, "北风3级"},
        {28, 44, "东北风4级"},  {38, 180, "南风5级"}, {61, 300, "西北风7级"},
        {130, 359, "北风12级"}, {20, -90, "西风4级"}, {20, std::nan(""), "4级"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(windTextOf(c.speed, c.direction), QString::fromUtf8(c.text))
            << c.speed << " " << c.direction;
}

TEST(OpenMeteo, WeatherCodes)
{
    const struct {
        int code;
        const char *text;
        int picture;
    } cases[] = {
        {0, "晴", Sunny},   {2, "多云", Cloudy}, {45, "雾", Cloudy},   {61, "小雨", Rain},
        {75, "大雪", Snow}, {86, "阵雪", Snow},  {95, "雷阵雨", Rain}, {42, "未知", Cloudy},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(weatherTextOfCode(c.code), QString::fromUtf8(c.text)) << c.code;
        EXPECT_EQ(pictureOfCode(c.code), c.picture) << c.code;
    }
}

TEST(OpenMeteo, NumbersOutOfRangeAreCheckedBeforeTheyAreUsed)
{
    const QList<City> cities = forecastCities().mid(0, 1);
    const QByteArray answer = test::openMeteoAnswer(1);
    // Codes no WMO table has are unknown weather, whatever their size.
    for (const char *code : {"1e300", "-1e300", "2147483648", "-1", "100", "3.5"}) {
        // Each value is beyond int, negative, above 99 or fractional; parsing must still succeed,
        // and only the first day becomes unknown.
        QByteArray json = answer;
        // Only the first day's code 3 is replaced; the second stays 73, so 中雪 shows the other day
        // is still read.
        json.replace("\"weather_code\":[3,", "\"weather_code\":[" + QByteArray(code) + ",");
        const Result<ForecastList> records = parseOpenMeteo(json, cities);
        ASSERT_TRUE(records.ok()) << code << ": " << records.error().toStdString();
        EXPECT_EQ(records->at(0).first.weather, QStringLiteral("未知")) << code;
        EXPECT_EQ(records->at(0).first.picture, Cloudy) << code;
        EXPECT_EQ(records->at(0).second.weather, QStringLiteral("中雪")) << code;
    }
    // A temperature no place has is no reading: the day is missing.
    QByteArray json = answer;
    // The first day's low -2.4 becomes 1e300; unlike a bad code, this fails the whole answer.
    json.replace("\"temperature_2m_min\":[-2.4,", "\"temperature_2m_min\":[1e300,");
    EXPECT_FALSE(parseOpenMeteo(json, cities).ok());
}

TEST(OpenMeteo, OneRequestForAllCities)
{
    const QList<City> cities = forecastCities();
    EXPECT_GE(cities.size(), 31);
    const QUrl url = openMeteoRequestUrl(QUrl(QStringLiteral("http://127.0.0.1:9/v1/forecast")), cities);
    const QString query = url.query(QUrl::FullyDecoded);
    // Latitudes are written with two decimals in city order; the first two are 39.90 and 39.13.
    EXPECT_TRUE(query.contains(QStringLiteral("latitude=39.90,39.13,"))) << query.toStdString();
    // Two forecast days match the record's first and second day.
    EXPECT_TRUE(query.contains(QStringLiteral("forecast_days=2")));
    // The base address's path is kept; the parameters go into the query.
    EXPECT_EQ(url.path(), QStringLiteral("/v1/forecast"));
}

} // namespace
} // namespace orvo::weather
