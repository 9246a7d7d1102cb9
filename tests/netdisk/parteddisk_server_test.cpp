// Files sent in numbered parts over both protocols against the real servers:
// listed as one file only when every part is there, joined and checked on
// download, deleted whole; the parts of a broken upload are orphans.
#include "diskserverfixture.h"
#include "netdisk/sealedstream.h"
#include "support/testenv.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::netdisk;

// Runs each test once per protocol: a true parameter picks the IMAP account on INBOX, false the
// fixture's default account.
class PartedDiskServerTest : public ::testing::TestWithParam<bool>, protected test::DiskServerFixture {
protected:
    void SetUp() override
    {
        QString problem;
        // Every test starts the fixture afresh; if the servers do not come up, the problem text is
        // printed and the test body is skipped.
        ASSERT_TRUE(start(QStringLiteral("orvo13"), problem)) << problem.toStdString();
        account = GetParam() ? s.imapAccount(QStringLiteral("INBOX")) : s.account;
        // Parts of 1 MiB (1 << 20 bytes) keep the files small here while still splitting them: 3
        // MiB becomes three mails.
        account.diskPartSize = 1 << 20;
    }

    // Sends one local file and returns a fresh listing; the send is only checked with EXPECT, so
    // the listing still comes back for the caller's own asserts.
    FetchResult upload(const QString &name, const QByteArray &content)
    {
        const SendResult sent = session.send(account, QStringLiteral("大文件"), localFile(name, content));
        EXPECT_EQ(sent.code<SendOutcome>(), SendOutcome::Sent) << test::errorOf(sent);
        return fetch();
    }
};

TEST_P(PartedDiskServerTest, SealedFileInPartsRoundTripsAndDeletesWhole)
{
    account.encryptDisk = true;
    account.diskPassphrase = QStringLiteral("分卷口令");
    // 4 MiB plus 12345 bytes, sealed a little larger still, fills four 1 MiB parts and spills into
    // a fifth.
    const QByteArray content = test::randomBytes((4 << 20) + 12345, 6);
    const FetchResult r = upload(QStringLiteral("备份.zip"), content);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(s.mailFiles().size(), 5) << "four whole parts and the rest";
    ASSERT_EQ(r->index.entries().size(), 1);
    const DiskEntry file = r->index.entries()[0];
    EXPECT_EQ(file.fileName, QStringLiteral("备份.zip"));
    EXPECT_EQ(file.partMails.size(), 5);
    // The entry's size is that of the sealed file, not of the plain content, and it is what the
    // download below is given as its total.
    EXPECT_EQ(file.size, sealedSize(content.size())) << "the whole sealed file's size";
    EXPECT_TRUE(r->orphanedParts.isEmpty());

    const QString saved = files.filePath(QStringLiteral("saved.zip"));
    int reports = 0;
    qint64 last = 0;
    // Never set, so the download runs to the end.
    std::atomic<bool> cancel{false};
    const DownloadResult got =
        session.download(account, file, file.size, saved, cancel, [&](qint64 received, qint64 total) {
            ++reports;
            EXPECT_GE(received, last);
            EXPECT_LE(received, total);
            last = received;
        });
    ASSERT_TRUE(got.ok()) << got.error().toStdString();
    EXPECT_EQ(test::readBytes(saved), content);
    // More reports than there are parts over the whole download.
    EXPECT_GT(reports, 5);

    const DeleteResult removed = session.remove(account, {file}, {});
    ASSERT_TRUE(removed.status.ok()) << removed.status.error().toStdString();
    EXPECT_EQ(removed.deleted, 1);
    // Deleting the one entry takes all five part mails with it.
    EXPECT_TRUE(s.mailFiles().isEmpty());
}

