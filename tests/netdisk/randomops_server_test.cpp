// Random runs of the disk's operations over both protocols against the real
// servers, with other programs' mails arriving and vanishing in between,
// checked after every step against a model of what the disk must hold.
#include "diskserverfixture.h"
#include "support/testenv.h"

#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::netdisk;

// Runs the random test once per protocol: true uses the IMAP account on INBOX, false the fixture's
// default account.
class RandomDiskOperations : public ::testing::TestWithParam<bool>, protected test::DiskServerFixture {
protected:
    void SetUp() override
    {
        QString problem;
        ASSERT_TRUE(start(QStringLiteral("orvo12"), problem)) << problem.toStdString();
        account = GetParam() ? s.imapAccount(QStringLiteral("INBOX")) : s.account;
    }

    // Lists the disk and keeps the entries for later downloads and deletes. It then checks that
    // the sorted names equal the model's keys, which a QMap yields already sorted.
    void refreshAndCompare()
    {
        const FetchResult r = fetch();
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        listed.clear();
        QStringList names;
        for (const DiskEntry &e : r->index.entries()) {
            names << e.fileName;
            listed << e;
        }
        names.sort();
        EXPECT_EQ(names, QStringList(model.keys())) << "after step " << step;
    }

    // Only files this test sent, so foreign mails must never appear in the listing.
    QMap<QString, QByteArray> model; // what the disk holds: name -> content
    // May be stale: a file deleted after this refresh stays here until the next one.
    QList<DiskEntry> listed;         // the last refresh
    int step = 0;
};

TEST_P(RandomDiskOperations, ListingAlwaysMatchesTheModel)
{
    // Fixed seeds, one per protocol, so a failing run repeats exactly.
    QRandomGenerator random(GetParam() ? 23 : 17);
    int created = 0;
    int foreign = 0;
    refreshAndCompare();
    for (step = 1; step <= 40; ++step) {
        // The draw picks the step: under 30 an upload, 30 to 44 a foreign mail, 45 to 54 a foreign
        // deletion, up to 69 a refresh, up to 84 a download, and the rest a delete. A case whose
        // condition fails falls through to the next: a draw of 50 with no foreign mail yet
        // refreshes instead. A download or delete draw with nothing listed does nothing.
        const int what = random.bounded(100);
        if (what < 30) { // upload a new file
            const QString name = QStringLiteral("f%1.bin").arg(++created);
            // Up to 3999 bytes, an empty file included.
            const QByteArray content = test::randomBytes(random.bounded(4000), step);
            ASSERT_EQ(
                session.send(account, QStringLiteral("d"), localFile(name, content)).code<SendOutcome>(),
                SendOutcome::Sent);
            model.insert(name, content);
        } else if (what < 45) { // another program's mail arrives
            s.deliver("From: x@example.org\r\nSubject: foreign-" + QByteArray::number(++foreign) +
                      "\r\n\r\nhello\r\n");
        } else if (what < 55 && foreign > 0) { // and another program deletes one
            // The trailing CRLF keeps foreign-1 from also matching the subject of foreign-10; a
            // number already removed matches nothing.
            s.removeMailsContaining("foreign-" + QByteArray::number(random.bounded(foreign) + 1) + "\r\n");
        } else if (what < 70) {
            refreshAndCompare();
        } else if (what < 85 && !listed.isEmpty()) { // download a listed file
            // The entry comes from the last listing, so it may name a file deleted since.
            const DiskEntry entry = listed[random.bounded(int(listed.size()))];
            const QString saved = files.filePath(QStringLiteral("saved"));
            const DownloadResult got = download(entry, saved);
            if (model.contains(entry.fileName)) {
                ASSERT_TRUE(got.ok()) << got.error().toStdString() << " at step " << step;
                EXPECT_EQ(test::readBytes(saved), model.value(entry.fileName));
            } else {
                // A file already deleted must come back as Gone, not as a success or another kind
                // of failure.
                EXPECT_EQ(got.code<DownloadOutcome>(), DownloadOutcome::Gone) << "at step " << step;
            }
        } else if (!listed.isEmpty()) { // delete one or two listed files still there
            QList<DiskEntry> chosen;
            for (int i = 0; i < 1 + random.bounded(2); ++i) {
                // Taken out of listed so the same entry is not chosen twice; an entry already
                // deleted is dropped without being sent again.
                const DiskEntry entry = listed.takeAt(random.bounded(int(listed.size())));
                if (model.contains(entry.fileName))
                    chosen << entry;
                if (listed.isEmpty())
                    break;
            }
            // chosen may be empty when every pick was already deleted, and the call must still
            // succeed.
            const DeleteResult removed = session.remove(account, chosen, {});
            ASSERT_TRUE(removed.status.ok()) << removed.status.error().toStdString() << " at step " << step;
            for (const DiskEntry &entry : chosen)
                model.remove(entry.fileName);
        }
    }
    refreshAndCompare();
}

INSTANTIATE_TEST_SUITE_P(Protocols, RandomDiskOperations, ::testing::Values(false, true), test::protocolName);
