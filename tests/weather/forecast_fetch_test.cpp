/*
 * Checks ForecastFetch end to end against a LocalHttpServer on 127.0.0.1. Each test serves, hangs,
 * trickles or streams an endless answer for a path, then starts a fetch and reads the ForecastList
 * carried by the single finished signal. Every failure is expected to end with that one signal
 * carrying an empty list: an error status, an unknown path, a page without records, a time-out or
 * a refused port. One test drives the network backend directly to see an over-long body rejected.
 * The last test reads the weather source from settings, first with nothing written and then after
 * both keys are written.
 */
#include "weather/forecastfixtures.h"
#include "weather/localhttpserver.h"
#include "weather/openmeteo.h"
#include "weather/weathersource.h"

#include "core/settings.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <optional>

#include <gtest/gtest.h>

namespace orvo::weather {
namespace {

class ForecastFetchTest : public testing::Test {
protected:
    // The records of one fetch, waiting at most a few seconds.
    ForecastList fetch(const WeatherSource &source, int timeout = 5000)
    {
        // The spy is attached before start, so a finished signal emitted during start itself would
        // still be counted.
        ForecastFetch fetcher;
        fetcher.setTimeout(timeout);
        QSignalSpy done(&fetcher, &ForecastFetch::finished);
        fetcher.start(source);
        // The wait allows 10 s, twice the default time-out, so a fetch that never ends fails here
        // instead of hanging the test; the size check then requires exactly one emission.
        EXPECT_TRUE(done.wait(10000));
        EXPECT_EQ(done.size(), 1);
        EXPECT_FALSE(fetcher.running());
        // The list is the first argument of the first emission; when the wait failed the spy is
        // empty, and returning an empty list keeps callers from indexing into nothing.
        return done.isEmpty() ? ForecastList{} : done.first().first().value<ForecastList>();
    }

    WeatherSource page(const QString &path) const { return {WeatherSource::Kind::Page, server.url(path)}; }

