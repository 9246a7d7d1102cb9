// The disk against a scripted POP3 server: connections that break during the
// scan, ids that repeat or change between sessions, sizes that lie, QUITs
// that never come. Nothing may be reported done that was not, and no other
// mail may be saved or deleted in place of the chosen one.
#include "fakepop3.h"
#include "mail/pop3client.h"
#include "mail/smtpsender.h"
#include "netdisk/disksession.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::netdisk;
using test::FakeMail;
using test::FakePop3Server;

namespace {

// A failed result's message, for the trace of an assertion.
template <typename T> std::string errorOf(const Result<T> &result)
{
    // A success gives an empty string, so streaming it adds nothing to the trace.
    return result.ok() ? std::string() : result.error().toStdString();
}

// Each mail's content repeats its file's letter, so bytes saved from the wrong mail show up in the
// comparison; the UIDLs are u1 to u3 in message order.
QList<FakeMail> threeFiles()
{
    return {{"u1", test::fakeDiskMail(QStringLiteral("a.txt"), QStringLiteral("d"), "AAAA")},
            {"u2", test::fakeDiskMail(QStringLiteral("b.txt"), QStringLiteral("d"), "BBBB")},
            {"u3", test::fakeDiskMail(QStringLiteral("c.txt"), QStringLiteral("d"), "CCCC")}};
}

class HostileServerTest : public ::testing::Test {
protected:
    // The stop flag is never set, so only the server can end a fetch early.
    FetchResult fetch(FakePop3Server &server)
    {
        std::atomic<bool> stop{false};
        return session.fetch(server.account(), stop, {});
    }

    DownloadResult download(FakePop3Server &server, const DiskEntry &entry, const QString &path,
                            bool cancelAtOnce = false)
    {
        std::atomic<bool> cancel{false};
        // The listed size is passed as the expected size. With cancelAtOnce, the first progress
        // report raises the cancel flag.
        return session.download(server.account(), entry, entry.size, path, cancel,
                                [&](qint64, qint64) { cancel = cancelAtOnce; });
    }

    // Callers must have checked the fetch succeeded, since r is dereferenced. A missing name
    // records a non-fatal failure and returns an empty entry, so the test goes on.
    static DiskEntry named(const FetchResult &r, const QString &name)
    {
        for (const DiskEntry &e : r->index.entries())
            if (e.fileName == name)
                return e;
        ADD_FAILURE() << "no entry " << name.toStdString();
        return {};
    }

    // Mails are named by their UIDL, so what is left compares directly with lists such as {"u1",
    // "u3"}.
    static QStringList namesOf(const QList<FakeMail> &mails)
    {
        QStringList names;
        for (const FakeMail &m : mails)
            names << QString::fromLatin1(m.uidl);
        return names;
    }

    mail::Pop3Client pop3;
    mail::SmtpSender smtp;
    // Members are built in declaration order, so pop3 and smtp exist before the session that takes
    // them.
    DiskSession session{pop3, smtp};
    QTemporaryDir files;
};

} // namespace

