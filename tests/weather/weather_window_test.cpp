/*
 * Drives WeatherWindow through its named controls against a local page server, with dialogs
 * scripted so that each message is recorded. Each window gets the page source from a callback and
 * deletes itself on close. A QPointer tracks it, so tests can see it go away and TearDown deletes
 * whatever is left. The tests cover the city list and the selected city's labels, refresh and
 * search by exact name with its saved text. They also cover the failure message on bad answers and
 * closing either during a fetch or while that message is open.
 */
#include "weather/forecastfixtures.h"
#include "weather/localhttpserver.h"
#include "weather/weatherwindow.h"

#include "core/settings.h"
#include "support/controls.h"
#include "support/scripteddialogs.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace orvo::weather {
namespace {

const QString PagePath = QStringLiteral("/Weather/qqmini.html");

// The window against a local forecast page, driven by its controls' names.
class WeatherWindowTest : public testing::Test {
protected:
    // Every test starts with the three-city page; tests needing other answers serve again over the
    // same path.
    void SetUp() override { server.serve(PagePath, {200, test::gbkPage(test::ThreeCityPage)}); }

    // Opens the window and waits for its first refresh to end.
    void open()
    {
        window = new WeatherWindow(nullptr, [this] {
            return WeatherSource{WeatherSource::Kind::Page, server.url(PagePath)};
        });
        // With WA_DeleteOnClose, closing deletes the window and the QPointer turns null, which the
        // close tests check.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        waitForRefresh();
    }
    void waitForRefresh()
    {
        QSignalSpy ended(window.data(), &WeatherWindow::refreshEnded);
        // Waiting only while fetching avoids a time-out when the refresh ended before the spy
        // existed.
        if (window->fetching()) {
            ASSERT_TRUE(ended.wait(10000));
        }
    }
    // Deleting a null pointer does nothing, so a window already closed and deleted needs no check
    // here.
    void TearDown() override { delete window.data(); }

    template <typename T> T *control(const char *name) const
    {
        return orvo::test::findControl<T>(window.data(), name);
    }
    QTreeWidget *tree() const { return control<QTreeWidget>("树型框_表显示"); }
    QString text(const char *label) const { return control<QLabel>(label)->text(); }
    void click(const char *button) const { control<QAbstractButton>(button)->click(); }
    // Column 0 of each top-level row holds a city name.
    QStringList cities() const
    {
        QStringList names;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            names << tree()->topLevelItem(i)->text(0);
        return names;
    }

