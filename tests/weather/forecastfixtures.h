#pragma once

#include "core/gbk.h"

#include <QByteArray>
#include <QString>

namespace orvo::test {

// Forecast pages in the classic service's format, as the service sent them:
// GBK, a script before the first record, the rest of the script after the
// last wind text.
inline const char *const ThreeCityPage = R"page(<script language="javascript">
var a = new Array();
a[0] = new Array("101010100","北京","12月13日","晴转多云","12","20","http://w.example/images/b0.gif","北风3-4级")","12月14日","小雨","8","15","http://w.example/images/b7.gif","无持续风向微风");
a[1] = new Array("101020100.7","上海","12月13日","阴","5","9","http://w.example/images/b2.gif","东风2级")","12月14日","大雪","-3","1","http://w.example/images/b16.gif","西北风5级");
a[2] = new Array("101280101","广州","12月13日","雷阵雨","22","28","http://w.example/images/b4.gif","南风")","12月14日","多云","21","27","/img/unknown.gif","微风");
</script>)page";

// The first record lacks fields; the one after it is whole.
inline const char *const ShortRecordPage = R"page(x = new Array("1","断","12月13日","晴");
y = new Array("2","杭州","12月13日","晴","1","9","/images/b0.gif","微风")","12月14日","晴","2","10","/images/b0.gif","微风");)page";

inline const char *const PageWithoutRecords = "<html><body>服务维护中</body></html>";

inline QByteArray gbkPage(const char *utf8)
{
    return gbk::encode(QString::fromUtf8(utf8));
}

// The JSON service's answer for the cities of a list, every city with the
// same two days (a day's weather code, low, high, wind speed and direction).
inline QByteArray openMeteoAnswer(qsizetype cities)
{
    const QByteArray place = R"({"latitude":39.9,"longitude":116.4,"daily_units":{},"daily":{
        "time":["2026-12-13","2026-12-14"],"weather_code":[3,73],
        "temperature_2m_min":[-2.4,-6.6],"temperature_2m_max":[5.5,0.2],
        "wind_speed_10m_max":[22.0,4.1],"wind_direction_10m_dominant":[350,90]}})";
    QByteArray answer = "[";
    for (qsizetype i = 0; i < cities; ++i)
        answer += (i ? "," : "") + place;
    return answer + "]";
}

} // namespace orvo::test
