#pragma once

#include <QString>

#include <memory>
#include <optional>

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
    // Empty text when cancelled.
    virtual QString openFile(QWidget *parent, const QString &title, const QString &directory,
                             const QString &filter) = 0;
    virtual QString saveFile(QWidget *parent, const QString &title, const QString &directory,
                             const QString &filter) = 0;
    virtual QString folder(QWidget *parent, const QString &title, const QString &directory) = 0;
};

class Dialogs {
public:
    static DialogProvider &provider();
    // Installs a provider (tests); nullptr restores the real dialogs.
    static void install(std::unique_ptr<DialogProvider> provider);

    static void warn(QWidget *parent, const QString &text, const QString &title)
    {
        provider().warn(parent, text, title);
    }
    static void inform(QWidget *parent, const QString &text, const QString &title)
    {
        provider().inform(parent, text, title);
    }
    static Answer ask(QWidget *parent, const QString &text, const QString &title, bool withCancel = false)
    {
        return provider().ask(parent, text, title, withCancel);
    }
    static Answer askWithDetails(QWidget *parent, const QString &text, const QString &title,
                                 const QString &details)
    {
        return provider().askWithDetails(parent, text, title, details);
    }
    static std::optional<QString> inputText(QWidget *parent, const QString &title, const QString &label,
                                            const QString &initial = {})
    {
        return provider().inputText(parent, title, label, initial);
    }
    static QString openFile(QWidget *parent, const QString &title, const QString &directory = {},
                            const QString &filter = {})
    {
        return provider().openFile(parent, title, directory, filter);
    }
    static QString saveFile(QWidget *parent, const QString &title, const QString &directory = {},
                            const QString &filter = {})
    {
        return provider().saveFile(parent, title, directory, filter);
    }
    static QString folder(QWidget *parent, const QString &title, const QString &directory = {})
    {
        return provider().folder(parent, title, directory);
    }
};

} // namespace orvo::ui
