/*
 * Reads the forecast source from settings, fetches it through the network backend and parses the
 * answer with the page or JSON reader its kind calls for. ForecastFetch holds at most one request;
 * start cancels any earlier one, and a missing backend is reported by a queued finished signal
 * with no records.
 */
#include "weather/weathersource.h"

#include "core/settings.h"
#include "weather/forecastpage.h"
#include "weather/openmeteo.h"

#include <QMetaObject>

namespace orvo::weather {
WeatherSource weatherSourceFromSettings()
{
    WeatherSource source;
    const QString kind = readSetting(SourceKindSetting).trimmed();
    // Only the exact page value selects the page; an empty or any other value selects the JSON
    // service.
    source.kind =
        kind == QString::fromUtf8(PageKindValue) ? WeatherSource::Kind::Page : WeatherSource::Kind::OpenMeteo;
    const QString fallback = QString::fromUtf8(
        source.kind == WeatherSource::Kind::Page ? DefaultPageAddress : DefaultServiceAddress);
    const QString address = readSetting(SourceAddressSetting).trimmed();
    source.address = QUrl(address.isEmpty() ? fallback : address);
    return source;
}

ForecastList recordsFromAnswer(const WeatherSource &source, const QByteArray &body)
{
    if (source.kind == WeatherSource::Kind::Page)
        return parseForecastPageBytes(body);
    // A failed parse becomes an empty list, the same as an answer with no records.
    return parseOpenMeteo(body, forecastCities()).valueOr({});
}

ForecastFetch::ForecastFetch(QObject *parent) : QObject(parent) {}

ForecastFetch::~ForecastFetch() = default;

void ForecastFetch::start(const WeatherSource &source)
{
    // Ending the old request emits its finished with no records before the new one is set up.
    cancel();
    m_source = source;
    const QUrl url = source.kind == WeatherSource::Kind::Page
                         ? source.address
                         : openMeteoRequestUrl(source.address, forecastCities());
    Result<net::NetworkBackend *> network = net::networkBackend();
    if (!network) {
        // Reported like any failed request: once, after start() has returned.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT finished({}); }, Qt::QueuedConnection);
        return;
    }
    net::HttpOptions options;
    options.timeoutMs = m_timeout;
    options.deadlineMs = m_timeout; // a forecast is small: the time-out bounds the whole fetch
    options.maxBytes = MaxAnswerBytes;
    m_request = (*network)->get(url, options, [this](const Result<QByteArray> &body) { answered(body); });
}

void ForecastFetch::cancel()
{
    if (!m_request)
        return;
    // Cleared before the signal, so running() is already false in slots that react to finished.
    m_request.reset();
    Q_EMIT finished({});
}

void ForecastFetch::answered(const Result<QByteArray> &body)
{
    m_request.reset();
    ForecastList records;
    if (body)
        records = recordsFromAnswer(m_source, *body);
    Q_EMIT finished(records);
}

} // namespace orvo::weather
