/*
 * Tests the registry backup round trip against a private settings store. runBackup exports the
 * settings and packs the export into a zip archive with a single entry. runRestore unpacks that
 * archive and imports it back; both report an outcome code and pass progress lines to a callback.
 * One PrivateSettings session serves the whole suite, created before the first test and deleted
 * after the last, so each test uses its own archive names. Each restore test also checks that the
 * temporary folder used for the unpacked export ends empty. The last test covers the default
 * archive name built from a date and time.
 */
#include "core/zip.h"
#include "settingssession.h"
#include "support/testenv.h"
#include "systools/registrybackup.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace orvo::systools;
using orvo::systools::test::PrivateSettings;

namespace {

class RegistryBackup : public ::testing::Test {
protected:
    // One session for the whole suite, not one per test, so the scratch folder and the settings
    // key are shared by every test in it.
    static void SetUpTestSuite() { session = new PrivateSettings; }
    static void TearDownTestSuite()
    {
        delete session;
        session = nullptr;
    }
    // An ASSERT in SetUp stops the test body from running when the session could not be set up.
    void SetUp() override { ASSERT_TRUE(session->ok()) << "no private settings database"; }

    static QString read(const char *name) { return PrivateSettings::read(name); }
    static void write(const char *name, const char *value)
    {
        PrivateSettings::write(name, QString::fromUtf8(value));
    }
    QString archive(const char *name) const { return session->scratch(QString::fromUtf8(name)); }

    QStringList lines;
    // Collects every progress line in order, so a test can compare the whole sequence or only its
    // last line.
    ProgressLine progress = [this](const QString &line) { lines.append(line); };
    // A fresh database object per test. settings below is a reference into it and is declared
    // after it, so it is initialized from an already set pointer and stays valid as long as the
    // fixture holds that pointer.
    std::shared_ptr<SettingsDatabase> database = PrivateSettings::database();
    SettingsDatabase &settings = *database;
    static PrivateSettings *session;
};
PrivateSettings *RegistryBackup::session = nullptr;

TEST_F(RegistryBackup, BackupThenRestoreBringsTheKeysBack)
{
    write("name", "甲乙");
    write("count", "3");
    // A name with spaces and non-ASCII characters, so the path must reach the export and zip steps
    // intact.
    const QString path = archive("备 份 2005-5-28 8时5分7秒.rbak");
    EXPECT_EQ(runBackup(settings, path, progress).code<BackupOutcome>(), BackupOutcome::Packed);
    // The archive must hold exactly one entry, RegBack.reg. valueOr({}) turns a failure to read
    // the archive into an empty list, which fails the comparison.
    EXPECT_EQ(orvo::zip::entryNames(path).valueOr({}), QStringList{QStringLiteral("RegBack.reg")});
    EXPECT_EQ(lines, QStringList({QStringLiteral("::: 开始备份注册表文件..."),
                                  QStringLiteral("::: 创建基础备份文件成功,正在压缩备份文件..."),
                                  QStringLiteral("::: 注册表文件压缩备份完成!")}));

    // Both values are overwritten so that the restore has to bring back the backed-up ones for the
    // checks below to pass.
    write("name", "changed");
    write("count", "9");
    lines.clear();
    EXPECT_EQ(runRestore(settings, path, progress).code<RestoreOutcome>(), RestoreOutcome::Restored);
    EXPECT_EQ(read("name"), QStringLiteral("甲乙"));
    EXPECT_EQ(read("count"), QStringLiteral("3"));
    EXPECT_EQ(lines.last(), QStringLiteral("::: 完成注册表恢复!"));
    // The export file lived in a private directory that is gone again.
    EXPECT_TRUE(QDir(session->tmpDir()).isEmpty());
}

TEST_F(RegistryBackup, RestoreRefusals)
{
    // Text shaped like an export but not a zip archive: the restore fails at unpacking, just as it
    // does for a path that does not exist.
    const QString notZip = archive("plain.rbak");
    orvo::test::writeBytes(notZip, "[org/orvo/test]\ncount=5\n");
    EXPECT_EQ(runRestore(settings, notZip, progress).code<RestoreOutcome>(), RestoreOutcome::UnpackFailed);
    EXPECT_EQ(runRestore(settings, archive("missing.rbak"), progress).code<RestoreOutcome>(),
              RestoreOutcome::UnpackFailed);

    // An archive without the export file imports nothing: that is a failure.
    const QString other = archive("other.rbak");
    // A valid zip whose only entry has another name. Unpacking succeeds, but the expected export
    // entry is absent.
    const QString payload = archive("payload.txt");
    orvo::test::writeBytes(payload, "[org/orvo/test]\ncount=5\n");
    ASSERT_TRUE(orvo::zip::pack(other, {{QStringLiteral("Other.reg"), payload}}).ok());
    EXPECT_EQ(runRestore(settings, other, progress).code<RestoreOutcome>(), RestoreOutcome::ImportFailed);

    // An export file the program rejects is a failure too.
    if (const auto refused = PrivateSettings::refusedExport()) {
        const QString broken = archive("broken.rbak");
        const QString garbage = archive("garbage.reg");
        orvo::test::writeBytes(garbage, *refused);
        ASSERT_TRUE(orvo::zip::pack(broken, {{QStringLiteral("RegBack.reg"), garbage}}).ok());
        EXPECT_EQ(runRestore(settings, broken, progress).code<RestoreOutcome>(),
                  RestoreOutcome::ImportFailed);
        // The rejected import must leave the stored value alone, so the payload's count=5 must not
        // appear.
        EXPECT_NE(read("count"), QStringLiteral("5"));
    }
    EXPECT_TRUE(QDir(session->tmpDir()).isEmpty());
}

TEST_F(RegistryBackup, ProgramThatCannotStart)
{
    // A database whose program path does not exist.
    const auto missingProgram = PrivateSettings::missingProgram();
    SettingsDatabase &missing = *missingProgram;
    const QString path = archive("never.rbak");
    // The export cannot start, so no archive file is created at all.
    EXPECT_EQ(runBackup(missing, path, progress).code<BackupOutcome>(), BackupOutcome::ExportNotStarted);
    EXPECT_FALSE(QFile::exists(path));
    const QString good = archive("good.rbak");
    ASSERT_EQ(runBackup(settings, good, progress).code<BackupOutcome>(), BackupOutcome::Packed);
    // Unpacking the good archive succeeds, but the import fails because its program cannot be run.
    EXPECT_EQ(runRestore(missing, good, progress).code<RestoreOutcome>(), RestoreOutcome::ImportFailed);
}

TEST(RegistryBackupName, NumbersWithoutLeadingZeros)
{
    // Date and time parts carry no zero padding: month 5 stays 5, not 05, and a zero second is
    // written as 0.
    EXPECT_EQ(defaultBackupName(QDateTime(QDate(2005, 5, 28), QTime(8, 5, 7))),
              QStringLiteral("2005-5-28 8时5分7秒.rbak"));
    EXPECT_EQ(defaultBackupName(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 0))),
              QStringLiteral("2024-12-31 23时59分0秒.rbak"));
}

} // namespace
