// The disk's network work against the real test servers (Dovecot and the
// SMTP server delivering into the same Maildir), with other programs' mails
// mixed in that must stay untouched.
#include "core/gbk.h"
#include "diskserverfixture.h"
#include "mail/pop3client.h"
#include "mail/smtpsender.h"
#include "netdisk/diskjobs.h"
#include "netdisk/disksession.h"
#include "netdisk/droppath.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::netdisk;

namespace {

// SetUp empties this user's mailbox before each test.
const QString SuiteUser = QStringLiteral("orvo4");

using test::errorOf;

// Mails other programs leave in the mailbox.
QList<QByteArray> foreignMails(const QString &address)
{
    const QByteArray to = address.toLatin1();
    // These are four mails the disk must ignore and never delete: one from a sender with no
    // display name, a reply whose subject holds the marker after "Re: ", a multipart mail with an
    // attachment, and one with malformed headers.
    return {
        "From: " + to + "\r\nTo: " + to + "\r\nSubject: no display name\r\n\r\nhello\r\n",
        "From: \"Friend\" <f@example.org>\r\nTo: " + to + "\r\nSubject: Re: " + DiskMarker.toLatin1() +
            "x\r\n\r\nquoted marker, not at the start\r\n",
        "From: Shop <s@example.org>\r\nTo: " + to +
            "\r\nSubject: offer\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=XX\r\n\r\n"
            "--XX\r\nContent-Type: text/plain\r\n\r\nbody\r\n--XX\r\nContent-Type: application/octet-stream; "
            "name=a.bin\r\nContent-Transfer-Encoding: base64\r\n\r\nAAEC\r\n--XX--\r\n",
        "Subject: =?broken\r\nFrom\r\n: nothing\r\n\r\nbroken headers\r\n",
    };
}

// Makes a file whose name is the given bytes, holding those bytes, and gives
// its address as a file manager drops it (the path's bytes percent-encoded).
QUrl droppedUrlOfNewFile(const QString &folder, const QByteArray &nameBytes)
{
#ifndef _WIN32
    // The name is appended as raw bytes, so names that are not valid UTF-8 reach the file system
    // unchanged.
    const QByteArray path = QFile::encodeName(folder) + '/' + nameBytes;
    // POSIX open takes the bytes as they are, with no conversion from a QString name.
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0)
        return {};
    // The file's content is its own name bytes. The round-trip test later compares these with the
    // downloaded file.
    const bool written = ::write(fd, nameBytes.constData(), size_t(nameBytes.size())) == nameBytes.size();
    ::close(fd);
    // toPercentEncoding keeps "/" and escapes every other byte outside the unreserved set, as a
    // dropped path would be. An empty URL tells the caller that the file could not be made.
    return written ? QUrl::fromEncoded("file://" + path.toPercentEncoding("/")) : QUrl();
#else
    // On Windows the names are given as UTF-8 and go through QString.
    const QString path = folder + QLatin1Char('/') + QString::fromUtf8(nameBytes);
    test::writeBytes(path, nameBytes);
    return QUrl::fromLocalFile(path);
#endif
}

} // namespace

class DiskSessionServerTest : public ::testing::Test, protected test::DiskServerFixture {
protected:
    void SetUp() override
    {
        QString problem;
        // If the services are not found, the test stops with the reason start gave.
        ASSERT_TRUE(start(SuiteUser, problem)) << problem.toStdString();
    }
};