    test::ScratchRunDirectory runDir;
    test::LocalHttpServer server;
    std::pair<test::ScriptedDialogs *, std::unique_ptr<test::ScriptedDialogs::Guard>> dialogs =
        test::ScriptedDialogs::install();
    QPointer<WeatherWindow> window;
};

TEST_F(WeatherWindowTest, ListsTheCitiesAndShowsTheSelectedOne)
{
    open();
    EXPECT_EQ(cities(),
              (QStringList{QStringLiteral("北京"), QStringLiteral("上海"), QStringLiteral("广州")}));
    EXPECT_EQ(text("标签_地区名称"), QStringLiteral("[ 北京 ]")); // the first is selected
    // Each row keeps its record number under Qt::UserRole; 上海's 101020100.7 appears as 101020100.
    EXPECT_EQ(tree()->topLevelItem(1)->data(0, Qt::UserRole).toLongLong(), 101020100);

    // Changing the current row updates the labels at once, with no event loop run.
    tree()->setCurrentItem(tree()->topLevelItem(1));
    EXPECT_EQ(text("标签_地区名称"), QStringLiteral("[ 上海 ]"));
    EXPECT_EQ(text("标签_日期1"), QStringLiteral("12月13日"));
    EXPECT_EQ(text("标签_天气1"), QStringLiteral("阴"));
    EXPECT_EQ(text("标签_气温1"), QStringLiteral("5℃ - 9℃"));
    EXPECT_EQ(text("标签_风力1"), QStringLiteral("东风2级"));
    EXPECT_EQ(text("标签_天气2"), QStringLiteral("大雪"));
    EXPECT_EQ(text("标签_气温2"), QStringLiteral("-3℃ - 1℃"));
    EXPECT_EQ(text("标签_风力2"), QStringLiteral("西北风5级"));
    EXPECT_FALSE(control<QLabel>("图片框_日期2")->pixmap().isNull());
    // The waiting picture is hidden once the refresh has ended.
    EXPECT_FALSE(control<QWidget>("图片框_更新等待")->isVisible());
    EXPECT_TRUE(dialogs.first->shown.empty());
}

TEST_F(WeatherWindowTest, SecondRefreshShowsTheSecondPage)
{
    open();
    // The new answer replaces the three-city page for the same path before the refresh.
    server.serve(PagePath, {200, test::gbkPage(test::ShortRecordPage)});
    click("按钮_刷新显示");
    // Right after the click the fetch is still running and the waiting picture shows meanwhile.
    EXPECT_TRUE(window->fetching());
    EXPECT_TRUE(control<QWidget>("图片框_更新等待")->isVisible());
    waitForRefresh();
    // The list is rebuilt from the new page rather than merged; only 杭州 remains and is selected.
    EXPECT_EQ(cities(), QStringList{QStringLiteral("杭州")});
    EXPECT_EQ(text("标签_地区名称"), QStringLiteral("[ 杭州 ]"));
}

TEST_F(WeatherWindowTest, SearchSelectsOnlyAnExactName)
{
    open();
    auto *box = control<QLineEdit>("编辑框_搜索");
    // 上海 with a trailing space must not match, so the selection stays on 北京.
    box->setText(QStringLiteral("上海 "));
    click("按钮_搜索");
    EXPECT_EQ(text("标签_地区名称"), QStringLiteral("[ 北京 ]"));
    box->setText(QStringLiteral("广州"));
    click("按钮_搜索");
    EXPECT_EQ(text("标签_地区名称"), QStringLiteral("[ 广州 ]"));
    // The box is remembered as typed.
    EXPECT_EQ(ReadSetting(int(SettingsKind::Weather), QStringLiteral("搜索城市"), {}),
              QStringLiteral("广州"));
}

TEST_F(WeatherWindowTest, StoredCitySelectedOnceThePageIsRead)
{
    // The stored search text fills the box and is looked up once the first page is read.
    WriteSetting(int(SettingsKind::Weather), QStringLiteral("搜索城市"), QStringLiteral("广州"));
    open();
    EXPECT_EQ(control<QLineEdit>("编辑框_搜索")->text(), QStringLiteral("广州"));
    EXPECT_EQ(tree()->currentItem()->text(0), QStringLiteral("广州"));
    EXPECT_EQ(text("标签_地区名称"), QStringLiteral("[ 广州 ]"));
}

TEST_F(WeatherWindowTest, FailedRequestsEndWithTheFailureMessage)
{
    // One round serves an error status and one a page without records; both must give the same
    // single warning.
    for (const auto &answer : {test::LocalHttpServer::Answer{500, "oops"},
                               test::LocalHttpServer::Answer{200, test::gbkPage(test::PageWithoutRecords)}}) {
        server.serve(PagePath, answer);
        dialogs.first->shown.clear();
        // Deleting and reopening starts each round with a fresh window and a fresh first fetch.
        delete window.data();
        open();
        EXPECT_FALSE(window->fetching());
        EXPECT_EQ(tree()->topLevelItemCount(), 0);
        ASSERT_EQ(dialogs.first->shown.size(), 1u) << answer.status;
        EXPECT_EQ(dialogs.first->shown[0].kind, QStringLiteral("warn"));
        EXPECT_EQ(dialogs.first->shown[0].text, QStringLiteral("取天气预报失败!请检测网络连接!"));
        EXPECT_EQ(dialogs.first->shown[0].title, QStringLiteral("取天气预报失败"));
        // With no records, the region label keeps its starting title instead of a city name.
        EXPECT_EQ(text("标签_地区名称"), QStringLiteral("天气预报精灵"));
    }
}

TEST_F(WeatherWindowTest, CloseDuringAFetchFirstEndsTheWaitThenCloses)
{
    open();
    server.hang(PagePath);
    click("按钮_刷新显示");
    ASSERT_TRUE(window->fetching());
    // The first close press during a fetch cancels it; the fetch ends as a failure with its
    // message, and the window stays open.
    click("图形按钮_关闭窗口");
    EXPECT_FALSE(window->fetching());
    ASSERT_EQ(dialogs.first->shown.size(), 1u);
    EXPECT_EQ(dialogs.first->shown[0].title, QStringLiteral("取天气预报失败"));
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_EQ(text("标签_地区名称"), QStringLiteral("[ 北京 ]")); // the labels keep their texts
    ASSERT_TRUE(window);
    click("图形按钮_关闭窗口");
    // Deletion on close is deferred, so posted DeferredDelete events run before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

// An accessibility client presses "关闭" while the failure message is open:
// the window stays until the message is answered, then closes.
TEST_F(WeatherWindowTest, CloseWhileTheFailureMessageIsOpenWaitsForTheAnswer)
{
    server.serve(PagePath, {500, "oops"});
    bool pressed = false;
    // whileShown runs while the scripted failure message is open, so the press happens inside that
    // wait.
    dialogs.first->whileShown = [&] {
        auto *close = control<QAbstractButton>("图形按钮_关闭窗口");
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(close);
        ASSERT_TRUE(accessible && accessible->actionInterface());
        EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("关闭"));
        QSignalSpy clicked(close, &QAbstractButton::clicked);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The spy's wait runs an event loop until the press is delivered.
        pressed = clicked.wait(5000);
        // Running deferred deletes here makes a deletion under the open message show at once as a
        // null window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window) << "destroyed under its own message box";
    };
    open();
    ASSERT_TRUE(pressed);
    ASSERT_EQ(dialogs.first->shown.size(), 1u);
    ASSERT_TRUE(window);
    // Once the message is answered, the pending close must end in destruction within 5 s.
    QSignalSpy destroyed(window.data(), &QObject::destroyed);
    EXPECT_TRUE(destroyed.wait(5000));
}

} // namespace
} // namespace orvo::weather
