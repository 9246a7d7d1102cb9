#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace orvo::netdisk {

// A mail belongs to the disk exactly when its decoded subject begins with this.
inline const QString DiskMarker = QStringLiteral("#:::$-Card-Farnwick-Plumo-Soft:::#");
// The body of every disk mail.
inline const QString DiskMailBody = QStringLiteral("此邮件为 Plumo riRe 所调用!");
// The file name of a directory mail and of a deleted entry.
inline const QString NoFileName = QStringLiteral(".");

// The five directories the tree always holds first, with their picture index.
struct SystemDirectory {
    const char *name; // UTF-8
    int image;
};
inline constexpr std::array<SystemDirectory, 5> SystemDirectories = {
    {{"我的图片", 2}, {"我的软件", 5}, {"我的日记", 6}, {"我的多媒体", 3}, {"个人助手", 4}}};
QStringList systemDirectoryNames();

// One mail of a file sent in numbered parts.
struct DiskPartMail {
    QString uidl;
    int messageNumber = 0;
    qint64 size = 0; // the mail's, as listed
    QByteArray partHeader;
};

// One disk mail as the index knows it.
struct DiskEntry {
    QString fileName;  // the sender display name; "." for a directory mail or a deleted entry
    QString directory; // the subject after the marker, untrimmed
    qint64 size = 0;   // the whole message as the server listed it
    int messageNumber = 0;
    QDateTime date;
    // The mail's unique id in the mailbox: what identifies it across sessions.
    // Empty for an upload not yet read back, or when the server has no UIDL.
    QString uidl;
    // Its mail was deleted since the last fetch.
    bool deleted = false;
    // Uploaded since the last fetch: no session has listed its mail yet.
    bool sinceFetch = false;
    // The X-Orvo-Part header of a part mail, as scanned.
    QByteArray partHeader;
    // A file sent in parts, listed once all are there: its mails in part
    // order, the first one's number and id above, size the whole file's.
    QList<DiskPartMail> partMails;
};

// A file listed in a directory.
struct ListedFile {
    QString caption; // the file name as stored, untrimmed
    int icon = 5;
    int messageNumber = 0;
};

// The disk's files and directories in message-number order, as read by the
// last structure fetch and changed by uploads and deletions since.
class DiskIndex {
public:
    const QList<DiskEntry> &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }
    void append(const DiskEntry &entry) { m_entries.append(entry); }

    // Directories named by entries, in the order of their first mail.
    QStringList directories() const;
    // The files of a directory: directory and deleted entries and mails whose
    // name is the account's own address (no display name) are left out.
    QList<ListedFile> filesOf(const QString &directory, const QString &accountAddress) const;
    // Whether the directory already holds a file of that name, blanks trimmed.
    bool hasFile(const QString &directory, const QString &name) const;
    // The first entry carrying the number, or nullptr.
    const DiskEntry *entryByNumber(int messageNumber) const;
    // Marks the first entry with the number deleted.
    void markDeleted(int messageNumber);
    // The entries naming a directory (trimmed comparison), deleted ones too.
    QList<DiskEntry> entriesOf(const QString &directory) const;

private:
    QList<DiskEntry> m_entries;
};

// Whether a decoded subject marks a disk mail, and the directory it names.
bool isDiskSubject(const QString &subject);
QString directoryOfSubject(const QString &subject);

// The icon of a file name by its extension: 0 media, 1 document, 2 picture,
// 3 program, 4 archive, 5 anything else.
int iconForFileName(const QString &fileName);

// The part of a path after whichever of "/" and "\" stands last.
QString nameOfPath(const QString &path);

// A name from a mail (which anyone can send) reduced to a bare file name that
// is safe to show and to offer as a file to save: no separators, no "..", no
// control characters. Never empty.
QString safeFileName(const QString &name);

// The information line of the file list: size and date of an entry, or
// " 资料未知!" without one.
QString fileInfoLine(const DiskEntry *entry);
// "2024年3月5日" followed by the time down to its last non-zero part.
QString diskDateText(const QDateTime &moment);

} // namespace orvo::netdisk
