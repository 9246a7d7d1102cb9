/*
 * Tests DiaryBackup on a scratch diary store that holds four dated entries and one file that is
 * not an entry. backUp packs the entries of a day, month, year or the whole store into a zip with
 * directory entries, and restore writes them back after a keep, drop or cancel answer. The fixture
 * fills the store in SetUp, and each test reads archive names through the zip module and compares
 * store listings taken before and after. Restore is also checked to write only inside the store
 * root.
 */
#include "core/zip.h"
#include "diary/diarybackup.h"
#include "diary_fixture.h"
#include "test_printers.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::diary;
using orvo::diary::test::ScratchStore;

namespace {

// The date for Day, Month and Year backups, which pick 2008-02-14, 2008-02 and 2008.
const QDate Valentine(2008, 2, 14);

class DiaryBackupTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each entry's content names its own path, so a restored file can be matched to the bytes
        // that were archived.
        for (const char *entry : {"2008/02/14.DIL", "2008/02/03.DIL", "2008/03/01.DIL", "2007/12/31.DIL"})
            s.put(QString::fromLatin1(entry), QByteArray("entry ") + entry);
        s.put(QStringLiteral("readme.txt"), "not an entry");
    }
    QString archive(const QString &name = QStringLiteral("b.DBAK")) const { return s.run.file(name); }
    QStringList archiveNames(const QString &path) const
    {
        // An unreadable archive yields the single name ?, which no expected list contains, so the
        // comparison fails instead of matching an empty list.
        return zip::entryNames(path).valueOr({QStringLiteral("?")});
    }

    ScratchStore s;
    // Declared after s, so it is built from a store that already exists.
    DiaryBackup backup{s.store};
};

struct KindCase {
    const char *name;
    DiaryBackupKind kind;
    QStringList entries;
};

class BackupKinds : public DiaryBackupTest, public testing::WithParamInterface<KindCase> {};

// Backs up, changes the store, restores with Yes and with No.
TEST_P(BackupKinds, ArchiveNamesAndRestoreBothWays)
{
    const KindCase &c = GetParam();
    ASSERT_TRUE(backup.backUp(c.kind, Valentine, archive()));
    EXPECT_EQ(archiveNames(archive()), c.entries);
    EXPECT_FALSE(QFileInfo::exists(backup.stagingDirectory()));

    // Names ending in / are directory entries and never appear in the store's file listing.
    const QStringList archivedFiles = [&] {
        QStringList files;
        for (const QString &name : c.entries)
            if (!name.endsWith(u'/'))
                files.append(name);
        files.sort();
        return files;
    }();
    // Both answers run in turn on the same store; before each, the Valentine entry is changed and
    // made read-only, and a newer entry is added.
    for (const RestoreAnswer answer : {RestoreAnswer::KeepExisting, RestoreAnswer::DropExisting}) {
        s.put(QStringLiteral("2008/02/14.DIL"), "changed since the backup");
        s.put(QStringLiteral("2009/01/01.DIL"), "written since the backup");
        QFile::setPermissions(s.store.entryPath(Valentine), QFile::ReadOwner);
        const QStringList before = s.files();

        const Result<RestoreReport> restored = backup.restore(archive(), answer);
        ASSERT_TRUE(restored) << restored.error().toStdString();
        EXPECT_TRUE(restored->restored);
        EXPECT_TRUE(restored->skipped.isEmpty());
        EXPECT_EQ(orvo::test::readBytes(s.store.entryPath(Valentine)), "entry 2008/02/14.DIL");
        // Keep adds the archive's files to what was there, so 2009/01/01.DIL stays; drop leaves
        // only the archive's files, so readme.txt goes unless the archive holds it.
        if (answer == RestoreAnswer::KeepExisting) {
            QStringList merged = before + archivedFiles;
            merged.removeDuplicates();
            merged.sort();
            EXPECT_EQ(s.files(), merged) << "Yes keeps every entry and adds the archive's";
        } else {
            EXPECT_EQ(s.files(), archivedFiles) << "No leaves exactly the archive's entries";
        }
    }
}

// Archive order puts each directory before its contents, and in the All case readme.txt comes
// first.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BackupKinds,
    testing::Values(
        KindCase{"Day", DiaryBackupKind::Day, {"2008/", "2008/02/", "2008/02/14.DIL"}},
        KindCase{"Month", DiaryBackupKind::Month, {"2008/", "2008/02/", "2008/02/03.DIL", "2008/02/14.DIL"}},
        KindCase{"Year",
                 DiaryBackupKind::Year,
                 {"2008/", "2008/02/", "2008/02/03.DIL", "2008/02/14.DIL", "2008/03/", "2008/03/01.DIL"}},
        KindCase{"All",
                 DiaryBackupKind::All,
                 {"readme.txt", "2007/", "2007/12/", "2007/12/31.DIL", "2008/", "2008/02/", "2008/02/03.DIL",
                  "2008/02/14.DIL", "2008/03/", "2008/03/01.DIL"}}),
    [](const auto &info) { return info.param.name; });

