/*
 * Drives the web search window end to end through a local HTTP server and the embedded browser,
 * finding controls by their object names. SetUp serves three fixed pages, then builds a five-line
 * engine list whose templates point at the server and opens the window on it. It fails early if
 * the browser module did not load. Tests type into the keyword box and click the search button,
 * then expectPage waits in turn for the server to log the request, for the page text to arrive and
 * for the status line to show the loaded hint. ScriptedDialogs answer message and file dialogs
 * where a test needs them.
 */
#include "search/websearchwindow.h"
#include "weather/localhttpserver.h"

#include "support/controls.h"
#include "support/scripteddialogs.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace orvo::search {
namespace {

// The engine's flags are read once, when it starts: software drawing, and no
// sandbox where the tests run as root.
const bool EngineFlags = [] {
    // The lambda runs during static initialisation, so the variable is set before main builds the
    // application and before any test starts the engine.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    return true;
}();

// This is the status text expected once a page has finished loading; expectPage waits for it last.
const QString LoadedHint = QStringLiteral("::: 友情提醒:按住 [Shift] 然后点击链接,网页将在IE中打开");

// The window against a local server, driven by its controls' names. The
// engines of the list point at the server.
class SearchWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The paths are served before the list is built, because the list needs the server's
        // address.
        server.serve(QStringLiteral("/search"), {200, "<html><body><p>result page</p></body></html>"});
        server.serve(QStringLiteral("/news"), {200, "<html><body><p>news page</p></body></html>"});
        server.serve(QStringLiteral("/fixed.html"), {200, "<html><body><p>fixed page</p></body></html>"});
        const QString host = server.url(QString()).toString();
        // Rows are 0 a heading, 1 Google, 2 a heading, 3 网易 with three placeholders, and 4 a fixed
        // address with none.
        const QString list = QStringLiteral("---综 合-------:-\r\n"
                                            "综合 . Google:%1/search?ie=UTF-8&q=$\r\n"
                                            "---新 闻-------:-\r\n"
                                            "新闻 . 网易:%1/news?ie=gb2312&q=$&word=$&keyWord=$\r\n"
                                            "大学搜索:%1/fixed.html")
                                 .arg(host);
        // The list passed here replaces the built-in one for this window.
        window = std::make_unique<WebSearchWindow>(nullptr, list);
        window->show();
        ASSERT_NE(window->browser(), nullptr) << "the browser module did not load";
    }

    template <typename T> T *control(const char *name) const
    {
        return orvo::test::findControl<T>(window.get(), name);
    }
    QString status() const { return control<QLabel>("说明区域")->text(); }
    // Selects an engine by its row as shown in the list, headings included.
    void chooseEngine(int row) const { control<QListWidget>("列表框_搜索引擎列表")->setCurrentRow(row); }
    void search(const QString &keyword) const
    {
        control<QLineEdit>("编辑框_搜索关键字")->setText(keyword);
        // The search always goes through the button, so the window's own empty-keyword check and
        // history update run.
        control<QAbstractButton>("按钮_开始搜索")->click();
    }
    QStringList history() const
    {
        QStringList keywords;
        auto *list = control<QListWidget>("列表框_搜索记录");
        for (int i = 0; i < list->count(); ++i)
            keywords << list->item(i)->text();
        return keywords;
    }
    // Waits for the server to see the request and the page's text to arrive.
    void expectPage(const QByteArray &request, const QString &text)
    {
        // Requests are matched as the path with its encoded query, exactly as the server logged
        // them.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests.contains(request); }, 20000))
            << request.toStdString() << " not in " << server.requests.join(' ').toStdString();
        QString shown;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // pageText answers through a callback, so each poll asks for the text, waits 50 ms
                // for the answer and checks whatever has arrived by then.
                window->browser()->pageText([&shown](const QString &page) { shown = page; });
                QTest::qWait(50);
                return shown.contains(text);
            },
            20000))
            << shown.toStdString();
        // The hint is checked after the page text, as it follows the load that produced the page.
        EXPECT_TRUE(QTest::qWaitFor([&] { return status() == LoadedHint; }, 5000)) << status().toStdString();
    }

    // Members are destroyed in reverse order, so the window goes before the server and the scratch
    // directory.
    test::ScratchRunDirectory runDir;
    test::LocalHttpServer server;
    std::unique_ptr<WebSearchWindow> window;
};

