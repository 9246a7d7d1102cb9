#include "weather/weathersource.h"

#include "core/settings.h"
#include "weather/forecastpage.h"
#include "weather/openmeteo.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace orvo::weather {
namespace {

constexpr int WeatherSettings = 3; // "天气预报设置"

} // namespace

WeatherSource weatherSourceFromSettings()
{
    WeatherSource source;
    const QString kind = ReadSetting(WeatherSettings, QString::fromUtf8(SourceKindKey), {}).trimmed();
    source.kind =
        kind == QString::fromUtf8(PageKindValue) ? WeatherSource::Kind::Page : WeatherSource::Kind::OpenMeteo;
    const QString fallback = QString::fromUtf8(
        source.kind == WeatherSource::Kind::Page ? DefaultPageAddress : DefaultServiceAddress);
    const QString address = ReadSetting(WeatherSettings, QString::fromUtf8(SourceAddressKey), {}).trimmed();
    source.address = QUrl(address.isEmpty() ? fallback : address);
    return source;
}

ForecastList recordsFromAnswer(const WeatherSource &source, const QByteArray &body)
{
    if (source.kind == WeatherSource::Kind::Page)
        return parseForecastPageBytes(body);
    return parseOpenMeteo(body, forecastCities()).valueOr({});
}

ForecastFetch::ForecastFetch(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

ForecastFetch::~ForecastFetch()
{
    if (m_reply)
        m_reply->disconnect(this);
}

void ForecastFetch::start(const WeatherSource &source)
{
    cancel();
    m_source = source;
    const QUrl url = source.kind == WeatherSource::Kind::Page
                         ? source.address
                         : openMeteoRequestUrl(source.address, forecastCities());
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeout);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > MaxAnswerBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, &ForecastFetch::replyFinished);
}

void ForecastFetch::cancel()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    Q_EMIT finished({});
}

void ForecastFetch::replyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    ForecastList records;
    if (reply->error() == QNetworkReply::NoError)
        records = recordsFromAnswer(m_source, reply->readAll());
    Q_EMIT finished(records);
}

} // namespace orvo::weather
