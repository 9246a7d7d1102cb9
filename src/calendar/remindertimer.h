#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvo::calendar {

// The entries that are due in a minute, one per kind: "08:05%t",
// "05-28-08:05%m", "2005-05-28-08:05%y".
struct ReminderCandidates {
    QString daily, yearly, dated;
};
ReminderCandidates CandidatesAt(const QDateTime &moment);

// Keeps one minute from raising more than one alert. It remembers the minute
// of the last match and forgets it once that minute has passed, so a daily
// alarm rings again the next day.
class ReminderMemory {
public:
    bool reportedIn(const QDateTime &moment) const;
    void remember(const QDateTime &moment);

private:
    QString m_minute; // the dated candidate's key of the last reported minute
};

// An entry found due: the matched candidate, key and marker.
struct ReminderMatch {
    QString entry;
    QString key() const { return entry.chopped(2); }
};

// Looks for the minute's candidates (daily, then yearly, then dated) anywhere
// in a reminder list file's text, ignoring letter case. A match is remembered;
// nothing is due again within that minute.
std::optional<ReminderMatch> ReminderCheck(const QString &listText, const QDateTime &now,
                                           ReminderMemory &memory);

// What the window side does after a tick of the reminder timer.
struct ReminderTick {
    // 3 alarm alert, 4 memo alert: create the calendar window if it does not
    // exist, then ShowCalendarMode with this mode. -1: nothing is due.
    int showMode = -1;
    QString alertText;        // for mode 4: "    提示说明:" and the memo's text ("\n" line breaks)
    bool refreshTray = false; // set the tray icon and its tooltip again
};

// The reminder timer of the sidebar, ticked once a second. Each tick reads
// the alarm list (and, when no alarm is due, the memo list) afresh, takes the
// time from orvo::Clock, removes an alarm that is to ring only once, and says
// what to show. The window keeps the mini window on top itself.
class ReminderTimerLogic {
public:
    ReminderTick tick();
    // The text of the last memo alert, kept until the next one.
    const QString &alertText() const { return m_alertText; }

private:
    std::optional<ReminderMatch> dueAlarm(const QDateTime &now);
    std::optional<ReminderMatch> dueMemo(const QDateTime &now);
    bool countTick();

    ReminderMemory m_memory;
    QString m_alertText;
    int m_ticks = 0;
};

// The alarm list text once a once-only alarm has rung: every occurrence of
// the entry removed, then each "||" made "|" in one pass.
QString RemoveRungAlarm(const QString &listText, const QString &entry);

// "    提示说明:" followed by the memo's text.
QString MemoAlertText(const QString &memoKey);

} // namespace orvo::calendar
