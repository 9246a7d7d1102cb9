/*
 * Gives each mail sender window test a scratch run directory holding the list file, scripted
 * dialogs installed at construction, and a window that open() creates. Controls are found by
 * object name. Helpers read and write the list file's bytes and show the contact panel rows as
 * "[x] " or "[ ] " text. Members are destroyed in reverse order of declaration, so the window goes
 * before the dialog guard and the run directory.
 */
#pragma once

// Shared by the mail sender window tests: a scratch run directory, scripted
// dialogs and the window's controls by name.

#include "mailer/mailsenderwindow.h"
#include "support/controls.h"
#include "support/scripteddialogs.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

// gtest uses this to print QString values as quoted text in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace orvo::test {

class MailSenderFixture : public testing::Test {
protected:
    MailSenderFixture()
    {
        // dialogs is a plain pointer into the scripted dialogs; the guard member keeps the script
        // installed until the fixture ends.
        auto [script, guard] = ScriptedDialogs::install();
        dialogs = script;
        dialogsGuard = std::move(guard);
    }

    void writeList(const QByteArray &bytes) { writeBytes(run.file(QStringLiteral("Email_List.xml")), bytes); }
    QByteArray listFile() const { return readBytes(run.file(QStringLiteral("Email_List.xml"))); }

    // Each call destroys the old window and builds a new one, which reads the list file again.
    void open() { window = std::make_unique<mailer::MailSenderWindow>(); }

    template <typename T = QWidget> T *control(const char *name) const
    {
        return orvo::test::findControl<T>(window.get(), name);
    }
    void click(const char *name) { control<QAbstractButton>(name)->click(); }
    QListWidget *contacts() const { return control<QListWidget>("选择列表框_收件人"); }
    QString recipientBox() const { return control<QLineEdit>("编辑框_收件人")->text(); }
    // "[x] a" or "[ ] a" for each entry of the contact panel.
    QStringList contactRows() const
    {
        QStringList rows;
        // The loop goes through every row of the contact panel in order.
        for (int row = 0; row < contacts()->count(); ++row) {
            const QListWidgetItem *item = contacts()->item(row);
            rows << (item->checkState() == Qt::Checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) +
                        item->text();
        }
        return rows;
    }
    // Changes only the row's mark; tests call apply or edit buttons to reach the file.
    void check(int row, bool on) { contacts()->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked); }

    ScratchRunDirectory run;
    ScriptedDialogs *dialogs = nullptr;
    std::unique_ptr<ScriptedDialogs::Guard> dialogsGuard;
    std::unique_ptr<mailer::MailSenderWindow> window;
};

} // namespace orvo::test
