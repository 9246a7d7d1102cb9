/*
 * Sets up the tests against real servers. start looks up the user's mail services, empties the
 * inbox, and points the session at the test certificate authority and the account. After that,
 * fetch and download work against that account, and find looks up an entry by name. fetch and
 * download pass a stop or cancel flag that nothing sets, and no progress callback.
 */
#include "diskserverfixture.h"

#include "support/testenv.h"

namespace orvo::test {

bool DiskServerFixture::start(const QString &user, QString &problem)
{
    std::optional<MailServices> found = mailServices(user, problem);
    if (!found)
        return false;
    s = *found;
    // The mailbox is emptied before each test, so mail counts start from zero.
    s.emptyMailbox();
    session.setTrustedCertificates(s.ca);
    account = s.account;
    return true;
}

QString DiskServerFixture::localFile(const QString &name, const QByteArray &bytes)
{
    const QString path = files.filePath(name);
    writeBytes(path, bytes);
    return path;
}

netdisk::FetchResult DiskServerFixture::fetch(const mail::MailAccount &a)
{
    std::atomic<bool> stop{false};
    return session.fetch(a, stop, {});
}

netdisk::DownloadResult DiskServerFixture::download(const netdisk::DiskEntry &entry, const QString &path)
{
    std::atomic<bool> cancel{false};
    // The entry's size is passed as the expected size of the download.
    return session.download(account, entry, entry.size, path, cancel, {});
}

const netdisk::DiskEntry *DiskServerFixture::find(const netdisk::FetchResult &r, const QString &name)
{
    // The name must match exactly, untrimmed, and the first matching entry wins.
    for (const netdisk::DiskEntry &e : r->index.entries())
        if (e.fileName == name)
            return &e;
    return nullptr;
}

} // namespace orvo::test
