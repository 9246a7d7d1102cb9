/*
 * Tests the zip helpers on archives they write themselves and on archives built byte by byte.
 * Scratch gives each test its own temporary directory. rawEntries reads an archive back with
 * minizip, so stored names, methods and sizes are checked apart from zip::unpack. HandMadeZip
 * builds local records with local and add and lists them in the central directory with list. Only
 * writeTo joins the body, the central directory and the end record, so records can be listed
 * twice, nested or given false sizes. The tests cover entry order, packing, path checks, unsafe
 * names, damaged data and the limits on entry counts and sizes.
 */
#include "core/zip.h"
#include "support/testenv.h"
#include "test_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unzip.h>

using namespace orvo;

namespace {

// Owns a QTemporaryDir that is removed along with the Scratch object, so each test writes below a
// directory of its own.
struct Scratch {
    QTemporaryDir dir;
    QString path(const QString &relative) const { return dir.filePath(relative); }
    void put(const QString &relative, const QByteArray &bytes) const
    {
        test::writeBytes(path(relative), bytes);
    }
};

// Name, compression method and size of each entry, read with minizip itself.
struct RawEntry {
    QString name;
    int method;
    qint64 size;
    // The defaulted equality lets EXPECT_EQ compare whole lists of entries field by field.
    bool operator==(const RawEntry &) const = default;
};
QList<RawEntry> rawEntries(const QString &archive)
{
    QList<RawEntry> entries;
    // An archive that cannot be opened gives an empty list rather than an error, so a comparison
    // with the expected entries then fails.
    unzFile zip = unzOpen64(QFile::encodeName(archive).constData());
    if (!zip)
        return entries;
    for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        // The buffer starts zeroed and minizip gets one byte less than its size, so the last byte
        // stays a terminator even for a 511-byte name.
        char name[512] = {};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        entries.append(
            {QString::fromUtf8(name), int(info.compression_method), qint64(info.uncompressed_size)});
    }
    unzClose(zip);
    return entries;
}

// Googletest finds this by argument-dependent lookup, so failures print each entry as
// name:method:size.
void PrintTo(const RawEntry &e, std::ostream *os)
{
    *os << e.name.toStdString() << ":" << e.method << ":" << e.size;
}

// Archives written byte by byte, for the shapes zip::pack never makes: central
// records that share or overlap data, and sizes that lie.
class HandMadeZip {
public:
    struct Local {
        QByteArray name;
        quint16 method;
        quint32 crc, compressed, size;
        quint32 offset = 0;
        QByteArray record; // local header and data
    };