TEST_F(HostileServerTest, AScanThatBreaksOffIsAFailureAndLeavesNothingToDeleteBy)
{
    struct Case {
        const char *breakAt; // the command whose reply breaks off; none for a whole scan
        FetchOutcome outcome;
    };
    // The hook compares the whole line, so "TOP 3 3" breaks only on a TOP of message 3 with that
    // argument; the empty name gives a complete scan.
    const Case cases[] = {{"LIST", FetchOutcome::Broken},
                          {"UIDL", FetchOutcome::Broken},
                          {"TOP 3 3", FetchOutcome::Broken},
                          {"", FetchOutcome::Done}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.breakAt);
        FakePop3Server::Script script;
        const QByteArray breakAt = c.breakAt;
        // Only session 1, the fetch, breaks off; the later remove talks to a server that behaves.
        script.onCommand = [breakAt](int session, const QByteArray &command) {
            return session == 1 && !breakAt.isEmpty() && command == breakAt ? FakePop3Server::Reply::BreakOff
                                                                            : FakePop3Server::Reply::Normal;
        };
        // A new server per case starts again with three mails and session number 1.
        FakePop3Server server(threeFiles(), script);
        const FetchResult r = fetch(server);
        EXPECT_EQ(r.code<FetchOutcome>(), c.outcome) << errorOf(r);
        if (c.outcome == FetchOutcome::Done) {
            EXPECT_EQ(r->index.entries().size(), 3);
            continue;
        }
        EXPECT_FALSE(r.error().isEmpty());
        // A broken fetch must not hand back even part of an index.
        EXPECT_TRUE(r.valueOr(DiskListing()).index.entries().isEmpty()); // a broken fetch lists nothing
        // Nothing listed by a broken scan may be deleted on its word.
        DiskEntry a;
        // The entry is what a completed scan would have listed for message 1; the remove must not
        // report Done, since this session's only scan broke off.
        a.fileName = QStringLiteral("a.txt");
        a.directory = QStringLiteral("d");
        a.messageNumber = 1;
        a.uidl = QStringLiteral("u1");
        EXPECT_NE(session.remove(server.account(), {a}, {}).status.code<DeletionOutcome>(),
                  DeletionOutcome::Done);
        // server.mails() changes only on an accepted QUIT, so three mails mean no deletion was
        // committed.
        EXPECT_EQ(server.mails().size(), 3);
    }
}