    // Each test gets its own scratch run directory, so settings written in SourceFromSettings stay
    // with that test.
    test::ScratchRunDirectory runDir;
    test::LocalHttpServer server;
};

TEST_F(ForecastFetchTest, PageSourceGivesThePagesRecords)
{
    server.serve(QStringLiteral("/Weather/qqmini.html"), {200, test::gbkPage(test::ThreeCityPage)});
    const ForecastList records = fetch(page(QStringLiteral("/Weather/qqmini.html")));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[2].city, QStringLiteral("广州"));
    // The server records each target with its query, so one entry means exactly one GET was made.
    EXPECT_EQ(server.requests, QList<QByteArray>{"/Weather/qqmini.html"});
}

TEST_F(ForecastFetchTest, FailuresEndWithNoRecords)
{
    // The 500 answer carries a valid page, so an empty result shows that the status alone rejects
    // it.
    server.serve(QStringLiteral("/error"), {500, test::gbkPage(test::ThreeCityPage)});
    server.serve(QStringLiteral("/empty"), {200, test::gbkPage(test::PageWithoutRecords)});
    server.hang(QStringLiteral("/slow"));
    EXPECT_TRUE(fetch(page(QStringLiteral("/error"))).isEmpty());
    // /missing was never served, so the server answers 404.
    EXPECT_TRUE(fetch(page(QStringLiteral("/missing"))).isEmpty());
    EXPECT_TRUE(fetch(page(QStringLiteral("/empty"))).isEmpty());
    // The 300 ms time-out ends the hung request well inside fetch's 10 s wait.
    EXPECT_TRUE(fetch(page(QStringLiteral("/slow")), 300).isEmpty()); // the time-out
    // Port 1 on the loopback address normally has no listener, so the connection itself fails.
    EXPECT_TRUE(fetch({WeatherSource::Kind::Page, QUrl(QStringLiteral("http://127.0.0.1:1/x"))}).isEmpty());
}

TEST_F(ForecastFetchTest, TheTimeOutBoundsTheWholeFetchHoweverTheBytesCome)
{
    // The whole page would take a minute at one byte each 50 ms.
    server.trickle(QStringLiteral("/trickle"), test::gbkPage(test::ThreeCityPage), 50);
    QElapsedTimer timer;
    timer.start();
    // The 5 s bound against a 500 ms time-out means the limit cannot restart on each byte: at one
    // byte per 50 ms it would never fire.
    EXPECT_TRUE(fetch(page(QStringLiteral("/trickle")), 500).isEmpty());
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(ForecastFetchTest, AnAnswerIsCutOffAsItPassesTheLimit)
{
    // The endless answer has no length and keeps up to 1 MiB queued in 256 KiB chunks, so only the
    // client's byte limit can end it.
    server.endless(QStringLiteral("/endless"));
    Result<net::NetworkBackend *> network = net::networkBackend();
    ASSERT_TRUE(network.ok()) << network.error().toStdString();
    net::HttpOptions options;
    // 1 << 20 is 1 MiB; the request must fail once the body passes it.
    options.maxBytes = 1 << 20;
    // The optional tells "callback not yet called" apart from a stored result.
    std::optional<Result<QByteArray>> answer;
    std::unique_ptr<net::HttpRequest> request =
        (*network)->get(server.url(QStringLiteral("/endless")), options,
                        [&](const Result<QByteArray> &body) { answer.emplace(body); });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
    ASSERT_FALSE(answer->ok());
    // The error text must contain 过长, naming the too-long answer.
    EXPECT_TRUE(answer->error().contains(QStringLiteral("过长"))) << answer->error().toStdString();
}

TEST_F(ForecastFetchTest, CancelEndsAWaitingFetchAtOnce)
{
    server.hang(QStringLiteral("/slow"));
    ForecastFetch fetcher;
    QSignalSpy done(&fetcher, &ForecastFetch::finished);
    fetcher.start(page(QStringLiteral("/slow")));
    EXPECT_TRUE(fetcher.running());
    // The signal count is checked right after cancel with no event loop in between, so finished
    // must be emitted before cancel returns.
    fetcher.cancel();
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(done.first().first().value<ForecastList>().isEmpty());
    EXPECT_FALSE(fetcher.running());
}

TEST_F(ForecastFetchTest, JsonServiceAskedOnceForAllCities)
{
    // The served answer holds one place per built-in city, so the record count must match the city
    // list.
    const qsizetype cities = forecastCities().size();
    server.serve(QStringLiteral("/v1/forecast"), {200, test::openMeteoAnswer(cities), "application/json"});
    const ForecastList records =
        fetch({WeatherSource::Kind::OpenMeteo, server.url(QStringLiteral("/v1/forecast"))});
    ASSERT_EQ(records.size(), cities);
    // Every place in the answer is the same, so 北京 first shows that records follow the city list's
    // order.
    EXPECT_EQ(records[0].city, QStringLiteral("北京"));
    ASSERT_EQ(server.requests.size(), 1);
    // All cities go into one request whose query starts with the latitude list.
    EXPECT_TRUE(server.requests[0].startsWith("/v1/forecast?latitude="));
}

TEST_F(ForecastFetchTest, SourceFromSettings)
{
    // With nothing written, the source is the JSON kind at DefaultServiceAddress.
    WeatherSource source = weatherSourceFromSettings();
    EXPECT_EQ(source.kind, WeatherSource::Kind::OpenMeteo);
    EXPECT_EQ(source.address, QUrl(QString::fromUtf8(DefaultServiceAddress)));

    // Writing the page kind and a page address switches the kind; port 8 checks that the address
    // is read as written.
    writeSetting(SourceKindSetting, QString::fromUtf8(PageKindValue));
    writeSetting(SourceAddressSetting, QStringLiteral("http://127.0.0.1:8/Weather/qqmini.html"));
    source = weatherSourceFromSettings();
    EXPECT_EQ(source.kind, WeatherSource::Kind::Page);
    EXPECT_EQ(source.address.port(), 8);
}

} // namespace
} // namespace orvo::weather
