#pragma once

#include "core/job.h"
#include "diary/diarybackup.h"
#include "diary/diarysession.h"
#include "diary/documenteditor.h"
#include "ui/titlebanner.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QMenu;
namespace orvo::ui {
class Picture;
}
class QTreeWidgetItem;

namespace Ui {
class DiaryWindow;
}

namespace orvo::ui {
class DragMover;
}

namespace orvo::diary {

class DiarySearchTask;
class MonthTree;

// The diary: a date box, year list, month tree and keyword search on the left,
// the weather and a formatting strip in the middle, the day's entry on the
// right. Every control is named as in its form; the entry logic lives in
// DiarySession, the store operations in the diary's logic library.
class DiaryWindow : public QWidget {
    Q_OBJECT
public:
    // Opens on today's entry, writing it from the template when it is missing.
    explicit DiaryWindow(QWidget *parent = nullptr);
    ~DiaryWindow() override;

    QDate selectedDate() const;
    const DiarySession &session() const { return *m_session; }
    // A search, backup or restore still runs on its worker thread.
    bool isSearching() const;
    bool isStoreWorkRunning() const;

Q_SIGNALS:
    // The search has ended and its results are shown.
    void searchFinished();
    // A backup or a restore has ended and the window shows the store again.
    void storeWorkFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Creation.
    void applyLooks();
    void setUpHints();
    void setUpEditorMenu();
    void connectDates();
    void connectStore();
    void connectEditing();
    void runCreationSteps();

    // Dates, the year list and the month tree.
    void setSelectedDate(QDate date);
    void ShowSelectedDate();
    void backToToday();
    void fillAllYears();
    void fillYearsWithEntries();
    void yearTyped(const QString &text);
    void yearPicked(int index);
    void buildTree(int year);
    void selectDateNode(QDate date);
    void revealNode(QTreeWidgetItem *node);
    void treeNodeChanged(QTreeWidgetItem *node);
    void treeNodeExpanded(QTreeWidgetItem *node);
    void showEntryResult(const DiarySession::Shown &shown);
    SaveQuestion saveQuestion();

    // Entries in the store.
    void writeNewEntry();
    void saveEntry();
    void deleteEntry();
    void forgetVanishedEntry();
    void startSearch();
    void showSearchResults(const QStringList &results);
    void pickResult();
    void hideSearchResults();
    void backUp(DiaryBackupKind kind);
    void restore();
    void runStoreWork(std::function<void()> work, std::function<void()> done);
    void setStoreControlsEnabled(bool enabled);

    // Weather and formatting.
    void showWeather(WeatherMark mark);
    void chooseWeather(WeatherMark mark);
    void runFormatCommand(FormatCommand command);
    void pickFontSize(int index);
    void applyColour(const QColor &colour);
    void undo();
    void cut();
    void copy();
    void paste();

    std::unique_ptr<Ui::DiaryWindow> m_ui;
    std::unique_ptr<TextDocumentEditor> m_editor;
    std::unique_ptr<DiarySession> m_session;
    std::unique_ptr<MonthTree> m_tree;
    DiarySearchTask *m_search;
    // Backup or restore on its worker thread; the window waits for it to end.
    QPointer<Job> m_storeWork;
    QMenu *m_editorMenu = nullptr;
    ui::Picture *m_background;
    ui::TitleBanner m_banner;
    ui::DragMover *m_mover = nullptr;
    QHash<QObject *, QString> m_hints;
    QHash<QObject *, QColor> m_colourSquares;
    // The program itself is changing the tree's current node or expanding a
    // node: the tree's events then change nothing.
    bool m_programSelecting = false;
    bool m_fillingResults = false;
    // The window was asked to close while store work ran; it closes when done.
    bool m_closeWhenDone = false;
};

} // namespace orvo::diary