TEST_F(SearchWindowTest, SearchesOpenTheServicesAddressesWithTheKeywordEncoded)
{
    EXPECT_EQ(control<QLabel>("标签_搜索引擎显示")->text(), QStringLiteral("综合 . Google"));
    EXPECT_TRUE(status().startsWith(QStringLiteral("::: 欢迎使用Plumo超级搜索引擎!")));
    search(QStringLiteral("a&b $c #天"));
    // The space and each of &, $ and # are escaped, so the whole keyword reaches the server inside
    // q.
    expectPage("/search?ie=UTF-8&q=a%26b%20%24c%20%23%E5%A4%A9", QStringLiteral("result page"));

    chooseEngine(2); // the heading passes the choice on
    EXPECT_EQ(control<QLabel>("标签_搜索引擎显示")->text(), QStringLiteral("新闻 . 网易"));
    // Choosing an engine also hides the engine list.
    EXPECT_FALSE(control<QWidget>("列表框_搜索引擎列表")->isVisible());
    search(QStringLiteral("天"));
    // All three $ of this template are filled, each with the same escaped bytes.
    expectPage("/news?ie=gb2312&q=%CC%EC&word=%CC%EC&keyWord=%CC%EC", QStringLiteral("news page"));

    chooseEngine(4);
    search(QStringLiteral("whatever"));
    // The fixed template ignores the keyword, yet the search still adds it to the history.
    expectPage("/fixed.html", QStringLiteral("fixed page"));
    EXPECT_EQ(history(),
              (QStringList{QStringLiteral("a&b $c #天"), QStringLiteral("天"), QStringLiteral("whatever")}));
}

// The blank page the browser opens with is no page of the user's: the
// welcome line stays until the first search loads.
TEST_F(SearchWindowTest, WelcomeLineStaysUntilTheFirstPageLoads)
{
    // The spy catches the load of the browser's opening blank page, which must not replace the
    // welcome line.
    QSignalSpy blankLoaded(window->browser()->widget(), SIGNAL(loadFinished(bool)));
    ASSERT_TRUE(blankLoaded.isValid());
    ASSERT_TRUE(blankLoaded.wait(20000));
    // The short wait lets any status update from that load arrive before the check.
    QTest::qWait(100);
    EXPECT_TRUE(status().startsWith(QStringLiteral("::: 欢迎使用Plumo超级搜索引擎!")))
        << status().toStdString();
    search(QStringLiteral("x"));
    expectPage("/search?ie=UTF-8&q=x", QStringLiteral("result page"));
}

// Sites are asked for Chinese, and the engine's own pages (a site that cannot
// be reached) speak it.
TEST_F(SearchWindowTest, TheEngineSpeaksChinese)
{
    search(QStringLiteral("x"));
    expectPage("/search?ie=UTF-8&q=x", QStringLiteral("result page"));
    ASSERT_FALSE(server.heads.isEmpty());
    // The last request head carries the language header that the window sends to sites.
    EXPECT_TRUE(server.heads.last().contains("\r\nAccept-Language: zh-CN,zh;q=0.9"))
        << server.heads.last().toStdString();

    // Listening and then closing yields a local port that refuses connections, so the browser
    // shows its own error page.
    QTcpServer closed; // a port nobody answers on once closed
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl unreachable(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    window->browser()->navigate(unreachable);
    QString shown;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            window->browser()->pageText([&shown](const QString &page) { shown = page; });
            QTest::qWait(50);
            // The error page names the host it could not reach, which shows that the page has
            // rendered.
            return shown.contains(QStringLiteral("127.0.0.1"));
        },
        20000))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("无法访问"))) << shown.toStdString();

    // The view's own actions (its context menu).
    auto *view = qobject_cast<QWebEngineView *>(window->browser()->widget());
    ASSERT_NE(view, nullptr);
    // The text of the view's Back action shows that its built-in labels are in Chinese.
    EXPECT_EQ(view->pageAction(QWebEnginePage::Back)->text(), QStringLiteral("后退"));
}

TEST_F(SearchWindowTest, EmptyKeywordSearchesNothing)
{
    search(QString());
    // An empty keyword only sets this prompt.
    EXPECT_EQ(status(), QStringLiteral("! 请先输入要查找的关键字"));
    // The pause gives any stray request time to reach the server before the test checks that none
    // did.
    QTest::qWait(200);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(history().isEmpty());
}

