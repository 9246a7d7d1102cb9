#pragma once

#include "calendar/dateboxes.h"
#include "calendar/reminderpages.h"
#include "ui/titlebanner.h"

#include <QDate>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QLineEdit;
class QListWidget;
namespace orvo::ui {
class Picture;
}

namespace Ui {
class CalendarWindow;
}

namespace orvo::calendar {

class DayButton;

// The month calendar with its lunar line and clock. The same window hosts
// the alarm and memo pages and the alert page, which cover the grid while
// shown.
class CalendarWindow : public QWidget {
    Q_OBJECT
public:
    explicit CalendarWindow(QWidget *parent = nullptr);
    ~CalendarWindow() override;

    // Brings the window forward in a mode: 0 month view as last left, 1 alarm
    // page, 2 memo page, 3 alarm alert, 4 memo alert (with the alert text).
    void ShowCalendarMode(int mode, const QString &alertText = {});

    // Shows and places the day buttons for the month of the date.
    void LayoutMonthGrid(const QDate &date);
    // Draws the hands for "now" and sets the digital time.
    void DrawClock();

    // The date the grid shows (the boxes' date, or the last valid one).
    QDate selectedDate() const { return m_selection.date(); }
    // The day button with the tag 1 to 31.
    DayButton *dayButton(int tag) const;
    QTimer &clockTimer() { return m_clock; }

Q_SIGNALS:
    // "写日记": the window has minimised itself; the diary should open.
    void diaryRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Creation.
    void applyLooks();
    void loadReminderPages();
    void makeDayButtons();
    void connectCalendar();
    void connectAlarmPage();
    void connectMemoPage();
    void connectMusic();

    // Month view.
    DateBoxTexts boxTexts() const;
    void layoutSelected();
    void yearOrMonthChanged();
    void stepDate(DateArrow arrow);
    void backToToday();
    void showLunarLine(const QDate &date);
    void dayHovered(const DayButton *button);

    // Pages over the grid.
    void showPanel(PanelPage page, const QString &title);
    void showAlarmPage();
    void showMemoPage();
    void showAlert(const CalendarModeView &view);
    void returnToCalendar();
    void acknowledgeAlert();

    // Alarm and memo editing.
    bool applyEdit(QListWidget *list, const ListEdit &edit);
    void alarmSelected();
    void memoSelected();
    void addMemo();
    void modifyMemo();
    void deleteMemo();
    void chooseMusic(QLineEdit *box);
    bool stepTimeBox(QObject *box, int key);

    std::unique_ptr<Ui::CalendarWindow> m_ui;
    std::vector<DayButton *> m_days; // index: tag - 1
    DateSelection m_selection;
    QTimer m_clock;
    ui::Picture *m_background;
    ui::TitleBanner m_banner;
};

} // namespace orvo::calendar