TEST_F(DiskSessionServerTest, UploadedFilesAndDirectoriesReadBackAmongForeignMails)
{
    const QList<QByteArray> foreign = foreignMails(s.account.address);
    // Two foreign mails are delivered before the uploads and two after, so disk mails sit between
    // them.
    s.deliver(foreign[0]);
    s.deliver(foreign[1]);
    const QByteArray content = test::randomBytes(300 * 1024, 7);
    const QString name = QString::fromUtf8("照片 2024.jpg");
    ASSERT_EQ(
        session.send(s.account, QString::fromUtf8("我的图片"), localFile(name, content)).code<SendOutcome>(),
        SendOutcome::Sent);
    // An empty path sends a directory mail with no file, which creates an empty directory.
    ASSERT_EQ(session.send(s.account, QString::fromUtf8("新目录"), QString()).code<SendOutcome>(),
              SendOutcome::Sent);
    s.deliver(foreign[2]);
    s.deliver(foreign[3]);

    std::atomic<bool> stop{false};
    int lastDone = 0, lastTotal = 0;
    const FetchResult r = session.fetch(s.account, stop, [&](int done, int total) {
        lastDone = done;
        lastTotal = total;
    });
    ASSERT_EQ(r.code<FetchOutcome>(), FetchOutcome::Done) << errorOf(r);
    // Six mails: four foreign ones, the file and the directory.
    EXPECT_EQ(r->messageCount, 6);
    EXPECT_EQ(lastDone, 6); // every mail counts, foreign ones too
    EXPECT_EQ(lastTotal, 6);
    // Only the file and the directory mail become entries. The foreign mails add none.
    ASSERT_EQ(r->index.entries().size(), 2);
    EXPECT_EQ(r->index.directories(),
              (QStringList{QString::fromUtf8("我的图片"), QString::fromUtf8("新目录")}));
    const DiskEntry *file = find(r, name);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->uidl.isEmpty());
    // The recorded size exceeds the file's content, so it counts more than the file's bytes.
    EXPECT_GT(file->size, content.size());
    EXPECT_TRUE(file->date.isValid());

    const QString saved = files.filePath(QStringLiteral("out.jpg"));
    ASSERT_EQ(download(*file, saved).code<DownloadOutcome>(), DownloadOutcome::Saved);
    EXPECT_EQ(test::readBytes(saved), content);

    // Deleting the directory's mails leaves the other programs' mails alone.
    const FetchResult again = fetch();
    const QList<DiskEntry> all = again->index.entries();
    // The list includes the directory mail, so both disk mails are removed.
    const DeleteResult d = session.remove(s.account, all, {});
    ASSERT_EQ(d.status.code<DeletionOutcome>(), DeletionOutcome::Done) << errorOf(d.status);
    EXPECT_EQ(d.deleted, 2);
    const FetchResult after = fetch();
    // Only the four foreign mails remain.
    EXPECT_EQ(after->messageCount, 4);
    EXPECT_TRUE(after->index.entries().isEmpty());
}

// The window's jobs object: each operation runs on the client's thread and
// reports progress, then its result, as signals on the caller's thread.
TEST_F(DiskSessionServerTest, JobsReportProgressThenTheirResultAsSignals)
{
    const QByteArray content = test::randomBytes(40 * 1024, 3);
    ASSERT_EQ(
        session.send(s.account, QString::fromUtf8("我的文档"), localFile(QStringLiteral("a.bin"), content))
            .code<SendOutcome>(),
        SendOutcome::Sent);
    // Each job is posted to the POP3 client's thread, so results cross threads as queued signals.
    DiskJobs jobs(session, [this](std::function<void()> work) { pop3.post(std::move(work)); });
    QStringList events;
    // Runs the event loop until the job ends, so the worker's queued signals reach the lambdas
    // here.
    const auto spinUntilIdle = [&] {
        while (jobs.isRunning())
            test::waitForEvents();
    };
    std::optional<FetchResult> fetched;
    QObject::connect(&jobs, &DiskJobs::fetchProgress, [&](int done, int total) {
        events << QStringLiteral("fetch %1/%2").arg(done).arg(total);
    });
    QObject::connect(&jobs, &DiskJobs::fetched, [&](const FetchResult &r) { fetched = r; });
    jobs.fetch(s.account);
    spinUntilIdle();
    ASSERT_TRUE(fetched && fetched->code<FetchOutcome>() == FetchOutcome::Done);
    // With one mail in the box, the last progress report is 1 of 1.
    EXPECT_EQ(events.last(), QStringLiteral("fetch 1/1"));
    const DiskEntry entry = (*fetched)->index.entries().value(0);

    std::optional<DownloadResult> downloaded;
    qint64 lastReceived = 0;
    QObject::connect(&jobs, &DiskJobs::downloadProgress,
                     [&](qint64 received, qint64) { lastReceived = received; });
    QObject::connect(&jobs, &DiskJobs::downloaded, [&](const DownloadResult &r) { downloaded = r; });
    const QString saved = files.filePath(QStringLiteral("b.bin"));
    jobs.download(s.account, entry, entry.size, saved);
    spinUntilIdle();
    ASSERT_TRUE(downloaded && downloaded->code<DownloadOutcome>() == DownloadOutcome::Saved);
    // Progress counts the mail's bytes, which exceed the 40 KiB content.
    EXPECT_GT(lastReceived, content.size());
    EXPECT_EQ(test::readBytes(saved), content);

    std::optional<DeleteResult> removed;
    int deletedSoFar = 0;
    QObject::connect(&jobs, &DiskJobs::deletedSoFar, [&](int count) { deletedSoFar = count; });
    QObject::connect(&jobs, &DiskJobs::removed, [&](const DeleteResult &r) { removed = r; });
    jobs.remove(s.account, {entry});
    spinUntilIdle();
    ASSERT_TRUE(removed && removed->status.code<DeletionOutcome>() == DeletionOutcome::Done);
    EXPECT_EQ(deletedSoFar, 1);
}

