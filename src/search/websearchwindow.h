#pragma once

#include "search/browserbox.h"
#include "search/searchengines.h"
#include "search/searchhistory.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace orvo::ui {
class Picture;
}

namespace Ui {
class WebSearchWindow;
}

namespace orvo::search {

// Sends a keyword to one of the built-in search services and shows the
// result page in the embedded browser; keeps the keywords searched.
class WebSearchWindow : public QWidget {
    Q_OBJECT
public:
    // The engine list is the built-in one unless given (tests point it at a
    // local server).
    explicit WebSearchWindow(QWidget *parent = nullptr, const QString &engineList = SearchEngineList());
    ~WebSearchWindow() override;

    void Search();
    // The browser, or nullptr when the browser module could not be loaded.
    BrowserBox *browser() const { return m_browser; }
    // Where Shift-clicked links and new windows go (the user's own browser).
    void setOutsideOpener(std::function<void(const QUrl &)> open) { m_openOutside = std::move(open); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createBrowser();
    void connectControls();
    void engineChosen(int row);
    void loadHistory();
    void toggleHistoryPanel();
    void historyChosen();
    void clearHistory();
    void saveAs();
    void goHome();
    void showStatus(const QString &text);
    // In the embedded browser, else in the user's own.
    void open(const QUrl &address);

    std::unique_ptr<Ui::WebSearchWindow> m_ui;
    QList<EngineEntry> m_engines;
    SearchHistory m_history;
    BrowserBox *m_browser = nullptr;
    ui::Picture *m_background;
    std::function<void(const QUrl &)> m_openOutside;
    bool m_selectAllOnRelease = false;
};

} // namespace orvo::search
