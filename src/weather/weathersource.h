#pragma once

#include "weather/forecastrecord.h"

#include "core/settings.h"
#include "net/network.h"

#include <QObject>
#include <QUrl>

#include <memory>

namespace orvo::weather {

// Where the forecast comes from. Both kinds give the same records, so the
// window never knows which one answered.
struct WeatherSource {
    enum class Kind { OpenMeteo, Page };
    Kind kind = Kind::OpenMeteo;
    QUrl address;
};

// Keys of "天气预报设置" in Config.ini:
//   "天气数据来源": "页面" for the classic forecast page, anything else (the
//     default) for the JSON forecast service;
//   "天气数据地址": the page's or the service's address (defaults below).
inline constexpr SettingKey SourceKindSetting{SettingsKind::Weather, u"天气数据来源", u""};
inline constexpr SettingKey SourceAddressSetting{SettingsKind::Weather, u"天气数据地址", u""};
inline constexpr const char *PageKindValue = "页面";
inline constexpr const char *DefaultServiceAddress = "https://api.open-meteo.com/v1/forecast";
// The classic service is gone; its page path is kept for a host that serves it.
inline constexpr const char *DefaultPageAddress = "http://weather.example.invalid/Weather/qqmini.html";

WeatherSource weatherSourceFromSettings();

// The records of an answer from a source; empty when the answer has none.
ForecastList recordsFromAnswer(const WeatherSource &source, const QByteArray &body);

// One fetch at a time from a source, asynchronous on the caller's thread.
// finished() always comes once per start(), with no records when the request
// failed (no answer, an HTTP error, the time-out, an answer too large: cut off
// as it passes the limit) or the
// answer held none. cancel() ends the request at once with no records.
class ForecastFetch : public QObject {
    Q_OBJECT
public:
    explicit ForecastFetch(QObject *parent = nullptr);
    ~ForecastFetch() override;

    void start(const WeatherSource &source);
    void cancel();
    bool running() const { return m_request != nullptr; }

    // Bounds the whole fetch, not only each wait for more bytes.
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }

    // A forecast page is a few kilobytes; anything beyond this is not one.
    static constexpr qint64 MaxAnswerBytes = 4 * 1024 * 1024;

Q_SIGNALS:
    void finished(const orvo::weather::ForecastList &records);

private:
    void answered(const Result<QByteArray> &body);

    std::unique_ptr<net::HttpRequest> m_request;
    WeatherSource m_source;
    int m_timeout = 20000;
};

} // namespace orvo::weather
