/*
 * Checks the atomic file writer, the whole-file copy and the bounded whole-file reads. The target
 * changes only when commit() succeeds. An uncommitted or failed write leaves the old bytes and no
 * stray file in the directory. The read tests check that a size equal to the bound passes and one
 * byte more fails, for raw bytes and for GBK text.
 */
#include "core/atomicfile.h"
#include "core/textfile.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

using Durability = AtomicFileWriter::Durability;

// The names in dir other than "." and "..", hidden ones included.
QStringList namesIn(const QString &dir)
{
    // Hidden and system entries are included so that a leftover temporary file would show up
    // whatever its name.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

} // namespace

TEST(AtomicFileWriter, TargetChangesOnlyAtCommitAndAnUncommittedWriterLeavesNothing)
{
    struct Case {
        Durability durability;
        bool commit;
        QByteArray expected;
    };
    // Each durability mode is tried with and without commit. Only a commit replaces "old" with
    // "new".
    const Case cases[] = {
        {Durability::Synced, true, "new"},
        {Durability::Unsynced, true, "new"},
        {Durability::Synced, false, "old"},
        {Durability::Unsynced, false, "old"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        test::writeBytes(path, "old");
        {
            // The writer lives only inside this block, so its destructor runs before the checks
            // below.
            AtomicFileWriter writer(path, c.durability);
            ASSERT_TRUE(writer.open());
            ASSERT_TRUE(writer.write("ne"));
            ASSERT_TRUE(writer.write("w"));
            // Two writes have already gone through, yet the target still holds the old bytes.
            EXPECT_EQ(test::readBytes(path), QByteArray("old"));
            if (c.commit) {
                ASSERT_TRUE(writer.commit());
            }
        }
        EXPECT_EQ(test::readBytes(path), c.expected);
        // Only the target is left in any case, so the writer cleaned up after itself whether it
        // committed or not.
        EXPECT_EQ(namesIn(dir.path()), QStringList{"a.txt"});
    }
}

// Symbolic links and permission bits as POSIX has them: Windows' links are
// shortcuts of the shell, and its permission bits only mirror the read-only
// attribute.
#ifndef Q_OS_WIN
TEST(AtomicFileWriter, KeepsPermissionsAndWritesThroughALink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real"));
    const QString link = dir.filePath(QStringLiteral("link"));
    test::writeBytes(real, "old");
    const auto mode = QFile::ReadOwner | QFile::WriteOwner;
    QFile::setPermissions(real, mode);
    ASSERT_TRUE(QFile::link(real, link));

    // The link itself stays a link and the new bytes land in the file it points to.
    ASSERT_TRUE(writeFileAtomically(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::readBytes(real), QByteArray("new"));
    // The mask leaves out the bits that describe the current user.
    EXPECT_EQ(QFile::permissions(real) & 0x7077, mode); // owner, group, others
}
#endif

TEST(AtomicFileWriter, MissingDirectoryIsAnError)
{
    QTemporaryDir dir;
    // A missing parent directory makes the write fail instead of being created.
    EXPECT_FALSE(writeFileAtomically(dir.filePath(QStringLiteral("no/such/a.txt")), "x"));
    AtomicFileWriter unopened(dir.filePath(QStringLiteral("b.txt")));
    // Committing a writer that was never opened fails.
    EXPECT_FALSE(unopened.commit());
}

TEST(AtomicFileWriter, CopiesAFileInPieces)
{
    QTemporaryDir dir;
    // The size is odd, so it is not a multiple of any power-of-two piece size and the last piece
    // is partial.
    const QByteArray bytes(200 * 1024 + 7, 'z');
    test::writeBytes(dir.filePath(QStringLiteral("from")), bytes);
    ASSERT_TRUE(copyFileAtomically(dir.filePath(QStringLiteral("from")), dir.filePath(QStringLiteral("to"))));
    EXPECT_EQ(test::readBytes(dir.filePath(QStringLiteral("to"))), bytes);
    // A missing source fails, and the target keeps the earlier copy.
    EXPECT_FALSE(
        copyFileAtomically(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("to"))));
    EXPECT_EQ(test::readBytes(dir.filePath(QStringLiteral("to"))), bytes);
}

TEST(WholeFileRead, TheBoundIsInclusive)
{
    struct Case {
        qint64 size;
        qint64 bound;
        bool ok;
    };
    const Case cases[] = {
        {0, 0, true}, {5, 5, true}, {6, 5, false}, {70000, 70000, true}, {70001, 70000, false}};
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        test::writeBytes(path, QByteArray(c.size, 'x'));
        const Result<QByteArray> read = readWholeFile(path, c.bound);
        EXPECT_EQ(read.ok(), c.ok) << c.size << " " << c.bound;
        if (read) {
            EXPECT_EQ(read->size(), c.size);
        }
    }
    // A missing file is an error, not an empty result.
    EXPECT_FALSE(readWholeFile(QStringLiteral("/no/such/file")));
}

TEST(GbkTextFile, WritesGbkAndReadsItBackWithinTheBound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    ASSERT_TRUE(writeGbkTextFile(path, QStringLiteral("中文|abc")));
    EXPECT_EQ(test::readBytes(path), QByteArray("\xD6\xD0\xCE\xC4|abc"));
    EXPECT_EQ(readGbkTextFile(path).valueOr({}), QStringLiteral("中文|abc"));
    // The file holds 8 bytes: 2 for each of the two characters and 4 for "|abc". A bound of 7
    // rejects it and a bound of 8 reads it.
    EXPECT_FALSE(readGbkTextFile(path, 7));
    EXPECT_TRUE(readGbkTextFile(path, 8));
}