TEST_F(DiskSessionServerTest, StopEndsTheScanAtTheMailItWasSetAt)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(session.send(s.account, QString::number(i), QString()).code<SendOutcome>(),
                  SendOutcome::Sent);
    std::atomic<bool> stop{false};
    int lastDone = 0;
    const FetchResult r = session.fetch(s.account, stop, [&](int done, int) {
        lastDone = done;
        // Stop is set once two mails are done. The scan ends there and is flagged as stopped, but
        // still succeeds with what it read.
        stop = done == 2;
    });
    ASSERT_EQ(r.code<FetchOutcome>(), FetchOutcome::Done) << errorOf(r);
    EXPECT_TRUE(r->stopped);
    EXPECT_EQ(lastDone, 2);
    // Only directories "0" and "1" were read before the stop.
    EXPECT_EQ(r->index.directories(), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_EQ(fetch()->index.entries().size(), 5) << "the next scan reads the whole mailbox";
}

TEST_F(DiskSessionServerTest, RenumberedMailboxNeverHandsOverOrDeletesAnotherMail)
{
    const QList<QByteArray> foreign = foreignMails(s.account.address);
    s.deliver(foreign[0]);
    ASSERT_EQ(session.send(s.account, QStringLiteral("d"), localFile(QStringLiteral("a.txt"), "AAAA"))
                  .code<SendOutcome>(),
              SendOutcome::Sent);
    ASSERT_EQ(session.send(s.account, QStringLiteral("d"), localFile(QStringLiteral("b.txt"), "BBBB"))
                  .code<SendOutcome>(),
              SendOutcome::Sent);
    ASSERT_EQ(session.send(s.account, QStringLiteral("d"), localFile(QStringLiteral("c.txt"), "CCCC"))
                  .code<SendOutcome>(),
              SendOutcome::Sent);
    const FetchResult r = fetch();
    ASSERT_EQ(r->index.entries().size(), 3);
    // These are copies, so they keep the numbers from this fetch after the mailbox changes.
    const DiskEntry a = *find(r, QStringLiteral("a.txt"));
    const DiskEntry b = *find(r, QStringLiteral("b.txt"));
    const DiskEntry c = *find(r, QStringLiteral("c.txt"));

    // Another client removes the foreign mail and a.txt: every number shifts.
    ASSERT_EQ(s.removeMailsContaining("no display name"), 1);
    // The file name may appear quoted or not in a mail header, so both forms are tried. Together
    // they must match exactly one mail.
    ASSERT_EQ(s.removeMailsContaining(QByteArray("filename=\"a.txt\"")) +
                  s.removeMailsContaining(QByteArray("filename=a.txt")),
              1);
    s.deliver(foreign[2]); // and something new arrives

    // b.txt is still found under its new number.
    const QString saved = files.filePath(QStringLiteral("b.out"));
    // b still carries its old number. The download succeeding shows the mail is matched by
    // identity, not by number alone.
    ASSERT_EQ(download(b, saved).code<DownloadOutcome>(), DownloadOutcome::Saved);
    EXPECT_EQ(test::readBytes(saved), "BBBB");

    // a.txt is gone: reported, nothing fetched and nothing deleted.
    EXPECT_EQ(download(a, files.filePath(QStringLiteral("a.out"))).code<DownloadOutcome>(),
              DownloadOutcome::Gone);
    EXPECT_FALSE(QFile::exists(files.filePath(QStringLiteral("a.out"))));
    // One gone entry in the batch stops the whole removal, so c, which still exists, is not
    // deleted either.
    const DeleteResult gone = session.remove(s.account, {a, c}, {});
    EXPECT_EQ(gone.status.code<DeletionOutcome>(), DeletionOutcome::Gone);
    EXPECT_EQ(gone.deleted, 0);

    // Deleting c.txt deletes exactly c.txt.
    QList<QString> reported;
    const DeleteResult d =
        session.remove(s.account, {c}, [&](const DiskEntry &e) { reported << e.fileName; });
    ASSERT_EQ(d.status.code<DeletionOutcome>(), DeletionOutcome::Done);
    EXPECT_EQ(reported, QList<QString>{QStringLiteral("c.txt")});
    const FetchResult after = fetch();
    ASSERT_EQ(after->index.entries().size(), 1);
    EXPECT_EQ(after->index.entries()[0].fileName, QStringLiteral("b.txt"));
    // b.txt and the newly delivered foreign mail remain.
    EXPECT_EQ(after->messageCount, 2); // b.txt and the new foreign mail

    // An upload since the last fetch has no identity yet: refused, not
    // guessed, and said so rather than called gone.
    DiskEntry uploaded;
    uploaded.fileName = QStringLiteral("new.txt");
    uploaded.messageNumber = after->messageCount + 1;
    // sinceFetch marks an entry added after the last fetch. Its number cannot be trusted, so
    // removal is refused with NotYetListed.
    uploaded.sinceFetch = true;
    EXPECT_EQ(session.remove(s.account, {uploaded}, {}).status.code<DeletionOutcome>(),
              DeletionOutcome::NotYetListed);
}

