#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace orvo::calendar {

// Markers of the three kinds of reminder entries.
inline const QString DailyMarker = QStringLiteral("%t");  // 08:00%t
inline const QString YearlyMarker = QStringLiteral("%m"); // 05-28-08:00%m
inline const QString DatedMarker = QStringLiteral("%y");  // 2005-05-28-08:00%y

// Paths of the alarm list, the memo list, the memo texts and the music settings.
QString AlarmListPath();
QString MemoListPath();
QString MemoTextsPath();
QString MusicSettingsPath();
QString DefaultMusicPath();

// A reminder list file is one line of entries joined by "|", each a key and
// its two-character marker: "08:00%t|12:30%t". Parsing gives the keys in file
// order without their markers; pieces without ":" (empty ones) are skipped.
QStringList ParseReminderList(const QString &text);
// The keys, each followed by the marker, joined by "|"; empty for no keys.
QString FormatReminderList(const QStringList &keys, const QString &marker);

// Reads a list file (GBK); a missing file is an empty list.
QStringList LoadReminderList(const QString &path);
// Writes the whole list file, creating the DATA directory when missing.
Status SaveReminderList(const QStringList &keys, const QString &marker, const QString &path);

// The memo texts, an INI file with one section "Timer_Forget": key = memo key
// (the entry without marker), value = the text with each line break stored
// as the character "ん".
class MemoTexts {
public:
    MemoTexts();
    // The text with CR LF line breaks; empty when missing.
    QString read(const QString &key) const;
    // Stores a text; CR LF, LF and CR line breaks are all kept as "ん".
    Status write(const QString &key, const QString &text) const;
    Status remove(const QString &key) const;
    // The keys that have a text, in the file's order; a text whose memo has
    // left the list is still one of them.
    QStringList keys() const;

private:
    QString m_path;
};

// The reminder music settings, section "Music" of "/DATA/Music_Set.INI".
class MusicSettings {
public:
    enum Kind { Alarm = 0, Memo = 1 };

    MusicSettings();
    // The music of a kind: "Timer_Set" or "Timer_Forget", the default music when missing.
    QString music(Kind kind) const;
    Status setMusic(Kind kind, const QString &path) const;
    // "Timer_Set_Once": an alarm that has sounded is removed from the list.
    bool alarmOnce() const;
    Status setAlarmOnce(bool once) const;

private:
    QString m_path;
};

// Line breaks of a text as a multi-line edit box or label shows them ("\n").
QString ToDisplayLineBreaks(const QString &text);

} // namespace orvo::calendar
