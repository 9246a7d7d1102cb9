// The disk in an IMAP folder against the real Dovecot of the test services,
// with another client's mails in the same folder: its own files, a mail it
// marked deleted itself, and mails that only look like the disk's.
#include "diskserverfixture.h"
#include "mail/imapsession.h"
#include "support/testenv.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::netdisk;

namespace {

const QString SuiteUser = QStringLiteral("orvo12");
const QString Folder = QStringLiteral("Orvo");

using test::errorOf;

} // namespace

class ImapDiskServerTest : public ::testing::Test, protected test::DiskServerFixture {
protected:
    void SetUp() override
    {
        QString problem;
        ASSERT_TRUE(start(SuiteUser, problem)) << problem.toStdString();
        account = s.imapAccount(Folder);
        // Each test starts without the disk's folders.
        mail::ImapSession &c = other();
        for (const char *name : {"Orvo", "网盘"})
            std::ignore =
                c.command("DELETE " + mail::imapFolderName(QString::fromUtf8(name))); // absent at first
    }

    // Another client of the mailbox, logged in.
    mail::ImapSession &other()
    {
        if (!m_other) {
            mail::MailSecurity security;
            security.extraCaCertificates = s.ca;
            m_other = std::make_unique<mail::ImapSession>(security, &m_never, 20000);
            EXPECT_TRUE(m_other->connect(s.account.pop3Server, s.imapPort).ok());
            EXPECT_TRUE(m_other->login(s.account.login, s.account.password).ok());
        }
        return *m_other;
    }
    // A mail another client stores in the folder; its UID.
    qint64 appendForeign(const QString &folder, const QByteArray &mail)
    {
        const Result<qint64> uid =
            other().append(folder, mail.size(), [&](const auto &sink) { return sink(mail); });
        EXPECT_TRUE(uid.ok()) << errorOf(uid);
        return uid.valueOr(0);
    }

    std::atomic<bool> m_never{false};
    std::unique_ptr<mail::ImapSession> m_other;
};

TEST_F(ImapDiskServerTest, FilesRoundTripAndDeletionTouchesNoOtherMail)
{
    const QByteArray content = test::randomBytes(700 * 1024, 5);
    ASSERT_EQ(
        session.send(account, QStringLiteral("我的图片"), localFile(QStringLiteral("照片 1.jpg"), content))
            .code<SendOutcome>(),
        SendOutcome::Sent);
    ASSERT_EQ(session.send(account, QStringLiteral("新目录"), QString()).code<SendOutcome>(),
              SendOutcome::Sent);
    ASSERT_EQ(session.send(account, QStringLiteral("d"), localFile(QStringLiteral("b.txt"), "bb"))
                  .code<SendOutcome>(),
              SendOutcome::Sent);
    // Another client's mails: one looks like the disk's but is a reply, one
    // is a disk mail it marked deleted itself and has not expunged yet.
    const QByteArray to = s.account.address.toLatin1();
    const qint64 reply = appendForeign(Folder, "From: f@example.org\r\nTo: " + to + "\r\nSubject: Re: " +
                                                   DiskMarker.toLatin1() + "d\r\n\r\nhi\r\n");
    const qint64 flagged = appendForeign(
        Folder, "From: \"x.txt\" <" + to + ">\r\nSubject: " + DiskMarker.toLatin1() + "d\r\n\r\nold\r\n");
    ASSERT_TRUE(other().select(Folder, false).ok());
    ASSERT_TRUE(other().command("UID STORE " + QByteArray::number(flagged) + " +FLAGS (\\Deleted)").ok());

    const FetchResult r = fetch(account);
    ASSERT_TRUE(r.ok()) << errorOf(r);
    ASSERT_EQ(r->index.entries().size(), 3);
    const DiskEntry *photo = find(r, QStringLiteral("照片 1.jpg"));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->directory, QStringLiteral("我的图片"));
    EXPECT_GT(photo->size, content.size());
    const QString saved = files.filePath(QStringLiteral("saved.jpg"));
    ASSERT_EQ(download(*photo, saved).code<DownloadOutcome>(), DownloadOutcome::Saved);
    EXPECT_EQ(test::readBytes(saved), content);

    // A listed UID that now holds another mail is refused, and nothing goes.
    DiskEntry swapped = *find(r, QStringLiteral("b.txt"));
    swapped.uidl = QString::number(reply);
    EXPECT_EQ(session.remove(account, {swapped}, {}).status.code<DeletionOutcome>(),
              DeletionOutcome::Refused);
    EXPECT_EQ(download(swapped, saved).code<DownloadOutcome>(), DownloadOutcome::Refused);

    const DeleteResult removed = session.remove(account, {*photo, *find(r, QStringLiteral("b.txt"))}, {});
    ASSERT_TRUE(removed.status.ok()) << errorOf(removed.status);
    EXPECT_EQ(removed.deleted, 2);
    const FetchResult after = fetch(account);
    ASSERT_TRUE(after.ok());
    ASSERT_EQ(after->index.entries().size(), 1);
    EXPECT_EQ(after->index.entries()[0].directory, QStringLiteral("新目录"));
    // The other client's mails are all still there, its deleted one too.
    const Result<QList<qint64>> all = other().uidSearch("ALL");
    ASSERT_TRUE(all.ok());
    EXPECT_TRUE(all->contains(reply));
    EXPECT_TRUE(all->contains(flagged));
    EXPECT_EQ(download(*photo, saved).code<DownloadOutcome>(), DownloadOutcome::Gone);
}