TEST_P(PartedDiskServerTest, LostPartLeavesOrphansAndNoFile)
{
    const QByteArray content = test::randomBytes(3 << 20, 7);
    const FetchResult complete = upload(QStringLiteral("a.bin"), content);
    ASSERT_TRUE(complete.ok());
    ASSERT_EQ(complete->index.entries().size(), 1);
    // 3 MiB in 1 MiB parts: exactly three mails.
    ASSERT_EQ(s.mailFiles().size(), 3);

    // A part lost after the listing: the download says so and writes nothing.
    ASSERT_EQ(s.removeMailsContaining("part=2/3"), 1);
    const QString saved = files.filePath(QStringLiteral("saved.bin"));
    // The listed entry still names all three parts, so the download finds one missing and reports
    // Gone.
    const DownloadResult got = download(complete->index.entries()[0], saved);
    EXPECT_FALSE(got.ok());
    EXPECT_EQ(got.code<DownloadOutcome>(), DownloadOutcome::Gone);
    EXPECT_FALSE(QFile::exists(saved));

    // Listed again, the rest is not a file but two orphaned parts, which go.
    const FetchResult broken = fetch();
    ASSERT_TRUE(broken.ok());
    EXPECT_TRUE(broken->index.entries().isEmpty());
    // Parts 1/3 and 3/3 remain; without their sibling they are listed as orphans and can be handed
    // to remove like entries.
    ASSERT_EQ(broken->orphanedParts.size(), 2);
    const DeleteResult removed = session.remove(account, broken->orphanedParts, {});
    ASSERT_TRUE(removed.status.ok()) << removed.status.error().toStdString();
    EXPECT_TRUE(s.mailFiles().isEmpty());
}

TEST_P(PartedDiskServerTest, SmallFilesStayOneMailWithoutPartHeader)
{
    // A file of exactly one part size is not split: it stays a single mail.
    const FetchResult r = upload(QStringLiteral("small.txt"), QByteArray(1 << 20, 'x'));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->index.entries().size(), 1);
    EXPECT_TRUE(r->index.entries()[0].partMails.isEmpty());
    const QStringList mails = s.mailFiles();
    ASSERT_EQ(mails.size(), 1);
    // The raw mail on the server carries no part header at all.
    EXPECT_FALSE(test::readBytes(mails[0]).contains("X-Orvo-Part"));
}

INSTANTIATE_TEST_SUITE_P(Protocols, PartedDiskServerTest, ::testing::Values(false, true), test::protocolName);

// The size providers allow per mail, on the protocol without a sender in between.
TEST(PartedDiskLargeFile, HundredTwentyMegabytesInTwentyMegabyteParts)
{
    // A plain fixture, not parameterised: this test runs over IMAP only.
    test::DiskServerFixture f;
    QString problem;
    ASSERT_TRUE(f.start(QStringLiteral("orvo13"), problem)) << problem.toStdString();
    f.account = f.s.imapAccount(QStringLiteral("INBOX"));
    // 20 MiB parts, so 120 MiB gives six; the qint64 keeps the shift wide.
    f.account.diskPartSize = qint64(20) << 20;
    const QString path = f.files.filePath(QStringLiteral("big.bin"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Written 1 MiB at a time with a different seed per block, so no whole-file buffer is
        // needed and the blocks differ from each other.
        for (int i = 0; i < 120; ++i)
            ASSERT_EQ(out.write(test::randomBytes(1 << 20, 100 + i)), 1 << 20);
    }
    ASSERT_EQ(f.session.send(f.account, QStringLiteral("d"), path).code<SendOutcome>(), SendOutcome::Sent);
    const FetchResult r = f.fetch();
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->index.entries().size(), 1);
    EXPECT_EQ(r->index.entries()[0].partMails.size(), 6);
    EXPECT_EQ(r->index.entries()[0].size, qint64(120) << 20);
    const QString saved = f.files.filePath(QStringLiteral("saved.bin"));
    ASSERT_TRUE(f.download(r->index.entries()[0], saved).ok());
    QFile a(path), b(saved);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    ASSERT_EQ(a.size(), b.size());
    // Compared block by block for the same reason.
    while (!a.atEnd())
        ASSERT_EQ(a.read(1 << 20), b.read(1 << 20));
    // Emptied at the end so the six large mails do not stay in the inbox.
    f.s.emptyMailbox();
}