    // A local record that is not placed yet; size is what it declares.
    static Local local(const QByteArray &name, const QByteArray &content, bool deflate,
                       std::optional<quint32> size = {})
    {
        // qCompress gives a 4-byte length and a zlib stream: the raw deflate data is inside.
        const QByteArray zlib = qCompress(content);
        // For deflate, the raw stream is cut out of qCompress output. The cut skips 6 bytes (4
        // length bytes and the 2-byte zlib header) and drops 10 in all, those 6 plus the 4-byte
        // Adler-32 trailer. A stored entry keeps the content as it is.
        const QByteArray data = deflate ? zlib.mid(6, zlib.size() - 10) : content;
        // The CRC is always taken over the uncompressed content, while compressed is the length of
        // data. size defaults to the real length but can be given as a false value.
        Local l{name, quint16(deflate ? Z_DEFLATED : 0),
                quint32(crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size()))),
                quint32(data.size()), size.value_or(quint32(content.size()))};
        // The fixed part of the local header is 30 bytes (4+2+2+2+2+2+4+4+4+2+2). The name
        // follows, then an empty extra field, then the data.
        l.record = le(0x04034b50, 4) + le(20, 2) + le(0, 2) + le(l.method, 2) + le(0, 2) + le(0x21, 2) +
                   le(l.crc, 4) + le(l.compressed, 4) + le(l.size, 4) + le(quint32(name.size()), 2) +
                   le(0, 2) + name + data;
        return l;
    }
    // Places a local record at the end of the archive body.
    Local add(Local l)
    {
        // The offset is the body length before appending, so it points at this record's first
        // byte. For example, the second of two 40-byte records gets offset 40.
        l.offset = quint32(m_body.size());
        m_body += l.record;
        return l;
    }
    // A central record for l, under another name of the same length if given.
    void list(const Local &l, const QByteArray &name = {})
    {
        // Reusing l's method, CRC, sizes and offset under a new name lets several central records
        // point at one local record.
        const QByteArray listed = name.isEmpty() ? l.name : name;
        m_central += le(0x02014b50, 4) + le(20, 2) + le(20, 2) + le(0, 2) + le(l.method, 2) + le(0, 2) +
                     le(0x21, 2) + le(l.crc, 4) + le(l.compressed, 4) + le(l.size, 4) +
                     le(quint32(listed.size()), 2) + le(0, 2) + le(0, 2) + le(0, 2) + le(0, 2) + le(0, 4) +
                     le(l.offset, 4) + listed;
        // m_count counts central records, not local ones, so one local record listed 26 times adds
        // 26.
        ++m_count;
    }
    void writeTo(const QString &path) const
    {
        // The central directory follows the body directly, so its offset in the end record equals
        // the body size. The entry count is written twice, for this disk and in total, and the
        // comment length is zero.
        test::writeBytes(path, m_body + m_central + le(0x06054b50, 4) + le(0, 2) + le(0, 2) + le(m_count, 2) +
                                   le(m_count, 2) + le(quint32(m_central.size()), 4) +
                                   le(quint32(m_body.size()), 4) + le(0, 2));
    }

private:
    // Writes the low bytes of value, least significant first; le(0x1234, 2) gives 0x34 then 0x12.
    static QByteArray le(quint32 value, int bytes)
    {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
        return out;
    }

    QByteArray m_body, m_central;
    quint32 m_count = 0;
};

TEST(Zip, DirectoryEntriesInArchiveOrder)
{
    Scratch s;
    for (const char *file :
         {"tree/b.txt", "tree/a.txt", "tree/2008/02/14.DIL", "tree/2008/01/01.DIL", "tree/2007/x"})
        s.put(QString::fromLatin1(file), "x");
    // An empty directory has no file inside it that would create it, so mkpath makes it.
    QDir().mkpath(s.path(QStringLiteral("tree/empty")));
    QStringList names;
    for (const zip::Entry &e : zip::directoryEntries(s.path(QStringLiteral("tree"))))
        names.append(e.name);
    // Directory entries end with a slash. The expected order lists a directory's files first, by
    // name. Each subdirectory comes next, followed by its contents, and an empty directory still
    // appears.
    EXPECT_EQ(names, (QStringList{"a.txt", "b.txt", "2007/", "2007/x", "2008/", "2008/01/", "2008/01/01.DIL",
                                  "2008/02/", "2008/02/14.DIL", "empty/"}));
}

