/*
 * Implements the buttons of the alarm and memo pages as functions from the shown list and box
 * texts to a ListEdit. Each one checks the hour and minute, builds the key, saves the changed list
 * (and for memos the text in MemoTexts), and returns the new items and selection. Save failures
 * are ignored, so the returned list may differ from the file. ViewForMode turns a calendar mode
 * number into what the window shows.
 */
#include "calendar/reminderpages.h"

#include "calendar/remindermusic.h"
#include "calendar/reminderstore.h"
#include "core/text.h"

namespace orvo::calendar {
namespace {

const QString SettingTitle = QStringLiteral("设置错误");

struct TimeInput {
    qint64 hour = 0, minute = 0;
};

// The hour and minute boxes, or the refusal of the page (alarm or memo).
std::optional<PageMessage> checkTime(const TimeInput &t, const QString &page)
{
    // The hour is checked first, so when both are wrong only the hour error is shown.
    if (t.hour < 0 || t.hour > 23)
        return PageMessage{page + QStringLiteral("设置错误! > 小时输入错误!"), SettingTitle};
    if (t.minute < 0 || t.minute > 59)
        return PageMessage{page + QStringLiteral("设置错误! > 分钟输入错误!"), SettingTitle};
    return std::nullopt;
}

TimeInput readTime(const QString &hourText, const QString &minuteText)
{
    // A text with no leading number reads as 0, which passes the checks.
    return {leadingNumber(hourText), leadingNumber(minuteText)};
}

QString alarmKey(const TimeInput &t)
{
    return TwoDigits(t.hour) + u':' + TwoDigits(t.minute);
}

bool validRow(const QStringList &items, int row)
{
    return row >= 0 && row < items.size();
}

ListEdit savedAlarms(QStringList items, int selected)
{
    // A list or text that cannot be written stays as it was on disk.
    std::ignore = SaveReminderList(items, DailyMarker, AlarmListPath());
    return {std::nullopt, std::move(items), selected};
}

ListEdit savedMemos(QStringList items, int selected)
{
    // A list or text that cannot be written stays as it was on disk.
    std::ignore = SaveReminderList(items, DatedMarker, MemoListPath());
    return {std::nullopt, std::move(items), selected};
}

// Equal memo keys share one text: it goes only with the last of them.
void forgetMemoTextUnlessShared(const QStringList &remaining, const QString &key)
{
    // A text that cannot be removed is only left over; no list names it.
    if (!remaining.contains(key))
        std::ignore = MemoTexts().remove(key);
}

} // namespace

QString TwoDigits(qint64 value)
{
    // 7 gives "07" and 123 gives "23": only the last two characters are kept, so values over 99
    // lose digits.
    return (QStringLiteral("00") + QString::number(value)).right(2);
}

QString StepTimeBox(const QString &text, int step, int maximum)
{
    // In a minute box, 59 + 1 wraps to 0 and 0 - 1 to 59; any result above the maximum, such as 75
    // stepped either way, also becomes 0.
    qint64 value = leadingNumber(text) + step;
    if (value > maximum)
        value = 0;
    else if (value < 0)
        value = maximum;
    return QString::number(value);
}

ReminderPagesState LoadReminderPages()
{
    // Without the default tune the reminder plays none.
    std::ignore = EnsureDefaultMusic();
    const MusicSettings music;
    return {LoadReminderList(AlarmListPath()), LoadReminderList(MemoListPath()),
            music.music(MusicSettings::Alarm), music.music(MusicSettings::Memo), music.alarmOnce()};
}

ListEdit AddAlarm(const QStringList &items, const QString &hourText, const QString &minuteText)
{
    const TimeInput t = readTime(hourText, minuteText);
    if (auto refusal = checkTime(t, QStringLiteral("闹铃")))
        return {refusal, items, -1};
    QStringList next = items;
    next.append(alarmKey(t));
    return savedAlarms(next, int(next.size()) - 1);
}

ListEdit ModifyAlarm(const QStringList &items, int selected, const QString &hourText,
                     const QString &minuteText)
{
    const TimeInput t = readTime(hourText, minuteText);
    if (auto refusal = checkTime(t, QStringLiteral("闹铃")))
        return {refusal, items, selected};
    QStringList next = items;
    if (validRow(next, selected))
        next[selected] = alarmKey(t);
    // An invalid row still saves the unchanged list and clears the selection.
    return savedAlarms(next, validRow(next, selected) ? selected : -1);
}

ListEdit DeleteAlarm(const QStringList &items, int selected)
{
    QStringList next = items;
    if (validRow(next, selected))
        next.removeAt(selected);
    return savedAlarms(next, -1);
}

AlarmFields AlarmFieldsOf(const QString &key)
{
    const QStringList parts = key.split(u':');
    // value() gives an empty string for a missing part, so a key without a colon leaves the minute
    // box empty.
    return {parts.value(0), parts.value(1)};
}

QString MemoKey(const QDate &date, int hour, int minute)
{
    // The year is padded to four digits: 12 February 2021 at 9:05 gives "2021-02-12-09:05".
    return QStringLiteral("%1-%2-%3-%4:%5")
        .arg(date.year(), 4, 10, QChar(u'0'))
        .arg(TwoDigits(date.month()), TwoDigits(date.day()), TwoDigits(hour), TwoDigits(minute));
}

ListEdit AddMemo(const QStringList &items, const QDate &date, const QString &hourText,
                 const QString &minuteText, const QString &text)
{
    const TimeInput t = readTime(hourText, minuteText);
    if (auto refusal = checkTime(t, QStringLiteral("备忘录")))
        return {refusal, items, -1};
    const QString key = MemoKey(date, int(t.hour), int(t.minute));
    QStringList next = items;
    next.append(key);
    // A list or text that cannot be written stays as it was on disk.
    std::ignore = MemoTexts().write(key, text);
    return savedMemos(next, int(next.size()) - 1);
}

ListEdit ModifyMemo(const QStringList &items, int selected, const QDate &date, const QString &hourText,
                    const QString &minuteText, const QString &text)
{
    const TimeInput t = readTime(hourText, minuteText);
    if (auto refusal = checkTime(t, QStringLiteral("备忘录")))
        return {refusal, items, selected};
    if (!validRow(items, selected))
        return {std::nullopt, items, -1};
    QStringList next = items;
    const QString oldKey = next[selected];
    next[selected] = MemoKey(date, int(t.hour), int(t.minute));
    // next already holds the new key at this row, so when the key is unchanged or another row
    // keeps the old key, the old text stays.
    forgetMemoTextUnlessShared(next, oldKey);
    // A list or text that cannot be written stays as it was on disk.
    std::ignore = MemoTexts().write(next[selected], text);
    return savedMemos(next, selected);
}

ListEdit DeleteMemo(const QStringList &items, int selected)
{
    if (!validRow(items, selected))
        return {std::nullopt, items, -1};
    QStringList next = items;
    const QString key = next.takeAt(selected);
    // The row is taken out before the check, so the text goes only when no other row has the same
    // key.
    forgetMemoTextUnlessShared(next, key);
    ListEdit edit = savedMemos(next, -1);
    edit.clearMemoText = true;
    return edit;
}

MemoFields MemoFieldsOf(const QString &key)
{
    // Positions follow MemoKey's layout: the date in characters 0 to 9, the hour at 11 and 12, and
    // the minute in the last two.
    return {ToDisplayLineBreaks(MemoTexts().read(key)),
            QDate::fromString(key.left(10), QStringLiteral("yyyy-MM-dd")), key.mid(11, 2), key.right(2)};
}

CalendarModeView ViewForMode(int mode, const QString &alertText)
{
    CalendarModeView view;
    // Mode 0 and any unknown mode return the default view: no panel, no alert and no music.
    switch (mode) {
    case 1:
        view.showPanel = true;
        view.page = PanelPage::Alarm;
        view.title = QStringLiteral("闹铃设定");
        break;
    case 2:
        view.showPanel = true;
        view.page = PanelPage::Memo;
        view.title = QStringLiteral("备忘录");
        view.memoDateFromCalendar = true;
        break;
    case 3:
    case 4:
        view.showPanel = true;
        view.page = PanelPage::Alert;
        view.alert = true;
        // Modes 3 and 4 differ only in text, title and music kind; an alarm alert keeps its text
        // empty and hidden.
        view.showAlertText = mode == 4;
        view.alertText = mode == 4 ? alertText : QString();
        view.title = mode == 4 ? QStringLiteral("备忘录提醒") : QStringLiteral("闹铃提醒");
        view.musicKind = mode == 4 ? MusicSettings::Memo : MusicSettings::Alarm;
        break;
    default:
        break;
    }
    return view;
}

} // namespace orvo::calendar
