#pragma once

#include "weather/forecastrecord.h"
#include "weather/weathersource.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace orvo::ui {
class Picture;
}

namespace Ui {
class WeatherWindow;
}

namespace orvo::weather {

// The two-day forecast of a list of cities. The forecast is fetched when the
// window opens and on demand, without blocking the window; the city named in
// the search box is remembered and selected again at the next opening.
class WeatherWindow : public QWidget {
    Q_OBJECT
public:
    // The source is read from the settings at every refresh unless given.
    using SourceProvider = std::function<WeatherSource()>;
    explicit WeatherWindow(QWidget *parent = nullptr, SourceProvider source = {});
    ~WeatherWindow() override;

    // Fetches the forecast again; ignored while a fetch runs.
    void Refresh();
    // Selects the first city whose name is exactly the search box's text.
    void SearchCity();
    bool fetching() const;
    const ForecastList &records() const { return m_records; }

Q_SIGNALS:
    // A refresh has ended, with records or with the failure message.
    void refreshEnded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void connectControls();
    void fetchFinished(const ForecastList &records);
    void fillTree();
    void showRecord(int index);
    void closeClicked();

    std::unique_ptr<Ui::WeatherWindow> m_ui;
    SourceProvider m_source;
    ForecastFetch *m_fetch;
    ui::Picture *m_background;
    ForecastList m_records;
    bool m_searchAfterRefresh = false;
};

} // namespace orvo::weather
