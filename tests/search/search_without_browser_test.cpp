#include "search/websearchwindow.h"

#include "support/testenv.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo::search {
namespace {

// A light install leaves the browser package out: the module folders hold no
// browser module, and the window hands its pages to the user's browser.
class SearchWithoutBrowserTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(noModules.isValid());
        qputenv("ORVO_MODULE_PATH", noModules.path().toLocal8Bit());
        window = std::make_unique<WebSearchWindow>(
            nullptr,
            QStringLiteral(
                "综合 . Google:http://127.0.0.1:9/search?q=$\r\n大学搜索:http://127.0.0.1:9/fixed.html"));
        window->setOutsideOpener([this](const QUrl &url) { opened << url; });
        window->show();
    }

    template <typename T> T *control(const char *name) const
    {
        T *found = window->findChild<T *>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    test::ScratchRunDirectory runDir;
    QTemporaryDir noModules;
    std::unique_ptr<WebSearchWindow> window;
    QList<QUrl> opened;
};

TEST_F(SearchWithoutBrowserTest, SearchesAndHomePagesOpenInTheUsersBrowser)
{
    ASSERT_EQ(window->browser(), nullptr);
    const QString hint = control<QLabel>("说明区域")->text();
    EXPECT_TRUE(hint.contains(QStringLiteral("您的浏览器"))) << hint.toStdString();

    control<QLineEdit>("编辑框_搜索关键字")->setText(QStringLiteral("天气"));
    control<QAbstractButton>("按钮_开始搜索")->click();
    control<QListWidget>("列表框_搜索引擎列表")->setCurrentRow(1);
    control<QAbstractButton>("图形按钮_主页")->click();

    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toEncoded(), QByteArray("http://127.0.0.1:9/search?q=%E5%A4%A9%E6%B0%94"));
    EXPECT_EQ(opened[1].toEncoded(), QByteArray("http://127.0.0.1:9/"));
    // The keyword is kept as with the browser; the hint is said once, not per search.
    EXPECT_EQ(control<QListWidget>("列表框_搜索记录")->count(), 1);
    EXPECT_EQ(control<QLabel>("说明区域")->text(), hint);
}

} // namespace
} // namespace orvo::search