TEST_F(DiskSessionServerTest, FailuresLeaveNoFileAndSendNothing)
{
    // A file that cannot be read is reported and nothing is sent.
    const SendResult unreadable =
        session.send(s.account, QStringLiteral("d"), files.filePath(QStringLiteral("none")));
    EXPECT_EQ(unreadable.code<SendOutcome>(), SendOutcome::Unreadable);
    // No mail files means nothing reached the mailbox.
    EXPECT_TRUE(s.mailFiles().isEmpty());

    ASSERT_EQ(session
                  .send(s.account, QStringLiteral("d"),
                        localFile(QStringLiteral("big.bin"), test::randomBytes(3 << 20, 3)))
                  .code<SendOutcome>(),
              SendOutcome::Sent);
    const FetchResult r = fetch();
    ASSERT_EQ(r->index.entries().size(), 1);
    const DiskEntry big = r->index.entries()[0];

    // A write that fails is reported, and leaves nothing at the chosen path.
    const QString blocked = files.filePath(QStringLiteral("missing-folder/big.bin"));
    // A target in a folder that does not exist makes the write fail.
    EXPECT_EQ(download(big, blocked).code<DownloadOutcome>(), DownloadOutcome::WriteFailed);
    EXPECT_FALSE(QFile::exists(blocked));

    // Cancelling during the transfer writes nothing.
    std::atomic<bool> cancel{false};
    const QString target = files.filePath(QStringLiteral("cancelled.bin"));
    const DownloadResult cancelled =
        session.download(s.account, big, big.size, target, cancel, [&](qint64 received, qint64) {
            // Cancelling once 256 KiB has arrived falls in the middle of a 3 MiB download.
            if (received > 256 * 1024)
                cancel = true;
        });
    EXPECT_EQ(cancelled.code<DownloadOutcome>(), DownloadOutcome::Cancelled);
    EXPECT_FALSE(QFile::exists(target));

    // A wrong password is a log-in failure for every operation.
    mail::MailAccount wrong = s.account;
    wrong.password = QStringLiteral("wrong");
    std::atomic<bool> stop{false};
    // fetch reports a wrong password as LoginFailed, while send below reports it as ConnectFailed.
    EXPECT_EQ(session.fetch(wrong, stop, {}).code<FetchOutcome>(), FetchOutcome::LoginFailed);
    EXPECT_EQ(session.send(wrong, QStringLiteral("d"), QString()).code<SendOutcome>(),
              SendOutcome::ConnectFailed);
}

