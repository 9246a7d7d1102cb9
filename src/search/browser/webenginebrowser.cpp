// The browser module: QtWebEngine behind the search window's BrowserBox.
#include "search/browserbox.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QOpenGLContext>
#include <QTranslator>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <unistd.h>

// Qt's own setter of the context every OpenGL context shares with; exported
// by Qt GUI but declared only in its private headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace orvo::search {
namespace {

// The engine draws through a context shared with the application's, which Qt
// makes at start only when asked to before the application exists. Asking
// there would load the OpenGL libraries at every start of the program, so the
// shared context is made here, when the browser is first needed.
void prepareSharedContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

// The engine reads its flags once, when it first starts, so they are set
// before any view exists. Chromium refuses to start its sandbox as root. The
// engine speaks Chinese (its error pages and other texts of its own) whatever
// the system's locale.
void prepareEngineFlags()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--lang=")) {
        flags += flags.isEmpty() ? "--lang=zh-CN" : " --lang=zh-CN";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// The engine's own menus and actions in Chinese (Qt's base texts are loaded
// at start; the engine's only with the engine).
void installEngineTranslations()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtwebengine_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

// Sites are asked for their Chinese pages first.
constexpr const char *AcceptLanguage = "zh-CN,zh;q=0.9,en;q=0.5";

// A page the engine asks for when a link wants a new window (Shift-click,
// target=_blank, window.open): it never shows; its first navigation goes to
// the user's own browser instead.
class OutsidePage : public QWebEnginePage {
public:
    OutsidePage(QWebEngineProfile *profile, std::function<void(const QUrl &)> open)
        : QWebEnginePage(profile), m_open(std::move(open))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (m_open && !url.isEmpty())
            m_open(url);
        deleteLater();
        return false;
    }

private:
    std::function<void(const QUrl &)> m_open;
};

class WebPage : public QWebEnginePage {
public:
    WebPage(QWebEngineProfile *profile, QObject *parent, const BrowserBox::Events &events)
        : QWebEnginePage(profile, parent), m_events(events)
    {
    }

protected:
    QWebEnginePage *createWindow(WebWindowType) override
    {
        return new OutsidePage(profile(), m_events.openOutside);
    }

private:
    const BrowserBox::Events &m_events;
};

class WebBox : public QWebEngineView, public BrowserBox {
public:
    WebBox(QWidget *parent, Events events) : QWebEngineView(parent), m_events(std::move(events))
    {
        setPage(new WebPage(QWebEngineProfile::defaultProfile(), this, m_events));
        connect(page(), &QWebEnginePage::linkHovered, this, [this](const QString &url) { report(url); });
        connect(this, &QWebEngineView::loadStarted, this,
                [this] { report(QStringLiteral("正在打开网页 %1...").arg(url().toDisplayString())); });
        connect(this, &QWebEngineView::loadProgress, this, [this](int percent) {
            if (percent > 0 && percent < 100)
                report(QStringLiteral("正在打开网页 %1 (%2%)").arg(url().host()).arg(percent));
        });
        connect(this, &QWebEngineView::loadFinished, this, [this](bool) {
            if (m_events.loaded)
                m_events.loaded();
        });
    }

    QWidget *widget() override { return this; }
    void navigate(const QUrl &address) override { load(address); }
    QUrl address() const override { return url(); }
    void back() override { QWebEngineView::back(); }
    void forward() override { QWebEngineView::forward(); }
    void refresh() override { reload(); }
    void stop() override { QWebEngineView::stop(); }
    void saveAs(const QString &path) override
    {
        page()->save(path, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
    }
    void pageText(std::function<void(const QString &)> receiver) override
    {
        page()->toPlainText([receiver = std::move(receiver)](const QString &text) { receiver(text); });
    }

private:
    void report(const QString &text)
    {
        if (m_events.statusText)
            m_events.statusText(text);
    }

    Events m_events;
};

class WebEngineBrowser : public QObject, public BrowserModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OrvoBrowserModule_iid)
    Q_INTERFACES(orvo::search::BrowserModule)

public:
    BrowserBox *createBrowser(QWidget *parent, BrowserBox::Events events) override
    {
        prepareEngineFlags();
        installEngineTranslations();
        prepareSharedContext();
        acceptDownloads();
        QWebEngineProfile::defaultProfile()->setHttpAcceptLanguage(QString::fromLatin1(AcceptLanguage));
        return new WebBox(parent, std::move(events));
    }

private:
    // Saved pages and downloaded files go where their request says (the
    // chosen file, or the user's download folder).
    void acceptDownloads()
    {
        if (m_downloadsAccepted)
            return;
        m_downloadsAccepted = true;
        connect(QWebEngineProfile::defaultProfile(), &QWebEngineProfile::downloadRequested, this,
                [](QWebEngineDownloadRequest *request) { request->accept(); });
    }

    bool m_downloadsAccepted = false;
};

} // namespace
} // namespace orvo::search

#include "webenginebrowser.moc"
