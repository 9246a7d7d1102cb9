/*
 * Stores the calendar's reminders on disk: the alarm and memo lists as one-line GBK text files of
 * "|"-joined entries, and the memo texts and music settings as INI files under the data directory.
 * ParseReminderList and FormatReminderList convert between a list file's text and its keys, and
 * LoadReminderList and SaveReminderList add the file access. MemoTexts and MusicSettings hold only
 * a path and open a fresh IniFile on each call, so every read sees the file as it is now. Each
 * writer first creates the missing parent folder and returns that failure unchanged if it cannot.
 */
#include "calendar/reminderstore.h"

#include "core/inifile.h"
#include "core/rundir.h"
#include "core/text.h"
#include "core/textfile.h"

#include <QDir>
#include <QFileInfo>

namespace orvo::calendar {
namespace {

// Also the music key of the memo kind (see musicKey), so one name serves both files.
const QString MemoSection = QStringLiteral("Timer_Forget");
const QString MusicSection = QStringLiteral("Music");
// Stands for a line break inside a stored memo text, because an INI value holds one line; read
// turns it back into CrLf.
const QString StoredLineBreak = QStringLiteral("ん");
const QString CrLf = QStringLiteral("\r\n");

QString musicKey(MusicSettings::Kind kind)
{
    // Any kind other than Alarm, which means Memo, uses the same name as the memo section.
    return kind == MusicSettings::Alarm ? QStringLiteral("Timer_Set") : QStringLiteral("Timer_Forget");
}

Status makeParentDirectory(const QString &path)
{
    // mkpath also succeeds when the folder already exists, so this fails only when the folder
    // cannot be created.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failure(QStringLiteral("Cannot create the folder of %1").arg(path));
    return success();
}

} // namespace

QString AlarmListPath()
{
    return dataPath(QStringLiteral("/DATA/TIMER_SET.DATA"));
}
QString MemoListPath()
{
    return dataPath(QStringLiteral("/DATA/TIMER_FORGET.DATA"));
}
QString MemoTextsPath()
{
    return dataPath(QStringLiteral("/DATA/TIMER_FORGET.INI"));
}
QString MusicSettingsPath()
{
    return dataPath(QStringLiteral("/DATA/Music_Set.INI"));
}
QString DefaultMusicPath()
{
    return dataPath(QStringLiteral("/DATA/Music.mid"));
}

QStringList ParseReminderList(const QString &text)
{
    QStringList keys;
    // Blanks and line breaks around the line (an editor's final newline) are no part of any entry.
    for (const QString &raw : text.trimmed().split(u'|')) {
        const QString piece = raw.trimmed();
        // A piece without ":" holds no time and is skipped; otherwise its last two characters, the
        // marker, are cut, so "12:30%t" gives "12:30". qMin keeps chopped from being asked for
        // more characters than a short piece has.
        if (piece.contains(u':'))
            keys.append(piece.chopped(qMin<qsizetype>(2, piece.size())));
    }
    return keys;
}

QString FormatReminderList(const QStringList &keys, const QString &marker)
{
    QStringList entries;
    entries.reserve(keys.size());
    // The same marker goes on every key, so one call writes a list of a single kind.
    for (const QString &key : keys)
        entries.append(key + marker);
    return entries.join(u'|');
}

QStringList LoadReminderList(const QString &path)
{
    const Result<QString> text = readGbkTextFile(path);
    // Any read failure, a missing file included, gives an empty list rather than an error.
    return text ? ParseReminderList(*text) : QStringList();
}

Status SaveReminderList(const QStringList &keys, const QString &marker, const QString &path)
{
    if (auto made = makeParentDirectory(path); !made)
        return made;
    return writeGbkTextFile(path, FormatReminderList(keys, marker));
}

MemoTexts::MemoTexts() : m_path(MemoTextsPath()) {}

QString MemoTexts::read(const QString &key) const
{
    // A stored "ん" becomes CR LF, so a text written with LF line breaks reads back with CR LF.
    return ReplaceAll(IniFile(m_path).read(MemoSection, key), StoredLineBreak, CrLf);
}

Status MemoTexts::write(const QString &key, const QString &text) const
{
    // An INI value is one line: every kind of line break goes into the file as "ん".
    QString stored = ReplaceAll(text, CrLf, StoredLineBreak);
    // CR LF has to be replaced before the lone "\n" and "\r"; the other order would turn one CR LF
    // into two markers.
    stored = ReplaceAll(stored, QStringLiteral("\n"), StoredLineBreak);
    stored = ReplaceAll(stored, QStringLiteral("\r"), StoredLineBreak);
    if (auto made = makeParentDirectory(m_path); !made)
        return made;
    return IniFile(m_path).write(MemoSection, key, stored);
}

Status MemoTexts::remove(const QString &key) const
{
    return IniFile(m_path).remove(MemoSection, key);
}

QStringList MemoTexts::keys() const
{
    return IniFile(m_path).keyNames(MemoSection);
}

MusicSettings::MusicSettings() : m_path(MusicSettingsPath()) {}

QString MusicSettings::music(Kind kind) const
{
    // With no key stored, the default music path is returned whether or not that file exists.
    return IniFile(m_path).read(MusicSection, musicKey(kind), DefaultMusicPath());
}

Status MusicSettings::setMusic(Kind kind, const QString &path) const
{
    if (auto made = makeParentDirectory(m_path); !made)
        return made;
    return IniFile(m_path).write(MusicSection, musicKey(kind), path);
}

bool MusicSettings::alarmOnce() const
{
    // Only the exact value "1" counts as on; a missing key reads as "0".
    return IniFile(m_path).read(MusicSection, QStringLiteral("Timer_Set_Once"), QStringLiteral("0")) ==
           QStringLiteral("1");
}

Status MusicSettings::setAlarmOnce(bool once) const
{
    if (auto made = makeParentDirectory(m_path); !made)
        return made;
    return IniFile(m_path).write(MusicSection, QStringLiteral("Timer_Set_Once"),
                                 once ? QStringLiteral("1") : QStringLiteral("0"));
}

QString ToDisplayLineBreaks(const QString &text)
{
    return ReplaceAll(text, CrLf, QStringLiteral("\n"));
}

} // namespace orvo::calendar