TEST(Zip, PackDeflatesFilesAndStoresDirectories)
{
    Scratch s;
    const QByteArray text = QByteArray("日记 diary ").repeated(500);
    s.put(QStringLiteral("RegBack.reg"), text);
    const QString archive = s.path(QStringLiteral("out.rbak"));
    // A name ending in a slash with an empty source becomes a directory entry. The same source
    // file is packed under two names, one of them non-ASCII.
    ASSERT_TRUE(
        zip::pack(archive, {{QStringLiteral("dir/"), {}},
                            {QStringLiteral("RegBack.reg"), s.path(QStringLiteral("RegBack.reg"))},
                            {QStringLiteral("目录/日记.DIL"), s.path(QStringLiteral("RegBack.reg"))}}));
    // The directory is stored with method 0 and size 0. Files are deflated, and their uncompressed
    // size matches the source.
    EXPECT_EQ(rawEntries(archive),
              (QList<RawEntry>{{"dir/", 0, 0},
                               {"RegBack.reg", Z_DEFLATED, text.size()},
                               {QStringLiteral("目录/日记.DIL"), Z_DEFLATED, text.size()}}));
    // The repeated text compresses well, so the archive stays smaller than one source file even
    // though it holds two copies.
    EXPECT_LT(QFileInfo(archive).size(), text.size());

    const Result<zip::UnpackReport> unpacked = zip::unpack(archive, s.path(QStringLiteral("out")));
    ASSERT_TRUE(unpacked) << unpacked.error().toStdString();
    EXPECT_EQ(unpacked->written, (QStringList{"dir/", "RegBack.reg", QStringLiteral("目录/日记.DIL")}));
    EXPECT_EQ(test::readBytes(s.path(QStringLiteral("out/目录/日记.DIL"))), text);
    EXPECT_TRUE(QFileInfo(s.path(QStringLiteral("out/dir"))).isDir());
}

