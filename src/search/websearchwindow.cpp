/*
 * Runs a shaped search window. The user picks an engine from a drop-down list and types a keyword,
 * and the engine's address template, filled with the keyword, opens in an embedded browser from a
 * separate module. When that module or its engine is missing, the page opens in the user's own
 * browser instead. Each search is recorded in SearchHistory before the page opens, and the history
 * list is reloaded from the file after every change. The browser's events send page loads and
 * status texts to the hint line, and navigation buttons act only when a browser exists.
 */
#include "search/websearchwindow.h"

#include "core/modules.h"
#include "ui/dialogs.h"
#include "ui/dragmover.h"
#include "ui/look.h"
#include "ui/shapedwindow.h"
#include "ui_websearchwindow.h"

#include "ui/picture.h"
#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace orvo::search {
namespace {

const QString BlankPage = QStringLiteral("about:blank");
const QString LoadedHint = QStringLiteral("::: 友情提醒:按住 [Shift] 然后点击链接,网页将在IE中打开");
const QString WelcomeHint =
    QStringLiteral("::: 欢迎使用Plumo超级搜索引擎!      友情提醒:按住 [Shift] 然后点击链接,网页将在IE中打开");
const QString OutsideHint =
    QStringLiteral("::: 未安装网页浏览组件 (orvo-browser), 搜索结果将在您的浏览器中打开");
const QString NoEngineHint = QStringLiteral("::: 无法创建网页浏览组件, 搜索结果将在您的浏览器中打开");

// The start of a template's site: what "home" opens for the chosen engine.
QUrl siteOf(const QString &urlTemplate)
{
    const QUrl url(urlTemplate);
    QUrl site;
    site.setScheme(url.scheme());
    site.setHost(url.host());
    site.setPort(url.port());
    site.setPath(QStringLiteral("/"));
    return site;
}

} // namespace

