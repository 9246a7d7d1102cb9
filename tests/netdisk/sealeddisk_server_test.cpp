// Sealed files over both protocols against the real servers: what reaches the
// mailbox is unreadable without the passphrase, and a wrong passphrase or a
// changed mail leaves nothing at the chosen path.
#include "diskserverfixture.h"
#include "netdisk/sealedstream.h"
#include "support/testenv.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::netdisk;

class SealedDiskServerTest : public ::testing::TestWithParam<bool>, protected test::DiskServerFixture {
protected:
    void SetUp() override
    {
        QString problem;
        ASSERT_TRUE(start(QStringLiteral("orvo13"), problem)) << problem.toStdString();
        // Over IMAP the disk uses the inbox here, so that the test sees its mail files.
        account = GetParam() ? s.imapAccount(QStringLiteral("INBOX")) : s.account;
        account.encryptDisk = true;
        account.diskPassphrase = QStringLiteral("芝麻开门 open");
    }

    DiskEntry uploadAndList(const QString &name, const QByteArray &content)
    {
        const SendResult sent = session.send(account, QStringLiteral("d"), localFile(name, content));
        EXPECT_EQ(sent.code<SendOutcome>(), SendOutcome::Sent) << test::errorOf(sent);
        const FetchResult r = fetch();
        EXPECT_TRUE(r.ok());
        return r.ok() && !r->index.entries().isEmpty() ? r->index.entries().last() : DiskEntry{};
    }
    DownloadResult download(const mail::MailAccount &a, const DiskEntry &entry, const QString &path)
    {
        std::atomic<bool> cancel{false};
        return session.download(a, entry, entry.size, path, cancel, {});
    }
    using DiskServerFixture::download;
};

TEST_P(SealedDiskServerTest, ProviderSeesNoContentAndOnlyThePassphraseOpensIt)
{
    const QByteArray content = "私密内容 " + test::randomBytes(200 * 1024, 3) + " 私密内容";
    const DiskEntry entry = uploadAndList(QStringLiteral("秘密.txt"), content);
    EXPECT_EQ(entry.fileName, QStringLiteral("秘密.txt")) << "the name stays readable";
    // The stored mail holds neither the content nor its base64.
    const QStringList mails = s.mailFiles();
    ASSERT_EQ(mails.size(), 1);
    const QByteArray stored = test::readBytes(mails[0]);
    EXPECT_FALSE(stored.contains(content.left(12)));
    EXPECT_FALSE(stored.contains(content.mid(12, 600).toBase64().mid(8, 200)));

    const QString saved = files.filePath(QStringLiteral("saved.txt"));
    const DownloadResult got = download(account, entry, saved);
    ASSERT_TRUE(got.ok()) << got.error().toStdString();
    EXPECT_EQ(test::readBytes(saved), content);

    // Wrong passphrase, no passphrase: refused, and an existing file stays.
    const QString kept = files.filePath(QStringLiteral("kept.txt"));
    test::writeBytes(kept, "earlier");
    mail::MailAccount wrong = account;
    wrong.diskPassphrase = QStringLiteral("芝麻开门");
    const DownloadResult refused = download(wrong, entry, kept);
    EXPECT_EQ(refused.code<DownloadOutcome>(), DownloadOutcome::Undecryptable);
    EXPECT_TRUE(refused.error().contains(QStringLiteral("口令"))) << refused.error().toStdString();
    mail::MailAccount none = account;
    none.encryptDisk = false;
    none.diskPassphrase.clear();
    EXPECT_EQ(download(none, entry, kept).code<DownloadOutcome>(), DownloadOutcome::Undecryptable);
    EXPECT_EQ(test::readBytes(kept), "earlier");
    EXPECT_EQ(
        QDir(files.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".orvo-")).size(), 0)
        << "no half-written file beside the target";
}

TEST_P(SealedDiskServerTest, ChangedOrTruncatedMailIsRefused)
{
    const QByteArray content = test::randomBytes(300 * 1024, 4);
    uploadAndList(QStringLiteral("a.bin"), content);
    const QStringList mails = s.mailFiles();
    ASSERT_EQ(mails.size(), 1);
    const QByteArray original = test::readBytes(mails[0]);
    // A different base64 letter in the middle of the attachment, then the
    // attachment's end cut off (the mail stays well formed: its end is kept).
    const qsizetype middle = original.size() / 2;
    QByteArray flipped = original;
    flipped[middle] = flipped[middle] == 'A' ? 'B' : 'A';
    const qsizetype endOfPart = original.lastIndexOf("\r\n--");
    QByteArray truncated = original.left(middle) + original.mid(endOfPart);
    const QString target = files.filePath(QStringLiteral("out.bin"));
    for (const QByteArray &changed : {flipped, truncated}) {
        // Delivered as a new mail: the server's own record of the old one
        // would notice the change before we do.
        s.emptyMailbox();
        s.deliver(changed);
        const FetchResult r = fetch();
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r->index.entries().size(), 1);
        const DownloadResult got = download(account, r->index.entries()[0], target);
        EXPECT_EQ(got.code<DownloadOutcome>(), DownloadOutcome::Undecryptable)
            << (got.ok() ? "saved" : got.error().toStdString());
        EXPECT_FALSE(QFile::exists(target));
    }
}

INSTANTIATE_TEST_SUITE_P(Protocols, SealedDiskServerTest, ::testing::Values(false, true), test::protocolName);
