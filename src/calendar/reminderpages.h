#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo::calendar {

// A refusal shown with a warning icon and an OK button.
struct PageMessage {
    QString text;
    QString title;
    friend bool operator==(const PageMessage &, const PageMessage &) = default;
};

// The outcome of an editing button on the alarm or memo page. On a refusal
// nothing changed; otherwise the list box takes `items` (already saved to
// its file) and selects `selected` (-1: no selection).
struct ListEdit {
    std::optional<PageMessage> refusal;
    QStringList items;
    int selected = -1;
    bool clearMemoText = false; // the memo page empties its text box
};

// An hour or minute box counts as the number its text begins with (0 for
// none). Keys hold two digits: the last two characters of "00" and the number.
QString TwoDigits(qint64 value);

// Up (+1) or Down (-1) in an hour (maximum 23) or minute (maximum 59) box:
// the new text, wrapping from the maximum to 0 and back.
QString StepTimeBox(const QString &text, int step, int maximum);

// The title of the folder-browse dialog of the two music choosers.
inline const QString MusicChooserTitle = QStringLiteral("请选择提示时播放的音乐");

// What the window loads when it is created, and writes back as the boxes change.
struct ReminderPagesState {
    QStringList alarms;
    QStringList memos;
    QString alarmMusic;
    QString memoMusic;
    bool alarmOnce = false;
};
// Loads both lists and the music settings, and puts the default music into
// DATA when it is missing.
ReminderPagesState LoadReminderPages();

// --- Alarm page: keys "HH:mm" in the alarm list ---

ListEdit AddAlarm(const QStringList &items, const QString &hourText, const QString &minuteText);
// Replaces the selected alarm; with no selection the list stays as it is (and is saved).
ListEdit ModifyAlarm(const QStringList &items, int selected, const QString &hourText,
                     const QString &minuteText);
ListEdit DeleteAlarm(const QStringList &items, int selected);

struct AlarmFields {
    QString hour, minute;
};
// The hour and minute boxes for a selected alarm key: its parts around ":".
AlarmFields AlarmFieldsOf(const QString &key);

// --- Memo page: keys "yyyy-MM-dd-HH:mm" in the memo list, texts in MemoTexts ---

// The memo's text comes from a multi-line box; any line breaks are fine.
ListEdit AddMemo(const QStringList &items, const QDate &date, const QString &hourText,
                 const QString &minuteText, const QString &text);
// Moves the selected memo to a new date and time with the given text. With no
// selection nothing changes.
ListEdit ModifyMemo(const QStringList &items, int selected, const QDate &date, const QString &hourText,
                    const QString &minuteText, const QString &text);
// Deletes the selected memo and its text and empties the text box. With no
// selection nothing changes.
ListEdit DeleteMemo(const QStringList &items, int selected);

struct MemoFields {
    QString text; // "\n" line breaks, for a multi-line box
    QDate date;
    QString hour, minute;
};
MemoFields MemoFieldsOf(const QString &key);

// The key of a memo at a date and time.
QString MemoKey(const QDate &date, int hour, int minute);

// --- Switching between the calendar and the pages ---

enum class PanelPage { Alarm = 0, Memo = 1, Alert = 2 };

// What ShowCalendarMode shows between minimising the window and bringing it
// to the front. Mode 0 changes nothing: the calendar stays as last left.
struct CalendarModeView {
    bool showPanel = false; // the panel over the grid, enabled, with its title
    PanelPage page = PanelPage::Alarm;
    QString title;                     // "闹铃设定", "备忘录", "闹铃提醒", "备忘录提醒"
    bool memoDateFromCalendar = false; // the memo page's date box takes the calendar's date
    bool alert = false;                // modes 3 and 4: topmost, the alert label, the music
    bool showAlertText = false;
    QString alertText;  // the alert label's caption (empty and hidden for an alarm)
    int musicKind = -1; // MusicSettings::Kind to play, -1 none
};
// Modes: 0 month view, 1 alarm page, 2 memo page, 3 alarm alert, 4 memo alert.
CalendarModeView ViewForMode(int mode, const QString &alertText = {});

} // namespace orvo::calendar