TEST_F(HostileServerTest, IdsThatRepeatOrChangeNeverHandOverOrDeleteAnotherMail)
{
    struct Case {
        const char *what;
        std::function<QByteArray(int session, int number, const QByteArray &own)> uidl;
        DownloadOutcome download; // of b.txt
        QByteArray saved;         // what b.txt's download wrote
        DeletionOutcome deletion; // of b.txt
        QStringList left;         // the mails left after it
    };
    // In the first case every id is "same" in every session, yet b.txt must still be saved and
    // only u2 removed. In the second, every message claims u2 after the scan, so the id names no
    // single mail. In the third, messages 1 and 2 swap ids, so u2 now names a.txt's mail. In both
    // the download and the deletion are refused.
    const Case cases[] = {
        {"the same id for every mail",
         [](int, int, const QByteArray &) { return QByteArray("same"); },
         DownloadOutcome::Saved,
         "BBBB",
         DeletionOutcome::Done,
         {"u1", "u3"}},
        {"ids that repeat only after the scan",
         [](int session, int, const QByteArray &own) { return session == 1 ? own : QByteArray("u2"); },
         DownloadOutcome::Refused,
         QByteArray(),
         DeletionOutcome::Refused,
         {"u1", "u2", "u3"}},
        {"ids swapped after the scan",
         [](int session, int number, const QByteArray &own) {
             // Session 1 is the fetch; sessions 2 and later are the download and the remove.
             return session == 1  ? own
                    : number == 1 ? QByteArray("u2")
                    : number == 2 ? QByteArray("u1")
                                  : own;
         },
         DownloadOutcome::Refused,
         QByteArray(),
         DeletionOutcome::Refused,
         {"u1", "u2", "u3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakePop3Server::Script script;
        script.uidl = c.uidl;
        FakePop3Server server(threeFiles(), script);
        const FetchResult r = fetch(server);
        ASSERT_EQ(r.code<FetchOutcome>(), FetchOutcome::Done) << errorOf(r);
        const DiskEntry b = named(r, QStringLiteral("b.txt"));
        // The pointer difference is the case index, giving b-0.txt, b-1.txt and b-2.txt, so no
        // case reads a file an earlier case wrote.
        const QString path = files.filePath(QStringLiteral("b-%1.txt").arg(&c - cases));
        const DownloadResult got = download(server, b, path);
        EXPECT_EQ(got.code<DownloadOutcome>(), c.download) << errorOf(got);
        EXPECT_EQ(test::readBytes(path), c.saved);
        const DeleteResult gone = session.remove(server.account(), {b}, {});
        EXPECT_EQ(gone.status.code<DeletionOutcome>(), c.deletion) << errorOf(gone.status);
        EXPECT_EQ(namesOf(server.mails()), c.left);
    }
}

TEST_F(HostileServerTest, ARetrievalStopsAtTheListedSizeWhateverTheServerClaimsLater)
{
    QTemporaryDir temporary;
    // TMPDIR points at an empty directory so the check at the end can tell whether the download's
    // temporary file was removed; it is restored before the expectations.
    const QByteArray previousTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    FakePop3Server::Script script;
    // The fetch sees the real sizes; any later LIST claims 5,000,000,000 bytes, beyond 32 bits,
    // while the download is given the size from the fetch.
    script.listedSize = [](int session, int, qint64 real) { return session == 1 ? real : 5'000'000'000LL; };
    // 48 << 20 is 50,331,648 bytes; the final check allows less than half of that, 24 << 20 =
    // 25,165,824.
    script.endlessRetrUpTo = 48 << 20;
    FakePop3Server server(threeFiles(), script);
    const FetchResult r = fetch(server);
    ASSERT_EQ(r.code<FetchOutcome>(), FetchOutcome::Done);
    const DiskEntry a = named(r, QStringLiteral("a.txt"));
    const QString path = files.filePath(QStringLiteral("a.txt"));
    const DownloadResult got = download(server, a, path);
    if (previousTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previousTmp);
    // Cut off at the listed size, the transfer must fail and leave no file at the target.
    EXPECT_EQ(got.code<DownloadOutcome>(), DownloadOutcome::TransferFailed);
    EXPECT_FALSE(got.error().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(temporary.path()).isEmpty()) << "the temporary file is removed";
    // The client hung up near the listed size; only what the sockets had
    // buffered went beyond it, far below what the server meant to send.
    EXPECT_LT(server.retrBytesSent(), 24 << 20);
}

TEST_F(HostileServerTest, DeletionsWithoutIdsAreCommittedOrReportedUndone)
{
    for (const bool refuseQuit : {false, true}) {
        SCOPED_TRACE(refuseQuit ? "QUIT refused" : "QUIT accepted");
        FakePop3Server::Script script;
        // Without UIDL the session has only message numbers from the fetch; the test expects
        // serverHasUids() to report that.
        script.offersUidl = false;
        script.refuseQuit = refuseQuit;
        FakePop3Server server(threeFiles(), script);
        const FetchResult r = fetch(server);
        ASSERT_EQ(r.code<FetchOutcome>(), FetchOutcome::Done);
        EXPECT_FALSE(session.serverHasUids());
        int reported = 0;
        // The callback counts the entries reported; one is expected whether or not QUIT is later
        // refused.
        const DeleteResult gone = session.remove(server.account(), {named(r, QStringLiteral("a.txt"))},
                                                 [&](const DiskEntry &) { ++reported; });
        EXPECT_EQ(reported, 1);
        // A download cancelled afterwards drops its connection; the deletion
        // must not have depended on that connection; how the download ended
        // does not matter here.
        std::ignore = download(server, named(r, QStringLiteral("b.txt")),
                               files.filePath(QStringLiteral("b.txt")), true);
        // A refused QUIT makes the server forget the DELE, so nothing may be reported deleted; an
        // accepted one must remove exactly u1.
        if (refuseQuit) {
            EXPECT_EQ(gone.status.code<DeletionOutcome>(), DeletionOutcome::NotCommitted);
            EXPECT_EQ(gone.deleted, 0);
            EXPECT_EQ(namesOf(server.mails()), (QStringList{"u1", "u2", "u3"}));
        } else {
            EXPECT_EQ(gone.status.code<DeletionOutcome>(), DeletionOutcome::Done) << errorOf(gone.status);
            EXPECT_EQ(gone.deleted, 1);
            EXPECT_EQ(namesOf(server.mails()), (QStringList{"u2", "u3"}));
        }
    }
}
