/*
 * Runs each DiskSession operation as a Job through the launcher and relays its progress and result
 * as signals. start keeps the running job in m_job and clears it in the completion callback before
 * the result signal is emitted, so isRunning is already false in any handler. fetch and download
 * give their work a fresh shared stop flag that stop and the destructor set. The work holds its
 * own shared_ptr, so the flag outlives this object. Progress connections are made right after
 * start, on the job it stored.
 */
#include "netdisk/diskjobs.h"

namespace orvo::netdisk {

// The initial flag lets stop and the destructor always have a flag to set, even before any
// operation has run.
DiskJobs::DiskJobs(DiskSession &session, Job::Launcher launch, QObject *parent)
    : QObject(parent), m_session(session), m_launch(std::move(launch)),
      m_stop(std::make_shared<std::atomic<bool>>(false))
{
}

DiskJobs::~DiskJobs()
{
    m_stop->store(true);
}

void DiskJobs::stop()
{
    m_stop->store(true);
}

template <typename Work, typename Done> void DiskJobs::start(Work work, Done done)
{
    m_job = Job::runOn(m_launch, this, std::move(work), [this, done = std::move(done)](auto result) {
        m_job = nullptr;
        done(result);
    });
}

void DiskJobs::fetch(const mail::MailAccount &account)
{
    // A fresh flag for each operation, so a stop aimed at an earlier operation cannot cancel this
    // one. The old flag stays set for any work still holding it.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    DiskSession *session = &m_session;
    start(
        [session, account, stop = m_stop](JobControl &control) {
            return session->fetch(account, *stop,
                                  [&control](int done, int total) { control.progress(done, total); });
        },
        [this](const FetchResult &result) { Q_EMIT fetched(result); });
    // Job progress arrives as qint64 and is narrowed to int for this signal.
    connect(m_job, &Job::progress, this,
            [this](qint64 done, qint64 total) { Q_EMIT fetchProgress(int(done), int(total)); });
}

void DiskJobs::send(const mail::MailAccount &account, const QString &directory, const LocalFile &file)
{
    DiskSession *session = &m_session;
    // No stop flag and no progress here: the send runs to its end.
    start([session, account, directory, file] { return session->send(account, directory, file); },
          [this](const SendResult &result) { Q_EMIT sent(result); });
}

void DiskJobs::download(const mail::MailAccount &account, const DiskEntry &entry, qint64 listedSize,
                        const QString &savePath)
{
    m_stop = std::make_shared<std::atomic<bool>>(false);
    DiskSession *session = &m_session;
    start(
        [session, account, entry, listedSize, savePath, stop = m_stop](JobControl &control) {
            return session->download(
                account, entry, listedSize, savePath, *stop,
                [&control](qint64 received, qint64 total) { control.progress(received, total); });
        },
        [this](const DownloadResult &result) { Q_EMIT downloaded(result); });
    connect(m_job, &Job::progress, this, &DiskJobs::downloadProgress);
}

void DiskJobs::remove(const mail::MailAccount &account, const QList<DiskEntry> &entries)
{
    DiskSession *session = &m_session;
    start(
        [session, account, entries](JobControl &control) {
            qint64 count = 0;
            // The counter lives in the work. Each entry the session reports raises it by one and
            // is reported as (count, number of entries).
            return session->remove(account, entries,
                                   [&](const DiskEntry &) { control.progress(++count, entries.size()); });
        },
        [this](const DeleteResult &result) { Q_EMIT removed(result); });
    // Only the first progress value, the running count, is forwarded.
    connect(m_job, &Job::progress, this, [this](qint64 count) { Q_EMIT deletedSoFar(int(count)); });
}

} // namespace orvo::netdisk
