#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QObject;
class QWidget;

namespace orvo::ui {

enum class Answer { Ok, Yes, No, Cancel };

// Every message box, input box and file dialog of the program goes through the
// installed provider, so tests can answer them.
class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    // Refusals and failures: warning icon, OK.
    virtual void warn(QWidget *parent, const QString &text, const QString &title) = 0;
    // Plain information, no icon.
    virtual void inform(QWidget *parent, const QString &text, const QString &title) = 0;
    // Question icon; Yes/No, or Yes/No/Cancel.
    virtual Answer ask(QWidget *parent, const QString &text, const QString &title, bool withCancel) = 0;
    // A Yes/No question with more text the user can unfold (the box's details).
    virtual Answer askWithDetails(QWidget *parent, const QString &text, const QString &title,
                                  const QString &details)
    {
        (void)details;
        return ask(parent, text, title, false);
    }
    virtual std::optional<QString> inputText(QWidget *parent, const QString &title, const QString &label,
                                             const QString &initial) = 0;
    // A secret (a passphrase): typed without being shown. Providers that
    // script the answers take it as any text.
    virtual std::optional<QString> inputSecret(QWidget *parent, const QString &title, const QString &label)
    {
        return inputText(parent, title, label, QString());
    }
    // Empty text when cancelled.
    virtual QString openFile(QWidget *parent, const QString &title, const QString &directory,
                             const QString &filter) = 0;
    virtual QString saveFile(QWidget *parent, const QString &title, const QString &directory,
                             const QString &filter) = 0;
    virtual QString folder(QWidget *parent, const QString &title, const QString &directory) = 0;
};

// While a box runs, the window it belongs to may be asked to close (by an
// accessibility client pressing its close button, a window manager's close):
// destroying it then would pull the box and the code waiting for its answer
// out from under them. The close is held and carried out once the last box of
// that window is answered. Every call below holds it for the box it shows.
class BoxScope {
public:
    explicit BoxScope(QWidget *parent);
    ~BoxScope();
    BoxScope(const BoxScope &) = delete;
    BoxScope &operator=(const BoxScope &) = delete;

private:
    QPointer<QObject> m_hold; // on the box's window; gone with the window
};

class Dialogs {
public:
    static DialogProvider &provider();
    // Installs a provider (tests); nullptr restores the real dialogs.
    static void install(std::unique_ptr<DialogProvider> provider);

    static void warn(QWidget *parent, const QString &text, const QString &title)
    {
        const BoxScope scope(parent);
        provider().warn(parent, text, title);
    }
    static void inform(QWidget *parent, const QString &text, const QString &title)
    {
        const BoxScope scope(parent);
        provider().inform(parent, text, title);
    }
    static Answer ask(QWidget *parent, const QString &text, const QString &title, bool withCancel = false)
    {
        const BoxScope scope(parent);
        return provider().ask(parent, text, title, withCancel);
    }
    static Answer askWithDetails(QWidget *parent, const QString &text, const QString &title,
                                 const QString &details)
    {
        const BoxScope scope(parent);
        return provider().askWithDetails(parent, text, title, details);
    }
    static std::optional<QString> inputText(QWidget *parent, const QString &title, const QString &label,
                                            const QString &initial = {})
    {
        const BoxScope scope(parent);
        return provider().inputText(parent, title, label, initial);
    }
    static std::optional<QString> inputSecret(QWidget *parent, const QString &title, const QString &label)
    {
        const BoxScope scope(parent);
        return provider().inputSecret(parent, title, label);
    }
    static QString openFile(QWidget *parent, const QString &title, const QString &directory = {},
                            const QString &filter = {})
    {
        const BoxScope scope(parent);
        return provider().openFile(parent, title, directory, filter);
    }
    static QString saveFile(QWidget *parent, const QString &title, const QString &directory = {},
                            const QString &filter = {})
    {
        const BoxScope scope(parent);
        return provider().saveFile(parent, title, directory, filter);
    }
    static QString folder(QWidget *parent, const QString &title, const QString &directory = {})
    {
        const BoxScope scope(parent);
        return provider().folder(parent, title, directory);
    }
};

} // namespace orvo::ui
