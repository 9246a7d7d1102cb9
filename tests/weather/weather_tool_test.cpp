/*
 * Runs the weather tool inside the sidebar shell. Before the shell starts, the tool's source
 * settings are pointed at a locally served forecast page. The tests open the weather window from
 * the sidebar and from the tray menu, wait for its three-city list and close it with its close
 * button. They then check where the sidebar ends up: shown again after a sidebar open, still
 * hidden after a tray open, and with no dialog shown along the way.
 */
#include "../app/shellfixture.h"
#include "weather/forecastfixtures.h"
#include "weather/localhttpserver.h"

#include "core/settings.h"
#include "support/scripteddialogs.h"
#include "weather/weathertool.h"
#include "weather/weatherwindow.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTreeWidget>

namespace orvo::weather {
namespace {

// The sidebar with the weather tool, its forecast page served locally.
class WeatherToolTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        server.serve(QStringLiteral("/Weather/qqmini.html"), {200, test::gbkPage(test::ThreeCityPage)});
        // Both source settings are written before start() and the tool's install, so the first
        // fetch already goes to the local page.
        writeSetting(SourceKindSetting, QString::fromUtf8(PageKindValue));
        writeSetting(SourceAddressSetting, server.url(QStringLiteral("/Weather/qqmini.html")).toString());
        start();
        installWeatherTool(*sidebar);
    }

    WeatherWindow *weather() const
    {
        return qobject_cast<WeatherWindow *>(sidebar->router().window(Tool::Weather));
    }
    void waitForForecast() const
    {
        QSignalSpy ended(weather(), &WeatherWindow::refreshEnded);
        // The signal is awaited only while a fetch runs; if the refresh already ended, waiting
        // would time out.
        if (weather()->fetching()) {
            ASSERT_TRUE(ended.wait(10000));
        }
        EXPECT_EQ(weather()->findChild<QTreeWidget *>(QStringLiteral("树型框_表显示"))->topLevelItemCount(),
                  3);
    }
    void closeWeather() const
    {
        weather()->findChild<QAbstractButton *>(QStringLiteral("图形按钮_关闭窗口"))->click();
        settle();
    }

    test::LocalHttpServer server;
    std::pair<test::ScriptedDialogs *, std::unique_ptr<test::ScriptedDialogs::Guard>> dialogs =
        test::ScriptedDialogs::install();
};

TEST_F(WeatherToolTest, OpenedFromTheSidebarTheSidebarComesBackOnClose)
{
    sidebar->router().openFromSidebar(Tool::Weather); // the button of the network panel
    ASSERT_NE(weather(), nullptr);
    EXPECT_FALSE(sidebar->isVisible());
    waitForForecast();
    closeWeather();
    EXPECT_EQ(weather(), nullptr);
    EXPECT_TRUE(sidebar->isVisible());
    EXPECT_TRUE(dialogs.first->shown.empty());
}

TEST_F(WeatherToolTest, OpenedFromTheTrayOneWindowAndTheSidebarStaysHidden)
{
    sidebar->chooseMenuEntry(QStringLiteral("天气预报"));
    ASSERT_NE(weather(), nullptr);
    WeatherWindow *first = weather();
    // A second menu choice must bring back the open window, not make another.
    sidebar->chooseMenuEntry(QStringLiteral("天气预报"));
    EXPECT_EQ(weather(), first);
    waitForForecast();
    closeWeather();
    EXPECT_EQ(weather(), nullptr);
    EXPECT_FALSE(sidebar->isVisible());
    // Closing also clears the mark that the window came from the tray.
    EXPECT_FALSE(sidebar->router().openedFromTray(Tool::Weather));
}

} // namespace
} // namespace orvo::weather