TEST_F(DiskSessionServerTest, NamesRoundTripExactlyAndNeverReachAnAddress)
{
    struct Case {
        QByteArray nameBytes; // as the local file system holds it
        const char *listed;   // UTF-8
        const char *directory;
    };
    // The cases cover angle brackets, quotes and an address-like part in names, bytes that are not
    // valid UTF-8, and directories with leading or trailing spaces. Each must survive sending,
    // listing and downloading unchanged.
    const Case cases[] = {
#ifndef _WIN32
        // Names Windows does not allow in its file system.
        {"a<b.txt", "a<b.txt", "d"},
        {"a<victim@example.com>.txt", "a<victim@example.com>.txt", "d"},
        {"x\" <victim@example.com>", "x\" <victim@example.com>", "d"},
        {"\xC4\xE3\xBA\xC3.txt", "你好.txt", "d"}, // GBK bytes from a Windows archive
#else
        {"victim@example.com.txt", "victim@example.com.txt", "d"},
        {"你好.txt", "你好.txt", "d"},
#endif
        {"plain.txt", "plain.txt", "trail "},
        {"lead.txt", "lead.txt", " lead"},
        {"gbk.txt", "gbk.txt", "目录 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listed);
        const QUrl dropped = droppedUrlOfNewFile(files.path(), c.nameBytes);
        ASSERT_FALSE(dropped.isEmpty());
        // droppedFile turns the dropped URL into a LocalFile whose name must equal the listed
        // form.
        const LocalFile file = droppedFile(dropped);
        EXPECT_EQ(file.name, QString::fromUtf8(c.listed));
        const SendResult sent = session.send(s.account, QString::fromUtf8(c.directory), file);
        ASSERT_EQ(sent.code<SendOutcome>(), SendOutcome::Sent) << errorOf(sent);
    }
    const FetchResult r = fetch();
    // There is one entry per case, so no name was split, merged or lost.
    ASSERT_EQ(r->index.entries().size(), std::size(cases));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listed);
        const DiskEntry *entry = find(r, QString::fromUtf8(c.listed));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->directory, QString::fromUtf8(c.directory));
        const QString saved = files.filePath(QStringLiteral("saved"));
        ASSERT_EQ(download(*entry, saved).code<DownloadOutcome>(), DownloadOutcome::Saved);
        // The content is the original name bytes, so this checks the file's bytes round-trip too.
        EXPECT_EQ(test::readBytes(saved), c.nameBytes);
    }
    // Sender and envelope are the account's, whatever the file was called.
    const QByteArray envelope = "Return-Path: <" + s.account.address.toLatin1() + ">";
    for (const QString &mailFile : s.mailFiles()) {
        const QByteArray raw = test::readBytes(mailFile);
        EXPECT_TRUE(raw.startsWith(envelope)) << raw.left(80).constData();
        const Result<mail::MailInfo> mail = mail::parseMail(raw);
        ASSERT_TRUE(mail.ok());
        // The parsed sender must also be the account's own address.
        EXPECT_EQ(mail->senderAddress, s.account.address);
    }
}
