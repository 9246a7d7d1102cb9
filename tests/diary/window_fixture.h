#pragma once

// Shared by the diary window tests: a scratch run directory, a frozen clock
// on Thursday 28 May 2026, scripted dialogs, and helpers that reach the
// window's controls by name.

#include "core/clock.h"
#include "diary/diarystore.h"
#include "diary/diarywindow.h"
#include "diary/rtf/reader.h"
#include "sample_entries.h"
#include "support/controls.h"
#include "support/scripteddialogs.h"
#include "support/testenv.h"
#include "test_printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QTextEdit>
#include <QThread>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QDate &date, std::ostream *os)
{
    *os << date.toString(Qt::ISODate).toStdString();
}
QT_END_NAMESPACE

namespace orvo::diary::test {

inline const QDate Today(2026, 5, 28);

inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Runs events until the condition holds or ten seconds have passed.
inline bool waitUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// The month tree as text: month nodes, and day nodes indented below them.
inline QStringList treeLines(const QTreeWidget *tree)
{
    QStringList lines;
    for (int m = 0; m < tree->topLevelItemCount(); ++m) {
        const QTreeWidgetItem *month = tree->topLevelItem(m);
        lines << month->text(0);
        for (int d = 0; d < month->childCount(); ++d)
            lines << QStringLiteral("  ") + month->child(d)->text(0);
    }
    return lines;
}

// The day nodes under one month node ("5 月"), in tree order.
inline QStringList daysUnder(const QTreeWidget *tree, const QString &monthText)
{
    QStringList days;
    for (int m = 0; m < tree->topLevelItemCount(); ++m) {
        const QTreeWidgetItem *month = tree->topLevelItem(m);
        if (month->text(0) == monthText)
            for (int d = 0; d < month->childCount(); ++d)
                days << month->child(d)->text(0);
    }
    return days;
}

class DiaryWindowFixture : public testing::Test {
protected:
    DiaryWindowFixture()
    {
        Clock::set(QDateTime(Today, QTime(9, 30)));
        auto [script, guard] = orvo::test::ScriptedDialogs::install();
        dialogs = script;
        dialogsGuard = std::move(guard);
    }
    ~DiaryWindowFixture() override
    {
        window.reset();
        Clock::reset();
    }

    DiaryWindow &open()
    {
        window = std::make_unique<DiaryWindow>();
        window->show();
        QApplication::processEvents();
        return *window;
    }

    template <typename T = QWidget> T *child(const char *name) const
    {
        return orvo::test::findControl<T>(window.get(), name);
    }
    void click(const char *name) const { child<QAbstractButton>(name)->click(); }

    QTreeWidget *tree() const { return child<QTreeWidget>("树型框_日历显示"); }
    QTextEdit *editor() const { return child<QTextEdit>("日记编辑区"); }
    QString editorText() const { return editor()->toPlainText(); }
    QString title() const { return child<QLabel>("标签_日期标题显示")->text(); }
    QDate dateBox() const { return child<QDateEdit>("日期框")->date(); }
    QString currentNode() const
    {
        const QTreeWidgetItem *node = tree()->currentItem();
        return node ? node->text(0) : QStringLiteral("(none)");
    }

    // What the user does: each of these arrives as the user's own event.
    void userPicksDate(QDate date) const { child<QDateEdit>("日期框")->setDate(date); }
    void userPicksNode(const QString &monthText, const QString &dayText = {}) const
    {
        for (int m = 0; m < tree()->topLevelItemCount(); ++m) {
            QTreeWidgetItem *month = tree()->topLevelItem(m);
            if (month->text(0) != monthText)
                continue;
            if (dayText.isEmpty()) {
                tree()->setCurrentItem(month);
                return;
            }
            for (int d = 0; d < month->childCount(); ++d)
                if (month->child(d)->text(0) == dayText) {
                    tree()->setCurrentItem(month->child(d));
                    return;
                }
        }
        ADD_FAILURE() << "no node " << monthText.toStdString() << " " << dayText.toStdString();
    }
    void typeInEditor(const QString &text) const
    {
        QTextCursor end(editor()->document());
        end.movePosition(QTextCursor::End);
        editor()->setTextCursor(end);
        editor()->insertPlainText(text);
    }
    // Selects characters [from, to) of the editor's text.
    void select(int from, int to) const
    {
        QTextCursor cursor(editor()->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor()->setTextCursor(cursor);
    }

    // Entries in the store.
    DiaryStore store() const { return DiaryStore::inRunDirectory(); }
    void put(QDate date, const QString &heading, const QString &body, char weather = '1') const
    {
        orvo::test::writeBytes(store().entryPath(date), sampleEntry(heading, body, weather));
    }
    QByteArray fileOf(QDate date) const { return orvo::test::readBytes(store().entryPath(date)); }
    // The text of an entry file as the editor shows it.
    QString textOf(QDate date) const { return rtf::read(fileOf(date)).plainText(); }

    // The dialogs shown since the last call, as "kind|title|text".
    QStringList takeDialogs() const
    {
        QStringList shown;
        for (const auto &d : dialogs->shown)
            shown << d.kind + u'|' + d.title + u'|' + d.text;
        dialogs->shown.clear();
        return shown;
    }

    orvo::test::ScratchRunDirectory dir;
    orvo::test::ScriptedDialogs *dialogs = nullptr;
    std::unique_ptr<orvo::test::ScriptedDialogs::Guard> dialogsGuard;
    std::unique_ptr<DiaryWindow> window;
};

} // namespace orvo::diary::test