TEST(Zip, PackFailsOnMissingSourceAndKeepsOldArchive)
{
    Scratch s;
    s.put(QStringLiteral("old.zip"), "old");
    // The source path does not exist, so pack fails. The old archive keeps its bytes, and with
    // hidden files listed too, no temporary file is left beside it.
    EXPECT_FALSE(zip::pack(s.path(QStringLiteral("old.zip")),
                           {{QStringLiteral("a"), s.path(QStringLiteral("none"))}}));
    EXPECT_EQ(test::readBytes(s.path(QStringLiteral("old.zip"))), "old");
    EXPECT_EQ(QDir(s.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.zip"});
}

TEST(Zip, EmptyArchiveHasNoEntries)
{
    Scratch s;
    QDir().mkpath(s.path(QStringLiteral("empty")));
    // Packing an empty directory still gives an archive that entryNames reads as having no entries
    // and that unpack accepts.
    ASSERT_TRUE(zip::packDirectory(s.path(QStringLiteral("empty")), s.path(QStringLiteral("e.zip"))));
    const Result<QStringList> names = zip::entryNames(s.path(QStringLiteral("e.zip")));
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->isEmpty());
    EXPECT_TRUE(zip::unpack(s.path(QStringLiteral("e.zip")), s.path(QStringLiteral("out"))));
}

TEST(Zip, SafeRelativePaths)
{
    const struct {
        const char *name;
        std::optional<QString> safe;
    } cases[] = {{"2008/02/14.DIL", "2008/02/14.DIL"},
                 {"2008/", "2008/"},
                 {"./a//b", "a/b"},
                 {"2008\\02\\14.DIL", "2008/02/14.DIL"},
                 {"../x", std::nullopt},
                 {"a/../../x", std::nullopt},
                 {"a\\..\\x", std::nullopt},
                 {"/etc/x", std::nullopt},
                 {"\\x", std::nullopt},
                 {"C:/x", std::nullopt},
                 {"c:x", std::nullopt},
                 {"", std::nullopt},
                 {"./", std::nullopt},
                 {"a\nb", std::nullopt},
                 {"...", "..."}};
    // safeRelativePath returns the cleaned relative path or nothing. Backslashes count as
    // separators, and "." segments and doubled slashes collapse. It refuses any ".." segment, a
    // leading separator, a drive prefix, a line break, and a path that cleans to nothing. "..." is
    // an ordinary name.
    for (const auto &c : cases)
        EXPECT_EQ(zip::safeRelativePath(QString::fromLatin1(c.name)), c.safe) << c.name;
}

TEST(Zip, UnpackSkipsUnsafeNamesAndLinksOut)
{
    Scratch s;
    s.put(QStringLiteral("f"), "data");
    const QString f = s.path(QStringLiteral("f"));
    const QString archive = s.path(QStringLiteral("evil.zip"));
    // Three names leave the target through their own text. The link/ names are plain, but they
    // would lead through the symbolic link made below.
    ASSERT_TRUE(zip::pack(archive, {{"../escape.DIL", f},
                                    {"/tmp/abs.DIL", f},
                                    {"2008/../../up.DIL", f},
                                    {"link/through.DIL", f},
                                    {"link/sub/deeper.DIL", f},
                                    {"link/", {}},
                                    {"2008/02/ok.DIL", f}}));
    QDir().mkpath(s.path(QStringLiteral("target")));
    QDir().mkpath(s.path(QStringLiteral("outside")));
    // target/link points at a sibling directory, so anything written through it would land outside
    // the target.
    QFile::link(s.path(QStringLiteral("outside")), s.path(QStringLiteral("target/link")));

    const Result<zip::UnpackReport> report = zip::unpack(archive, s.path(QStringLiteral("target")));
    ASSERT_TRUE(report);
    // Only the plain entry is written. Each refused name is reported in archive order, including
    // the directory entry link/ itself.
    EXPECT_EQ(report->written, QStringList{"2008/02/ok.DIL"});
    EXPECT_EQ(report->skipped, (QStringList{"../escape.DIL", "/tmp/abs.DIL", "2008/../../up.DIL",
                                            "link/through.DIL", "link/sub/deeper.DIL", "link/"}));
    // Nothing reached the linked directory or the scratch root above the target.
    EXPECT_TRUE(QDir(s.path(QStringLiteral("outside"))).isEmpty());
    EXPECT_FALSE(QFile::exists(s.path(QStringLiteral("escape.DIL"))));
    EXPECT_FALSE(QFile::exists(s.path(QStringLiteral("up.DIL"))));
}

TEST(Zip, UnpackReplacesReadOnlyFiles)
{
    Scratch s;
    s.put(QStringLiteral("new"), "new");
    ASSERT_TRUE(zip::pack(s.path(QStringLiteral("a.zip")), {{"x.DIL", s.path(QStringLiteral("new"))}}));
    s.put(QStringLiteral("out/x.DIL"), "old");
    // The existing file is readable by its owner only, yet unpack still replaces its content.
    QFile::setPermissions(s.path(QStringLiteral("out/x.DIL")), QFile::ReadOwner);
    ASSERT_TRUE(zip::unpack(s.path(QStringLiteral("a.zip")), s.path(QStringLiteral("out"))));
    EXPECT_EQ(test::readBytes(s.path(QStringLiteral("out/x.DIL"))), "new");
}

TEST(Zip, DamagedArchivesAreErrors)
{
    Scratch s;
    s.put(QStringLiteral("junk.zip"), "this is not a zip archive");
    // Bytes that are not an archive, and an archive that does not exist, are both errors for
    // unpack and entryNames.
    EXPECT_FALSE(zip::unpack(s.path(QStringLiteral("junk.zip")), s.path(QStringLiteral("out"))));
    EXPECT_FALSE(zip::entryNames(s.path(QStringLiteral("junk.zip"))));
    EXPECT_FALSE(zip::unpack(s.path(QStringLiteral("missing.zip")), s.path(QStringLiteral("out"))));

    // A flipped byte inside deflated data fails the CRC check: nothing half-written stays.
    s.put(QStringLiteral("big"), QByteArray("abcdefgh").repeated(4000));
    const QString archive = s.path(QStringLiteral("big.zip"));
    ASSERT_TRUE(zip::pack(archive, {{"big", s.path(QStringLiteral("big"))}}));
    QByteArray bytes = test::readBytes(archive);
    // Reads a little-endian 16-bit field of the first local header, which this test takes to start
    // at offset 0.
    const auto u16 = [&](int at) { return int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8; };
    const int dataStart = 30 + u16(26) + u16(28); // after the local header, its name and extra field
    // Offset 18 holds the compressed size. Its low two bytes are enough for data this repetitive.
    const int compressed = u16(18);
    // Alters the byte halfway through the compressed data, away from the header fields read above.
    bytes[dataStart + compressed / 2] = char(bytes[dataStart + compressed / 2] ^ 0x55);
    test::writeBytes(archive, bytes);
    EXPECT_FALSE(zip::unpack(archive, s.path(QStringLiteral("crc"))));
    // After the failed check, the target file must not exist.
    EXPECT_FALSE(QFile::exists(s.path(QStringLiteral("crc/big"))));
}

TEST(Zip, BombsAreRefusedAndNothingIsWritten)
{
    Scratch s;
    const QByteArray zeros(1 << 20, '\0');
    HandMadeZip sameHeader; // 26 names for one megabyte
    // One megabyte of zeros is deflated and placed once. The loop then lists that one record under
    // 26 one-letter names, all with its offset.
    const HandMadeZip::Local a = sameHeader.add(HandMadeZip::local("a", zeros, true));
    for (char name = 'a'; name <= 'z'; ++name)
        sameHeader.list(a, QByteArray(1, name));

    HandMadeZip nested; // a stored entry whose data holds another entry
    HandMadeZip::Local inner = HandMadeZip::local("i", zeros, true);
    const HandMadeZip::Local outer = nested.add(HandMadeZip::local("o", inner.record, false));
    // The inner record starts after outer's 30-byte fixed header and its one-byte name "o". So
    // offset + 31 is the first byte of outer's stored data, which is the inner record.
    inner.offset = outer.offset + 30 + 1;
    nested.list(outer);
    nested.list(inner);

    HandMadeZip lying; // declares 1,000 bytes, inflates to a megabyte
    // The local and central records both declare 1000 bytes, while the data inflates to 1,048,576.
    lying.list(lying.add(HandMadeZip::local("l", zeros, true, 1000)));

    HandMadeZip honest; // four small entries, refused only by the limits
    // Four entries of 600 bytes each, 2400 declared bytes in all.
    for (const char *name : {"w", "x", "y", "z"})
        honest.list(honest.add(HandMadeZip::local(name, QByteArray(600, 'v'), true)));

    // Each case pairs an archive with limits and a fragment that the error text must contain.
    // Limits given as {} are the defaults, and a designated field overrides one limit only.
    const struct {
        const char *name;
        const HandMadeZip &zip;
        zip::UnpackLimits limits;
        const char *expectedError;
    } cases[] = {
        {"entries sharing one local header", sameHeader, {}, "重叠"},
        {"data inside another entry's data", nested, {}, "重叠"},
        {"uncompressed size that lies", lying, {}, "损坏"},
        {"more entries than allowed", honest, {.maxEntries = 3}, "上限"},
        {"more declared bytes than allowed", honest, {.maxTotalBytes = 2000}, "上限"},
    };
    // Each case writes over bomb.zip and unpacks into a fresh directory named after the case.
    for (const auto &c : cases) {
        const QString archive = s.path(QStringLiteral("bomb.zip"));
        c.zip.writeTo(archive);
        const QString target = s.path(QString::fromLatin1(c.name));
        // honest is refused at maxEntries 3 because it has 4 entries, and at 2000 bytes because
        // its entries declare 2400.
        const Result<zip::UnpackReport> report = zip::unpack(archive, target, c.limits);
        ASSERT_FALSE(report) << c.name;
        EXPECT_TRUE(report.error().contains(QString::fromUtf8(c.expectedError)))
            << c.name << ": " << report.error().toStdString();
        // The target must be empty, hidden entries included, so every refusal comes before any
        // file is written.
        EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) << c.name;
    }
    // bomb.zip now holds honest, the last case written, so the same four entries unpack under the
    // default limits.
    ASSERT_TRUE(zip::unpack(s.path(QStringLiteral("bomb.zip")), s.path(QStringLiteral("ok"))))
        << "the same four entries within the default limits";
    EXPECT_EQ(test::readBytes(s.path(QStringLiteral("ok/z"))), QByteArray(600, 'v'));
}

} // namespace