TEST_F(ImapDiskServerTest, RebuiltFolderAsksForANewList)
{
    ASSERT_EQ(session.send(account, QStringLiteral("d"), localFile(QStringLiteral("a.txt"), "aa"))
                  .code<SendOutcome>(),
              SendOutcome::Sent);
    const FetchResult r = fetch(account);
    ASSERT_TRUE(r.ok()) << errorOf(r);
    ASSERT_EQ(r->index.entries().size(), 1);
    const DiskEntry entry = r->index.entries()[0];
    // Another client deletes the folder and makes one of the same name: its
    // UIDs start over and may name other mails.
    ASSERT_TRUE(other().command("DELETE Orvo").ok());
    ASSERT_TRUE(other().command("CREATE Orvo").ok());
    appendForeign(Folder, "From: \"a.txt\" <" + s.account.address.toLatin1() +
                              ">\r\nSubject: " + DiskMarker.toLatin1() + "d\r\n\r\nnot the file\r\n");
    const QString saved = files.filePath(QStringLiteral("saved"));
    const DownloadResult got = download(entry, saved);
    EXPECT_EQ(got.code<DownloadOutcome>(), DownloadOutcome::Gone);
    EXPECT_TRUE(got.error().contains(QStringLiteral("重建"))) << errorOf(got);
    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_EQ(session.remove(account, {entry}, {}).status.code<DeletionOutcome>(), DeletionOutcome::Gone);
}

TEST_F(ImapDiskServerTest, FolderChoicesAndLogIn)
{
    // A folder named in Chinese, made on first use.
    const mail::MailAccount chinese = s.imapAccount(QStringLiteral("网盘"));
    ASSERT_EQ(session.send(chinese, QStringLiteral("d"), localFile(QStringLiteral("c.txt"), "cc"))
                  .code<SendOutcome>(),
              SendOutcome::Sent);
    const FetchResult inChinese = fetch(chinese);
    ASSERT_TRUE(inChinese.ok()) << errorOf(inChinese);
    EXPECT_EQ(inChinese->index.entries().size(), 1);
    // The folder's list is not the inbox's.
    std::atomic<bool> cancel{false};
    EXPECT_EQ(session.download(account, inChinese->index.entries()[0], 100, files.filePath("x"), cancel, {})
                  .code<DownloadOutcome>(),
              DownloadOutcome::Refused);

    // INBOX keeps the layout a POP3 client of the same account reads.
    const mail::MailAccount inbox = s.imapAccount(QStringLiteral("INBOX"));
    ASSERT_EQ(session.send(inbox, QStringLiteral("收件箱"), localFile(QStringLiteral("i.txt"), "ii"))
                  .code<SendOutcome>(),
              SendOutcome::Sent);
    const FetchResult overPop3 = fetch(s.account);
    ASSERT_TRUE(overPop3.ok()) << errorOf(overPop3);
    ASSERT_EQ(overPop3->index.entries().size(), 1);
    EXPECT_EQ(overPop3->index.entries()[0].fileName, QStringLiteral("i.txt"));
    EXPECT_EQ(overPop3->index.entries()[0].directory, QStringLiteral("收件箱"));

    // The port where TLS comes first.
    mail::MailSecurity implicit;
    implicit.implicitTls = true;
    implicit.extraCaCertificates = s.ca;
    mail::ImapSession tls(implicit, &m_never, 20000);
    ASSERT_TRUE(tls.connect(s.account.pop3Server, qEnvironmentVariableIntValue("ORVO_TEST_IMAPS_PORT")).ok());
    EXPECT_TRUE(tls.login(s.account.login, s.account.password).ok());
    mail::MailAccount wrong = account;
    wrong.password = QStringLiteral("wrong");
    EXPECT_EQ(fetch(wrong).code<FetchOutcome>(), FetchOutcome::LoginFailed);
    EXPECT_EQ(session.send(wrong, QStringLiteral("d"), QString()).code<SendOutcome>(),
              SendOutcome::ConnectFailed);
#ifndef _WIN32
    // Without the test authority the server's certificate is not trusted.
    DiskSession untrusting{pop3, smtp};
    std::atomic<bool> stop{false};
    EXPECT_EQ(untrusting.fetch(account, stop, {}).code<FetchOutcome>(), FetchOutcome::LoginFailed);
#endif
}

TEST_F(ImapDiskServerTest, CancelledDownloadWritesNothing)
{
    ASSERT_EQ(session
                  .send(account, QStringLiteral("d"),
                        localFile(QStringLiteral("big.bin"), test::randomBytes(4 << 20, 9)))
                  .code<SendOutcome>(),
              SendOutcome::Sent);
    const FetchResult r = fetch(account);
    ASSERT_TRUE(r.ok()) << errorOf(r);
    const DiskEntry big = r->index.entries()[0];
    std::atomic<bool> cancel{false};
    const QString target = files.filePath(QStringLiteral("cancelled.bin"));
    const DownloadResult got =
        session.download(account, big, big.size, target, cancel, [&](qint64 received, qint64) {
            if (received > 512 * 1024)
                cancel = true;
        });
    EXPECT_EQ(got.code<DownloadOutcome>(), DownloadOutcome::Cancelled) << errorOf(got);
    EXPECT_FALSE(QFile::exists(target));
}