TEST_F(SearchWindowTest, HistoryPanelKeepsEachKeywordOnceAndClearsOnlyOnYes)
{
    // Dialogs answer from the script until the guard is destroyed at the end of the test.
    auto [dialogs, guard] = test::ScriptedDialogs::install();
    search(QStringLiteral("abc"));
    search(QStringLiteral("abc"));
    EXPECT_EQ(history(), QStringList{QStringLiteral("abc")});

    auto *panel = control<QWidget>("外形框_搜索记录背景");
    control<QAbstractButton>("按钮_关键字列表")->click();
    // The keyword-list button shows the history panel.
    EXPECT_TRUE(panel->isVisible() && panel->isEnabled());
    control<QLineEdit>("编辑框_搜索关键字")->clear();
    // Picking a history row copies the keyword into the box and hides the panel.
    control<QListWidget>("列表框_搜索记录")->setCurrentRow(0);
    EXPECT_EQ(control<QLineEdit>("编辑框_搜索关键字")->text(), QStringLiteral("abc"));
    EXPECT_FALSE(panel->isVisible());
    // The same keyword can be chosen again.
    control<QLineEdit>("编辑框_搜索关键字")->clear();
    control<QAbstractButton>("按钮_关键字列表")->click();
    control<QListWidget>("列表框_搜索记录")->setCurrentRow(0);
    EXPECT_EQ(control<QLineEdit>("编辑框_搜索关键字")->text(), QStringLiteral("abc"));
    EXPECT_FALSE(panel->isVisible());

    // The first delete is answered No and the second Yes.
    dialogs->answers = {ui::Answer::No, ui::Answer::Yes};
    control<QAbstractButton>("按钮_关键字列表")->click();
    control<QAbstractButton>("按钮_删除记录")->click();
    // After No, both the history and the open panel stay.
    EXPECT_EQ(history(), QStringList{QStringLiteral("abc")});
    EXPECT_TRUE(panel->isVisible());
    control<QAbstractButton>("按钮_删除记录")->click();
    // After Yes, the history is empty and the panel closes.
    EXPECT_TRUE(history().isEmpty());
    EXPECT_FALSE(panel->isVisible());
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("您真的要清空之前的搜索记录吗?"));
    EXPECT_EQ(dialogs->shown[0].title, QStringLiteral("清空记录?"));
}

TEST_F(SearchWindowTest, ShiftClickedLinksAndNewWindowsOpenOutside)
{
    // With no margin and 100-pixel blocks, the first link covers y 0 to 99 and the second y 100 to
    // 199, so the clicks at y 50 and y 150 each hit one link.
    server.serve(QStringLiteral("/links"),
                 {200, "<html><body style='margin:0'>"
                       "<a href='/shifted' style='display:block;height:100px'>shift me</a>"
                       "<a href='/blank' target='_blank' style='display:block;height:100px'>new window</a>"
                       "</body></html>"});
    QList<QUrl> opened;
    // URLs the window hands outside are recorded here instead of being opened.
    window->setOutsideOpener([&opened](const QUrl &url) { opened.append(url); });
    window->browser()->navigate(server.url(QStringLiteral("/links")));
    expectPage("/links", QStringLiteral("new window"));
    // The focus proxy is the child that receives the view's mouse input, so the clicks are sent to
    // it.
    QWidget *view = window->browser()->widget()->focusProxy();
    ASSERT_NE(view, nullptr);
    // Holding Shift turns a plain link into an outside open.
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, 10000));
    EXPECT_EQ(opened[0], server.url(QStringLiteral("/shifted")));
    // A plain click on a link with target _blank also goes outside.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, 150));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, 10000));
    EXPECT_EQ(opened[1], server.url(QStringLiteral("/blank")));
    // Neither click moved the embedded view off the links page.
    EXPECT_EQ(window->browser()->address(), server.url(QStringLiteral("/links")));
}

TEST_F(SearchWindowTest, SaveAsWritesThePageWhereTheUserChose)
{
    auto [dialogs, guard] = test::ScriptedDialogs::install();
    search(QStringLiteral("abc"));
    expectPage("/search?ie=UTF-8&q=abc", QStringLiteral("result page"));
    // The target folder is made first, because the save writes a file into it.
    const QString path = runDir.file(QStringLiteral("saved/page.html"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The save dialog takes this path from the script.
    dialogs->paths = {path};
    control<QAbstractButton>("图形按钮_保存")->click();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, QStringLiteral("save"));
    // Saving finishes after the click returns, so the file's content is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::readBytes(path).contains("result page"); }, 20000));
}

TEST_F(SearchWindowTest, FirstClickAfterFocusSelectsTheKeyword)
{
    auto *box = control<QLineEdit>("编辑框_搜索关键字");
    box->setText(QStringLiteral("abc def"));
    // The focus-in carries MouseFocusReason, the case in which the next click selects the whole
    // text.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(box, &focusIn);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(box->selectedText(), QStringLiteral("abc def"));
    // The second click is an ordinary click and clears the selection.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(box->selectedText().isEmpty());
}

} // namespace
} // namespace orvo::search
