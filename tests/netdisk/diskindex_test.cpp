/*
 * Tests the disk index's helper functions and the in-memory DiskIndex: recognising disk subjects
 * by their marker, choosing icons by extension, listing directories and files, reducing paths and
 * mail names to bare file names, and writing the size and date info line. The entry helper builds
 * a DiskEntry with only its name, directory, message number and size set, so each test fills in
 * just what it checks. A DiskIndex is filled by append and then queried. markDeleted changes what
 * filesOf returns but not what entriesOf returns.
 */
#include "netdisk/diskindex.h"

#include <gtest/gtest.h>

using namespace orvo::netdisk;

namespace {

// Converts the UTF-8 literals with fromUtf8 so the Chinese directory names compare equal to those
// the assertions build the same way. The size defaults to zero, and every other DiskEntry field
// keeps its default.
DiskEntry entry(const char *name, const char *directory, int number, qint64 size = 0)
{
    DiskEntry e;
    e.fileName = QString::fromUtf8(name);
    e.directory = QString::fromUtf8(directory);
    e.messageNumber = number;
    e.size = size;
    return e;
}

} // namespace

TEST(DiskIndex, SubjectsAndIconsFollowTheMarkerAndExtensionTables)
{
    // The marker must open the subject exactly: a lowercased marker fails, so the match is
    // case-sensitive, and a reply prefix before it also fails.
    EXPECT_TRUE(isDiskSubject(DiskMarker + QString::fromUtf8("我的图片")));
    EXPECT_FALSE(isDiskSubject(DiskMarker.toLower()));
    EXPECT_FALSE(isDiskSubject(QStringLiteral("Re: ") + DiskMarker));
    // Everything after the marker becomes the directory untrimmed, so surrounding spaces are part
    // of its name.
    EXPECT_EQ(directoryOfSubject(DiskMarker + QStringLiteral(" a ")), QStringLiteral(" a "));

    const struct {
        const char *name;
        int icon;
    } icons[] = {{"a.jpeg", 5},    {"song.Mp3", 0}, {"noext", 5},  {"a.b.zip", 4}, {"x.TXT ", 1},
                 {"setup.exe", 3}, {"p.JEPG", 2},   {"v.rmvb", 0}, {"a.7zip", 4},  {"a.", 5}};
    // Streaming c.name names the failing file in the assertion output.
    for (const auto &c : icons)
        EXPECT_EQ(iconForFileName(QString::fromUtf8(c.name)), c.icon) << c.name;
}

TEST(DiskIndex, DirectoriesAndListingsSkipDirectoryMailsDeletedEntriesAndBareAddresses)
{
    DiskIndex index;
    index.append(entry("a.txt", "文档", 1));
    index.append(entry(".", "空目录", 2));
    index.append(entry("me@example.org", "文档", 3)); // no display name in From
    index.append(entry("a.txt", "文档", 4));          // same name twice: both listed
    index.append(entry(" b.zip ", "我的图片", 5));
    index.append(entry("c", "", 6));
    // Each directory appears once, in the order it first appears. The list includes one named only
    // by a "." directory mail and the empty directory name.
    EXPECT_EQ(index.directories(), (QStringList{QString::fromUtf8("文档"), QString::fromUtf8("空目录"),
                                                QString::fromUtf8("我的图片"), QString()}));
    // The second argument is compared with file names. Entry 3, whose name is that address, is
    // left out. The two a.txt entries are both kept, in message order.
    const QList<ListedFile> files =
        index.filesOf(QString::fromUtf8("文档"), QStringLiteral("me@example.org"));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].messageNumber, 1);
    EXPECT_EQ(files[1].messageNumber, 4);
    // A directory that holds only its "." mail exists but lists no files.
    EXPECT_TRUE(index.filesOf(QString::fromUtf8("空目录"), {}).isEmpty());
    // The caption keeps the stored name's surrounding spaces, while hasFile below finds " b.zip "
    // when asked for "b.zip". Lookups therefore compare trimmed names, and only within the given
    // directory.
    EXPECT_EQ(index.filesOf(QString::fromUtf8("我的图片"), {}).value(0).caption, QStringLiteral(" b.zip "));

    EXPECT_TRUE(index.hasFile(QString::fromUtf8("我的图片"), QStringLiteral("b.zip")));
    EXPECT_FALSE(index.hasFile(QString::fromUtf8("文档"), QStringLiteral("b.zip")));

    // Message 1 is now hidden from filesOf. With an empty address filter, entry 3 is listed again,
    // so the count stays at two.
    index.markDeleted(1);
    EXPECT_EQ(index.filesOf(QString::fromUtf8("文档"), {}).size(), 2); // 3 and 4 remain
    EXPECT_EQ(index.entriesOf(QString::fromUtf8("文档")).size(), 3);   // deleted ones too
    EXPECT_EQ(index.entryByNumber(1)->fileName, QStringLiteral("."));
    // A number that no entry has yields nullptr rather than an error.
    EXPECT_EQ(index.entryByNumber(99), nullptr);
}

