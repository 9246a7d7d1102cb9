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
    bool operator==(const RawEntry &) const = default;
};
QList<RawEntry> rawEntries(const QString &archive)
{
    QList<RawEntry> entries;
    unzFile zip = unzOpen64(QFile::encodeName(archive).constData());
    if (!zip)
        return entries;
    for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[512] = {};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        entries.append(
            {QString::fromUtf8(name), int(info.compression_method), qint64(info.uncompressed_size)});
    }
    unzClose(zip);
    return entries;
}

void PrintTo(const RawEntry &e, std::ostream *os)
{
    *os << e.name.toStdString() << ":" << e.method << ":" << e.size;
}

TEST(Zip, DirectoryEntriesInArchiveOrder)
{
    Scratch s;
    for (const char *file :
         {"tree/b.txt", "tree/a.txt", "tree/2008/02/14.DIL", "tree/2008/01/01.DIL", "tree/2007/x"})
        s.put(QString::fromLatin1(file), "x");
    QDir().mkpath(s.path(QStringLiteral("tree/empty")));
    QStringList names;
    for (const zip::Entry &e : zip::directoryEntries(s.path(QStringLiteral("tree"))))
        names.append(e.name);
    EXPECT_EQ(names, (QStringList{"a.txt", "b.txt", "2007/", "2007/x", "2008/", "2008/01/", "2008/01/01.DIL",
                                  "2008/02/", "2008/02/14.DIL", "empty/"}));
}

TEST(Zip, PackDeflatesFilesAndStoresDirectories)
{
    Scratch s;
    const QByteArray text = QByteArray("日记 diary ").repeated(500);
    s.put(QStringLiteral("RegBack.reg"), text);
    const QString archive = s.path(QStringLiteral("out.rbak"));
    ASSERT_TRUE(
        zip::pack(archive, {{QStringLiteral("dir/"), {}},
                            {QStringLiteral("RegBack.reg"), s.path(QStringLiteral("RegBack.reg"))},
                            {QStringLiteral("目录/日记.DIL"), s.path(QStringLiteral("RegBack.reg"))}}));
    EXPECT_EQ(rawEntries(archive),
              (QList<RawEntry>{{"dir/", 0, 0},
                               {"RegBack.reg", Z_DEFLATED, text.size()},
                               {QStringLiteral("目录/日记.DIL"), Z_DEFLATED, text.size()}}));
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
    EXPECT_FALSE(zip::pack(s.path(QStringLiteral("old.zip")),
                           {{QStringLiteral("a"), s.path(QStringLiteral("none"))}}));
    EXPECT_EQ(test::readBytes(s.path(QStringLiteral("old.zip"))), "old");
    EXPECT_EQ(QDir(s.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.zip"});
}

TEST(Zip, EmptyArchiveHasNoEntries)
{
    Scratch s;
    QDir().mkpath(s.path(QStringLiteral("empty")));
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
    for (const auto &c : cases)
        EXPECT_EQ(zip::safeRelativePath(QString::fromLatin1(c.name)), c.safe) << c.name;
}

TEST(Zip, UnpackSkipsUnsafeNamesAndLinksOut)
{
    Scratch s;
    s.put(QStringLiteral("f"), "data");
    const QString f = s.path(QStringLiteral("f"));
    const QString archive = s.path(QStringLiteral("evil.zip"));
    ASSERT_TRUE(zip::pack(archive, {{"../escape.DIL", f},
                                    {"/tmp/abs.DIL", f},
                                    {"2008/../../up.DIL", f},
                                    {"link/through.DIL", f},
                                    {"link/sub/deeper.DIL", f},
                                    {"link/", {}},
                                    {"2008/02/ok.DIL", f}}));
    QDir().mkpath(s.path(QStringLiteral("target")));
    QDir().mkpath(s.path(QStringLiteral("outside")));
    QFile::link(s.path(QStringLiteral("outside")), s.path(QStringLiteral("target/link")));

    const Result<zip::UnpackReport> report = zip::unpack(archive, s.path(QStringLiteral("target")));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->written, QStringList{"2008/02/ok.DIL"});
    EXPECT_EQ(report->skipped, (QStringList{"../escape.DIL", "/tmp/abs.DIL", "2008/../../up.DIL",
                                            "link/through.DIL", "link/sub/deeper.DIL", "link/"}));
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
    QFile::setPermissions(s.path(QStringLiteral("out/x.DIL")), QFile::ReadOwner);
    ASSERT_TRUE(zip::unpack(s.path(QStringLiteral("a.zip")), s.path(QStringLiteral("out"))));
    EXPECT_EQ(test::readBytes(s.path(QStringLiteral("out/x.DIL"))), "new");
}

TEST(Zip, DamagedArchivesAreErrors)
{
    Scratch s;
    s.put(QStringLiteral("junk.zip"), "this is not a zip archive");
    EXPECT_FALSE(zip::unpack(s.path(QStringLiteral("junk.zip")), s.path(QStringLiteral("out"))));
    EXPECT_FALSE(zip::entryNames(s.path(QStringLiteral("junk.zip"))));
    EXPECT_FALSE(zip::unpack(s.path(QStringLiteral("missing.zip")), s.path(QStringLiteral("out"))));

    // A flipped byte inside deflated data fails the CRC check: nothing half-written stays.
    s.put(QStringLiteral("big"), QByteArray("abcdefgh").repeated(4000));
    const QString archive = s.path(QStringLiteral("big.zip"));
    ASSERT_TRUE(zip::pack(archive, {{"big", s.path(QStringLiteral("big"))}}));
    QByteArray bytes = test::readBytes(archive);
    const auto u16 = [&](int at) { return int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8; };
    const int dataStart = 30 + u16(26) + u16(28); // after the local header, its name and extra field
    const int compressed = u16(18);
    bytes[dataStart + compressed / 2] = char(bytes[dataStart + compressed / 2] ^ 0x55);
    test::writeBytes(archive, bytes);
    EXPECT_FALSE(zip::unpack(archive, s.path(QStringLiteral("crc"))));
    EXPECT_FALSE(QFile::exists(s.path(QStringLiteral("crc/big"))));
}

} // namespace
