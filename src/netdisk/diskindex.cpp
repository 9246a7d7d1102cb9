/*
 * Answers queries over the disk's DiskEntry list and provides helpers for subjects, icons, file
 * names and display text. Every query scans m_entries in order, and lookups by number stop at the
 * first match. The comparisons differ: directories and filesOf match directory names exactly,
 * hasFile trims both file names, and entriesOf trims only the entry's directory. The free
 * functions turn a subject into a directory, a name into an icon index or a saveable name, and an
 * entry into the file list's information line.
 */
#include "netdisk/diskindex.h"

#include <QSet>

namespace orvo::netdisk {

namespace {

struct IconGroup {
    int icon;
    QStringList extensions;
};

// Built once, on the first call, as a function-local static.
const QList<IconGroup> &iconGroups()
{
    static const QList<IconGroup> groups = {
        {0, {"MID", "WAV", "MP3", "RM", "RMVB", "WMV", "MPEG", "ASF", "MPG", "M3U", "AVI", "MIDI"}},
        {1, {"TXT", "DOC", "RTF"}},
        {2, {"PSD", "JPG", "JEPG", "GIF", "BMP", "ICO", "PNG", "TIF"}},
        {3, {"EXE"}},
        {4, {"ZIP", "RAR", "7ZIP"}},
    };
    return groups;
}

} // namespace

QStringList systemDirectoryNames()
{
    QStringList names;
    for (const SystemDirectory &directory : SystemDirectories)
        names << QString::fromUtf8(directory.name);
    return names;
}

QStringList DiskIndex::directories() const
{
    QStringList names;
    QSet<QString> seen;
    // The set detects repeats and the list keeps first-seen order. Directory mails and deleted
    // entries name directories too, because nothing is filtered out here.
    for (const DiskEntry &entry : m_entries) {
        if (!seen.contains(entry.directory)) {
            seen.insert(entry.directory);
            names << entry.directory;
        }
    }
    return names;
}

QList<ListedFile> DiskIndex::filesOf(const QString &directory, const QString &accountAddress) const
{
    QList<ListedFile> files;
    for (const DiskEntry &entry : m_entries) {
        if (entry.directory != directory)
            continue;
        const QString trimmed = entry.fileName.trimmed();
        // markDeleted sets the name to ".", so this check drops deleted entries along with
        // directory mails. The comparison is trimmed, but the caption keeps the stored spelling.
        if (trimmed == NoFileName || trimmed == accountAddress)
            continue;
        files.append({entry.fileName, iconForFileName(entry.fileName), entry.messageNumber});
    }
    return files;
}

bool DiskIndex::hasFile(const QString &directory, const QString &name) const
{
    const QString wanted = name.trimmed();
    for (const DiskEntry &entry : m_entries)
        if (entry.directory == directory && entry.fileName.trimmed() == wanted)
            return true;
    return false;
}

// The pointer points into m_entries and must not be kept across append or clear.
const DiskEntry *DiskIndex::entryByNumber(int messageNumber) const
{
    for (const DiskEntry &entry : m_entries)
        if (entry.messageNumber == messageNumber)
            return &entry;
    return nullptr;
}

// The entry stays in the list, but its "." name hides it from filesOf and hasFile. An unknown
// number changes nothing.
void DiskIndex::markDeleted(int messageNumber)
{
    for (DiskEntry &entry : m_entries) {
        if (entry.messageNumber == messageNumber) {
            entry.fileName = NoFileName;
            entry.deleted = true;
            return;
        }
    }
}

QList<DiskEntry> DiskIndex::entriesOf(const QString &directory) const
{
    QList<DiskEntry> found;
    for (const DiskEntry &entry : m_entries)
        if (entry.directory.trimmed() == directory)
            found.append(entry);
    return found;
}

bool isDiskSubject(const QString &subject)
{
    return subject.startsWith(DiskMarker, Qt::CaseSensitive);
}

// Drops as many leading characters as the marker has without checking them, so it expects a
// subject that isDiskSubject accepted.
QString directoryOfSubject(const QString &subject)
{
    return subject.mid(DiskMarker.size());
}

// The extension after the last dot is upper-cased and trimmed: "photo.jpg" gives 2, "a.tar.gz"
// gives "GZ" and so 5, and "notes" has no dot and gives 5.
int iconForFileName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return 5;
    const QString extension = fileName.mid(dot + 1).toUpper().trimmed();
    for (const IconGroup &group : iconGroups())
        if (group.extensions.contains(extension))
            return group.icon;
    return 5;
}

QString nameOfPath(const QString &path)
{
    // The cut is -1 when neither separator appears, so the whole path is returned. "C:\a/b\c.txt"
    // gives "c.txt".
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString safeFileName(const QString &name)
{
    QString bare = nameOfPath(name);
    QString clean;
    for (const QChar c : bare)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f && c.category() != QChar::Other_Format)
            clean += c;
    clean = clean.trimmed();
    // Repeated, so "..." and "..name" lose every leading dot. "..." then ends up empty and gets
    // the fixed fallback name.
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1); // ".." and hidden-file names
    return clean.isEmpty() ? QStringLiteral("riRe文件") : clean;
}

QString diskDateText(const QDateTime &moment)
{
    const QDate day = moment.date();
    const QTime time = moment.time();
    QString text = QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
    // Stops at the last non-zero part: 14:30:00 gives "14时30分", 14:00:05 gives "14时0分5秒", and
    // midnight gives the date alone.
    if (time.second() != 0)
        text += QStringLiteral("%1时%2分%3秒").arg(time.hour()).arg(time.minute()).arg(time.second());
    else if (time.minute() != 0)
        text += QStringLiteral("%1时%2分").arg(time.hour()).arg(time.minute());
    else if (time.hour() != 0)
        text += QStringLiteral("%1时").arg(time.hour());
    return text;
}

QString fileInfoLine(const DiskEntry *entry)
{
    if (!entry)
        return QStringLiteral(" 资料未知!");
    // Whole kilobytes, rounded down, so a 1500-byte entry shows 1K and a 900-byte one shows 0K.
    return QStringLiteral(" 文件大小:%1K  创建时间:%2")
        .arg(entry->size / 1024)
        .arg(diskDateText(entry->date));
}

} // namespace orvo::netdisk