WebSearchWindow::WebSearchWindow(QWidget *parent, const QString &engineList)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::WebSearchWindow>()),
      m_engines(parseEngineList(engineList)),
      m_background(new ui::Picture(QStringLiteral(":/search/window_bg.svg"), this)),
      m_openOutside([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    // setupUi must run first, because every later step reaches widgets through m_ui.
    m_ui->setupUi(this);
    setFixedSize(781, 500);
    setWindowIcon(QIcon(QStringLiteral(":/search/home_hot.svg")));
    ui::useToolWindowFont(this);
    // The outline picture is scaled to size(), so the fixed size has to be set before this call.
    ui::cutWindowOutline(this, ui::outlinePicture(QStringLiteral(":/search/window_shape.svg"), size()));
    new ui::DragMover(this);
    m_ui->说明区域->setStyleSheet(QStringLiteral("color: #ffffff;"));
    m_ui->外形框_搜索记录背景->setPalette(QPalette(Qt::white));
    // Raised above their siblings so the drop-down engine list and the history panel cover what
    // lies beneath them when shown; the history panel ends up on top.
    m_ui->列表框_搜索引擎列表->raise();
    m_ui->外形框_搜索记录背景->raise();

    // Rows follow m_engines one to one, headings included, so a list row is also an index into
    // m_engines.
    for (const EngineEntry &entry : std::as_const(m_engines))
        m_ui->列表框_搜索引擎列表->addItem(entry.text);
    connectControls();
    // This call needs the signal connected first. When it moves the list's current row, only the
    // currentRowChanged signal brings control back here to set the engine label and hide the list.
    engineChosen(firstEngine(m_engines));
    // Set before the browser is made, so a failure there can replace it with its own hint.
    m_ui->说明区域->setText(WelcomeHint);
    loadHistory();
    createBrowser();
}

WebSearchWindow::~WebSearchWindow() = default;

void WebSearchWindow::createBrowser()
{
    // The browser module is loaded by name at run time. A failed load carries an error text
    // instead of a pointer.
    Result<BrowserModule *> module = loadModule<BrowserModule>(QStringLiteral("orvo_browser"));
    if (!module) {
        // The web engine is a package of its own that a light install leaves
        // out: the window keeps working and hands its pages to the user's
        // browser, saying so once, when it opens.
        qWarning("Search window without its browser: %s", qPrintable(module.error()));
        m_ui->说明区域->setText(OutsideHint);
        return;
    }
    BrowserBox::Events events;
    // The blank page the box opens with reports its loading too: the welcome
    // line stays until another page loads.
    const auto onBlankPage = [this] {
        // m_browser is still null while the module's createBrowser runs, so any event fired during
        // that call is treated like the blank page.
        return !m_browser || m_browser->address().isEmpty() || m_browser->address() == QUrl(BlankPage);
    };
    events.loaded = [this, onBlankPage] {
        if (!onBlankPage())
            m_ui->说明区域->setText(LoadedHint);
    };
    events.statusText = [this, onBlankPage](const QString &text) {
        if (!onBlankPage())
            showStatus(text);
    };
    // Captures this rather than the current opener, so an opener set later through
    // setOutsideOpener also reaches the browser's hand-overs.
    events.openOutside = [this](const QUrl &url) { m_openOutside(url); };
    m_browser = (*module)->createBrowser(m_ui->超文本浏览框1, std::move(events));
    if (!m_browser) {
        // The system has no engine the module can make (Windows without
        // its WebBrowser control): the same hand-over as without the module.
        qWarning("Search window without its browser: the engine could not be made");
        m_ui->说明区域->setText(NoEngineHint);
        return;
    }
    // A zero-margin layout makes the browser widget fill its placeholder area.
    auto *layout = new QVBoxLayout(m_ui->超文本浏览框1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser->widget());
    // Starts the browser on the page that onBlankPage recognises, which keeps the welcome line
    // showing.
    m_browser->navigate(QUrl(BlankPage));
}

void WebSearchWindow::connectControls()
{
    auto &ui = *m_ui;
    // Picking a row runs engineChosen, which also serves the constructor's first choice.
    connect(ui.列表框_搜索引擎列表, &QListWidget::currentRowChanged, this, &WebSearchWindow::engineChosen);
    connect(ui.按钮_下拉搜索引擎列表, &QAbstractButton::clicked, this,
            [this] { m_ui->列表框_搜索引擎列表->setVisible(!m_ui->列表框_搜索引擎列表->isVisible()); });
    connect(ui.按钮_开始搜索, &QAbstractButton::clicked, this, &WebSearchWindow::Search);
    connect(ui.编辑框_搜索关键字, &QLineEdit::returnPressed, this, &WebSearchWindow::Search);
    connect(ui.按钮_关键字列表, &QAbstractButton::clicked, this, &WebSearchWindow::toggleHistoryPanel);
    connect(ui.列表框_搜索记录, &QListWidget::itemSelectionChanged, this, &WebSearchWindow::historyChosen);
    connect(ui.按钮_删除记录, &QAbstractButton::clicked, this, &WebSearchWindow::clearHistory);
    // Lets eventFilter see the keyword box's focus and mouse events for its select-all behaviour.
    ui.编辑框_搜索关键字->installEventFilter(this);

    // Each button is paired with a BrowserBox member function. The buttons exist even when no
    // browser could be made.
    const std::pair<QAbstractButton *, void (BrowserBox::*)()> commands[] = {
        {ui.图形按钮_后退, &BrowserBox::back},
        {ui.图形按钮_前进, &BrowserBox::forward},
        {ui.图形按钮_刷新, &BrowserBox::refresh},
        {ui.图形按钮_停止, &BrowserBox::stop},
    };
    for (auto [button, command] : commands)
        connect(button, &QAbstractButton::clicked, this, [this, command = command] {
            // Checked at click time, so without a browser these buttons do nothing.
            if (m_browser)
                (m_browser->*command)();
        });
    connect(ui.图形按钮_主页, &QAbstractButton::clicked, this, &WebSearchWindow::goHome);
    connect(ui.图形按钮_保存, &QAbstractButton::clicked, this, &WebSearchWindow::saveAs);
    connect(ui.图形按钮_最小化, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(ui.图形按钮_关闭窗口, &QAbstractButton::clicked, this, &QWidget::close);
}

// A heading passes the choice on to the engine below it.
void WebSearchWindow::engineChosen(int row)
{
    QListWidget *list = m_ui->列表框_搜索引擎列表;
    // A negative result means no engine follows the row, and nothing changes.
    const int engine = skipHeadings(m_engines, row);
    if (engine < 0)
        return;
    if (engine != list->currentRow()) {
        list->setCurrentRow(engine); // runs this again for the engine
        return;
    }
    m_ui->标签_搜索引擎显示->setText(m_engines[engine].text);
    list->hide();
}

void WebSearchWindow::Search()
{
    // An empty keyword only beeps and shows a hint; nothing is searched or recorded.
    const QString keyword = m_ui->编辑框_搜索关键字->text();
    if (keyword.isEmpty()) {
        m_ui->说明区域->setText(QStringLiteral("! 请先输入要查找的关键字"));
        QApplication::beep();
        return;
    }
    // Visibility and enabled state move together here, as they do in toggleHistoryPanel.
    m_ui->外形框_搜索记录背景->hide();
    m_ui->外形框_搜索记录背景->setEnabled(false);
    // A history that cannot be written does not stop the search.
    std::ignore = m_history.add(keyword);
    // Reloaded at once so the new keyword appears in the list.
    loadHistory();
    const int engine = m_ui->列表框_搜索引擎列表->currentRow();
    // With no valid row chosen, nothing opens, although the keyword is already recorded.
    if (engine < 0 || engine >= m_engines.size())
        return;
    // StrictMode makes a malformed address an invalid QUrl rather than one Qt silently repairs.
    open(QUrl(searchAddress(m_engines[engine].urlTemplate, keyword), QUrl::StrictMode));
}

void WebSearchWindow::loadHistory()
{
    QListWidget *list = m_ui->列表框_搜索记录;
    // Blocked so that clearing and refilling the list do not run historyChosen.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(m_history.keywords());
}

void WebSearchWindow::toggleHistoryPanel()
{
    QWidget *panel = m_ui->外形框_搜索记录背景;
    // The panel was visible when opened for a choice, so this toggle hides it.
    const bool show = !panel->isVisible();
    panel->setVisible(show);
    panel->setEnabled(show);
}

void WebSearchWindow::historyChosen()
{
    const QListWidgetItem *item = m_ui->列表框_搜索记录->currentItem();
    // The signal also fires when the selection is lost. Only a selected current item fills the
    // keyword box.
    if (!item || !item->isSelected())
        return;
    m_ui->编辑框_搜索关键字->setText(item->text());
    toggleHistoryPanel();
    // Choosing the same keyword again must count as a choice too.
    const QSignalBlocker quiet(m_ui->列表框_搜索记录);
    m_ui->列表框_搜索记录->setCurrentRow(-1);
}

void WebSearchWindow::clearHistory()
{
    // Any answer other than Yes keeps the history as it is.
    if (ui::Dialogs::ask(this, QStringLiteral("您真的要清空之前的搜索记录吗?"),
                         QStringLiteral("清空记录?")) != ui::Answer::Yes)
        return;
    // A history that cannot be written does not stop the search.
    std::ignore = m_history.clear();
    loadHistory();
    m_ui->外形框_搜索记录背景->hide();
    m_ui->外形框_搜索记录背景->setEnabled(false);
}

void WebSearchWindow::saveAs()
{
    if (!m_browser)
        return;
    const QString path = ui::Dialogs::saveFile(this, QStringLiteral("网页另存为"), {},
                                               QStringLiteral("网页 (*.html *.htm);;所有文件 (*)"));
    // An empty path saves nothing.
    if (!path.isEmpty())
        m_browser->saveAs(path);
}

// The engine's own start page.
void WebSearchWindow::goHome()
{
    const int engine = m_ui->列表框_搜索引擎列表->currentRow();
    if (engine >= 0 && engine < m_engines.size())
        open(siteOf(m_engines[engine].urlTemplate));
}

void WebSearchWindow::open(const QUrl &address)
{
    if (m_browser)
        m_browser->navigate(address);
    else
        m_openOutside(address);
}

void WebSearchWindow::showStatus(const QString &text)
{
    // Empty texts and the browser's "完毕" status are skipped, so the hint line keeps its last
    // message when a page finishes loading.
    if (!text.isEmpty() && text != QStringLiteral("完毕"))
        m_ui->说明区域->setText(text);
}

// The first click after the keyword box gains the focus selects its text.
bool WebSearchWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->编辑框_搜索关键字) {
        // Gaining focus arms the flag. The first left-button release after that selects all the
        // text and is consumed, so the box cannot move the cursor and undo the selection.
        if (event->type() == QEvent::FocusIn)
            m_selectAllOnRelease = true;
        else if (event->type() == QEvent::MouseButtonRelease && m_selectAllOnRelease &&
                 static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_selectAllOnRelease = false;
            m_ui->编辑框_搜索关键字->selectAll();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WebSearchWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The background picture is drawn scaled over the whole window.
    m_background->render(&painter, QRectF(rect()));
}

} // namespace orvo::search
