#pragma once

#include "ui/dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

namespace orvo::test {

// Answers the program's dialogs from a script and records what was shown.
// Install with ScriptedDialogs::install(); the real dialogs come back when the
// returned guard goes out of scope.
class ScriptedDialogs : public ui::DialogProvider {
public:
    struct Shown {
        QString kind; // "warn", "inform", "ask", "input", "open", "save", "folder"
        QString text;
        QString title;
        QString details; // askWithDetails only
    };

    std::vector<Shown> shown;
    std::deque<ui::Answer> answers;            // for ask(); Yes when empty
    std::deque<std::optional<QString>> inputs; // for inputText(); cancel when empty
    std::deque<QString> paths;                 // for file and folder dialogs; cancel when empty
    // Runs while each dialog is "open", as a user or another program could act
    // on the windows behind it meanwhile.
    std::function<void()> whileShown;

    void warn(QWidget *, const QString &text, const QString &title) override
    {
        shown.push_back({"warn", text, title});
        act();
    }
    void inform(QWidget *, const QString &text, const QString &title) override
    {
        shown.push_back({"inform", text, title});
        act();
    }
    ui::Answer ask(QWidget *, const QString &text, const QString &title, bool) override
    {
        shown.push_back({"ask", text, title});
        act();
        return pop(answers, ui::Answer::Yes);
    }
    ui::Answer askWithDetails(QWidget *, const QString &text, const QString &title,
                              const QString &details) override
    {
        shown.push_back({"ask", text, title, details});
        act();
        return pop(answers, ui::Answer::Yes);
    }
    std::optional<QString> inputText(QWidget *, const QString &title, const QString &label,
                                     const QString &) override
    {
        shown.push_back({"input", label, title});
        act();
        if (inputs.empty())
            return std::nullopt;
        const bool cancelled = !inputs.front().has_value();
        const QString text = inputs.front().value_or(QString());
        inputs.pop_front();
        return cancelled ? std::nullopt : std::optional<QString>(text);
    }
    QString openFile(QWidget *, const QString &title, const QString &, const QString &) override
    {
        shown.push_back({"open", {}, title});
        act();
        return pop(paths, QString());
    }
    QString saveFile(QWidget *, const QString &title, const QString &, const QString &) override
    {
        shown.push_back({"save", {}, title});
        act();
        return pop(paths, QString());
    }
    QString folder(QWidget *, const QString &title, const QString &) override
    {
        shown.push_back({"folder", {}, title});
        act();
        return pop(paths, QString());
    }

    struct Guard {
        ~Guard() { ui::Dialogs::install(nullptr); }
    };
    // Installs a fresh script; keep the guard alive for the test's duration.
    static std::pair<ScriptedDialogs *, std::unique_ptr<Guard>> install()
    {
        auto owned = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs *raw = owned.get();
        ui::Dialogs::install(std::move(owned));
        return {raw, std::make_unique<Guard>()};
    }

private:
    void act()
    {
        if (whileShown)
            whileShown();
    }
    template <typename T> static T pop(std::deque<T> &queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

} // namespace orvo::test
