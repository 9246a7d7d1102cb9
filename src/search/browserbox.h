#pragma once

#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QWidget;

namespace orvo::search {

// The embedded browser of the search window, made by the browser module so
// that the web engine loads only when the window first opens.
class BrowserBox {
public:
    // What the box reports to its window. Called on the window's thread.
    struct Events {
        std::function<void()> loaded;                    // a document finished loading
        std::function<void(const QString &)> statusText; // a hovered link, loading news
        std::function<void(const QUrl &)> openOutside;   // Shift-clicks and new windows
    };

    virtual ~BrowserBox() = default;

    // The box's widget; it belongs to the parent it was made with.
    virtual QWidget *widget() = 0;
    virtual void navigate(const QUrl &address) = 0;
    virtual QUrl address() const = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void refresh() = 0;
    virtual void stop() = 0;
    // Saves the page with its resources through the engine's own download.
    virtual void saveAs(const QString &path) = 0;
    // The page's text, handed over when the engine has it.
    virtual void pageText(std::function<void(const QString &)> receiver) = 0;
};

// The module's root object.
class BrowserModule {
public:
    virtual ~BrowserModule() = default;
    // Null when the system cannot make its engine.
    virtual BrowserBox *createBrowser(QWidget *parent, BrowserBox::Events events) = 0;
};

} // namespace orvo::search

#define OrvoBrowserModule_iid "org.orvo.BrowserModule/1"
Q_DECLARE_INTERFACE(orvo::search::BrowserModule, OrvoBrowserModule_iid)