// A day with no entry still gets its year and month directories.
TEST_F(DiaryBackupTest, DayWithoutEntryGivesOnlyItsDirectories)
{
    ASSERT_TRUE(backup.backUp(DiaryBackupKind::Day, QDate(2008, 5, 1), archive()));
    EXPECT_EQ(archiveNames(archive()), (QStringList{"2008/", "2008/05/"}));
}

// A store whose root directory does not exist still backs up to a valid archive with no entries.
TEST_F(DiaryBackupTest, AllOfAMissingStoreGivesAnEmptyArchive)
{
    ScratchStore empty;
    DiaryBackup emptyBackup(DiaryStore(empty.run.file(QStringLiteral("DIARY"))));
    const QString path = empty.run.file(QStringLiteral("e.DBAK"));
    ASSERT_TRUE(emptyBackup.backUp(DiaryBackupKind::All, Valentine, path));
    EXPECT_EQ(archiveNames(path), QStringList{});
}

// A file left in the staging directory is packed with the day's entry, and staging is removed
// afterwards.
TEST_F(DiaryBackupTest, LeftoverStagingIsPackedAndRemoved)
{
    orvo::test::writeBytes(backup.stagingDirectory() + QStringLiteral("/1999/01/01.DIL"), "left over");
    ASSERT_TRUE(backup.backUp(DiaryBackupKind::Day, Valentine, archive()));
    EXPECT_EQ(archiveNames(archive()),
              (QStringList{"1999/", "1999/01/", "1999/01/01.DIL", "2008/", "2008/02/", "2008/02/14.DIL"}));
    EXPECT_FALSE(QFileInfo::exists(backup.stagingDirectory()));
}

TEST_F(DiaryBackupTest, CancelChangesNothing)
{
    ASSERT_TRUE(backup.backUp(DiaryBackupKind::Day, Valentine, archive()));
    const QStringList before = s.files();
    const Result<RestoreReport> restored = backup.restore(archive(), RestoreAnswer::Cancel);
    ASSERT_TRUE(restored);
    EXPECT_FALSE(restored->restored);
    EXPECT_EQ(s.files(), before);
}

// An archive that cannot be read fails the restore before anything is dropped.
TEST_F(DiaryBackupTest, UnreadableArchiveLeavesTheStoreEvenWhenDropping)
{
    orvo::test::writeBytes(archive(), "not a zip archive");
    const QStringList before = s.files();
    EXPECT_FALSE(backup.restore(archive(), RestoreAnswer::DropExisting));
    EXPECT_EQ(s.files(), before);
}

// Five names escape the store through .., an absolute path, a drive path or a symlink inside the
// store; only the plain dated name is written, and the other five are reported as skipped.
TEST_F(DiaryBackupTest, RestoreNeverWritesOutsideTheStore)
{
    const QString data = s.run.file(QStringLiteral("data"));
    orvo::test::writeBytes(data, "payload");
    ASSERT_TRUE(zip::pack(archive(), {{"../Config.ini", data},
                                      {"/etc/evil.DIL", data},
                                      {"2008/../../../evil.DIL", data},
                                      {"C:\\evil.DIL", data},
                                      {"link/evil.DIL", data},
                                      {"2010/01/01.DIL", data}}));
    QDir().mkpath(s.run.file(QStringLiteral("outside")));
    // link inside the store points at a directory outside it, so following it for link/evil.DIL
    // would write outside the store.
    QFile::link(s.run.file(QStringLiteral("outside")), s.store.root() + QStringLiteral("/link"));

    const Result<RestoreReport> restored = backup.restore(archive(), RestoreAnswer::KeepExisting);
    ASSERT_TRUE(restored) << restored.error().toStdString();
    EXPECT_EQ(restored->written, QStringList{"2010/01/01.DIL"});
    EXPECT_EQ(restored->skipped.size(), 5);
    EXPECT_FALSE(QFileInfo::exists(s.run.file(QStringLiteral("Config.ini"))));
    EXPECT_TRUE(QDir(s.run.file(QStringLiteral("outside"))).isEmpty()) << "wrote through a link in the store";
    EXPECT_EQ(orvo::test::readBytes(s.store.root() + QStringLiteral("/2010/01/01.DIL")), "payload");
}

} // namespace
