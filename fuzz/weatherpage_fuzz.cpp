// Forecast answers: the classic page (GBK script arrays) and the JSON
// service's answer. Reading any answer must not fault; every record read from
// a page has a city and two days whose texts hold no field separator, and a
// JSON answer gives one record per city or none.

#include "fuzzcheck.h"
#include "weather/forecastpage.h"
#include "weather/openmeteo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = orvo::fuzz::bytesOf(data, size);
    namespace weather = orvo::weather;
    const QString separator = QStringLiteral("\",\"");
    for (const weather::ForecastRecord &record : weather::parseForecastPageBytes(input)) {
        for (const weather::ForecastDay *day : {&record.first, &record.second}) {
            ORVO_FUZZ_CHECK(day->picture >= weather::Sunny && day->picture < weather::Selected);
            ORVO_FUZZ_CHECK(!day->weather.contains(separator) && !day->date.contains(separator));
            ORVO_FUZZ_CHECK(!day->wind.contains(QStringLiteral("\")")));
        }
        ORVO_FUZZ_CHECK(!record.city.contains(separator));
    }
    const QList<weather::City> cities = weather::forecastCities().mid(0, 2);
    const auto records = weather::parseOpenMeteo(input, cities);
    ORVO_FUZZ_CHECK(!records.ok() || records->size() == cities.size());
    return 0;
}
