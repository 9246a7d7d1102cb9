/*
 * Decides on each tick whether an alarm or a memo is due. tick takes the time from Clock and
 * checks the alarm list first, then the memo list only when no alarm matched. Both checks share
 * one ReminderMemory, so the two lists together raise at most one alert per minute. A once-only
 * alarm is cut from the alarm list file right after it matches, and every sixtieth tick asks for a
 * tray refresh.
 */
#include "calendar/remindertimer.h"

#include "calendar/reminderstore.h"
#include "core/clock.h"
#include "core/text.h"
#include "core/textfile.h"

namespace orvo::calendar {
namespace {

// Ticks between tray refreshes; at one tick a second this is a minute.
constexpr int TrayRefreshTicks = 60;

QString readList(const QString &path)
{
    // A missing or unreadable list reads as empty text, which ReminderCheck treats as nothing due.
    return readGbkTextFile(path).valueOr({});
}

} // namespace

ReminderCandidates CandidatesAt(const QDateTime &moment)
{
    const QString time = moment.toString(QStringLiteral("HH:mm"));
    const QString monthDay = moment.toString(QStringLiteral("MM-dd-"));
    // The year is zero-padded to four digits, so year 5 gives "0005-" and the dated key keeps its
    // fixed layout.
    const QString year = QStringLiteral("%1-").arg(moment.date().year(), 4, 10, QChar(u'0'));
    return {time + DailyMarker, monthDay + time + YearlyMarker, year + monthDay + time + DatedMarker};
}

bool ReminderMemory::reportedIn(const QDateTime &moment) const
{
    // The dated candidate names one minute uniquely, so equality means the same minute; an empty
    // memory never matches.
    return !m_minute.isEmpty() && m_minute == CandidatesAt(moment).dated;
}

void ReminderMemory::remember(const QDateTime &moment)
{
    m_minute = CandidatesAt(moment).dated;
}

std::optional<ReminderMatch> ReminderCheck(const QString &listText, const QDateTime &now,
                                           ReminderMemory &memory)
{
    if (listText.trimmed().isEmpty() || memory.reportedIn(now))
        return std::nullopt;
    const ReminderCandidates c = CandidatesAt(now);
    // Daily is tried first: if a list holds both a daily and a dated entry for this minute, only
    // the daily one is reported.
    for (const QString &candidate : {c.daily, c.yearly, c.dated}) {
        // A substring search, so an entry counts wherever it sits in the text, not only between
        // "|" separators.
        if (listText.contains(candidate, Qt::CaseInsensitive)) {
            memory.remember(now);
            return ReminderMatch{candidate};
        }
    }
    return std::nullopt;
}

QString RemoveRungAlarm(const QString &listText, const QString &entry)
{
    // Removing an entry from the middle leaves "||", which is folded to "|"; an entry at either
    // end leaves a leading or trailing "|" that ParseReminderList skips as an empty piece.
    return ReplaceAll(ReplaceAll(listText, entry, QString()), QStringLiteral("||"), QStringLiteral("|"));
}

QString MemoAlertText(const QString &memoKey)
{
    return QStringLiteral("    提示说明:") + ToDisplayLineBreaks(MemoTexts().read(memoKey));
}

ReminderTick ReminderTimerLogic::tick()
{
    const QDateTime now = Clock::now();
    ReminderTick result;
    if (dueAlarm(now)) {
        // An alarm carries no text, so m_alertText keeps the last memo's.
        result.showMode = 3;
    } else if (const auto memo = dueMemo(now)) {
        m_alertText = MemoAlertText(memo->key());
        result.showMode = 4;
        result.alertText = m_alertText;
    }
    // Counted on every tick, whether or not anything is due.
    result.refreshTray = countTick();
    return result;
}

std::optional<ReminderMatch> ReminderTimerLogic::dueAlarm(const QDateTime &now)
{
    auto match = ReminderCheck(readList(AlarmListPath()), now, m_memory);
    // The once-only setting is read only after a match, so most ticks never open the music
    // settings file.
    if (match && MusicSettings().alarmOnce()) {
        // Read again: the list as it is now is what loses the entry.
        const QString path = AlarmListPath();
        // An alarm that cannot be removed rings again next time.
        std::ignore = writeGbkTextFile(path, RemoveRungAlarm(readList(path), match->entry));
    }
    return match;
}

std::optional<ReminderMatch> ReminderTimerLogic::dueMemo(const QDateTime &now)
{
    return ReminderCheck(readList(MemoListPath()), now, m_memory);
}

bool ReminderTimerLogic::countTick()
{
    // The 60th call returns true and restarts the count.
    if (++m_ticks < TrayRefreshTicks)
        return false;
    m_ticks = 0;
    return true;
}

} // namespace orvo::calendar