TEST(DiskIndex, NamesFromPathsAndFromMailsAreBareFileNames)
{
    // Splitting happens at whichever slash kind comes last, so mixed separators from either
    // platform end at c.txt.
    EXPECT_EQ(nameOfPath(QStringLiteral("C:\\a/b\\c.txt")), QStringLiteral("c.txt"));
    EXPECT_EQ(nameOfPath(QStringLiteral("/a\\b/c.txt")), QStringLiteral("c.txt"));
    EXPECT_EQ(nameOfPath(QStringLiteral("plain")), QStringLiteral("plain"));
    // safeFileName keeps the last path component, drops control and bidirectional characters,
    // trims spaces and strips leading dots. When nothing usable is left, as for "", "..", it falls
    // back to one fixed default name.
    const struct {
        const char *from, *to;
    } names[] = {{"../../etc/passwd", "passwd"},
                 {"..", "riRe文件"},
                 {"a\\..\\b.txt", "b.txt"},
                 {"x\ny\t.txt", "xy.txt"},
                 {".bashrc", "bashrc"},
                 {"  文件.doc ", "文件.doc"},
                 {"", "riRe文件"},
                 {"a\u202e.txt", "a.txt"}};
    for (const auto &c : names)
        EXPECT_EQ(safeFileName(QString::fromUtf8(c.from)), QString::fromUtf8(c.to)) << c.from;
}

// Trailing zero parts of the time are dropped in turn: seconds, then minutes, then the hour. A
// zero hour or minute is kept when a later part is non-zero, as 0:00:05 shows.
TEST(DiskIndex, InformationLineShowsKilobytesAndTheDateDownToItsLastNonZeroPart)
{
    const struct {
        QDateTime moment;
        const char *text;
    } dates[] = {{QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)), "2024年3月5日8时7分6秒"},
                 {QDateTime(QDate(2024, 12, 25), QTime(13, 30, 0)), "2024年12月25日13时30分"},
                 {QDateTime(QDate(2024, 1, 1), QTime(9, 0, 0)), "2024年1月1日9时"},
                 {QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0)), "2024年1月1日"},
                 {QDateTime(QDate(2024, 1, 1), QTime(0, 0, 5)), "2024年1月1日0时0分5秒"}};
    for (const auto &c : dates)
        EXPECT_EQ(diskDateText(c.moment), QString::fromUtf8(c.text));
    DiskEntry e = entry("a", "b", 1, 5000);
    e.date = QDateTime(QDate(2024, 1, 1), QTime(9, 0, 0));
    // 5000 bytes show as 4K, because 5000 / 1024 = 4.88 is rounded down. A 9:00:00 time ends at
    // the hour part.
    EXPECT_EQ(fileInfoLine(&e), QString::fromUtf8(" 文件大小:4K  创建时间:2024年1月1日9时"));
    // A null entry gives a fixed "unknown info" line instead of being dereferenced.
    EXPECT_EQ(fileInfoLine(nullptr), QString::fromUtf8(" 资料未知!"));
}
