#pragma once

#include "core/job.h"
#include "netdisk/disksession.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

namespace orvo::netdisk {

// The disk's network work, one operation at a time, each run where the mail
// client's sockets live (the launcher), so no call hops between threads.
// Progress and results arrive as signals on this object's thread. The
// session's state is the mail client's; an operation left running when this
// object goes is told to stop and ends there on its own.
class DiskJobs : public QObject {
    Q_OBJECT
public:
    DiskJobs(DiskSession &session, Job::Launcher launch, QObject *parent = nullptr);
    ~DiskJobs() override;

    bool isRunning() const { return m_job != nullptr; }

    void fetch(const mail::MailAccount &account);
    void send(const mail::MailAccount &account, const QString &directory, const LocalFile &file);
    void download(const mail::MailAccount &account, const DiskEntry &entry, qint64 listedSize,
                  const QString &savePath);
    void remove(const mail::MailAccount &account, const QList<DiskEntry> &entries);

    // Asks a running fetch or download to stop where it is; its result still arrives.
    void stop();

Q_SIGNALS:
    // Messages read of all; the first one also says the log-in succeeded.
    void fetchProgress(int done, int total);
    void downloadProgress(qint64 received, qint64 total);
    // How many of the entries the server has accepted to delete so far.
    void deletedSoFar(int count);
    void fetched(const orvo::netdisk::FetchResult &result);
    void sent(const orvo::netdisk::SendResult &result);
    void downloaded(const orvo::netdisk::DownloadResult &result);
    void removed(const orvo::netdisk::DeleteResult &result);

private:
    template <typename Work, typename Done> void start(Work work, Done done);

    DiskSession &m_session;
    Job::Launcher m_launch;
    std::shared_ptr<std::atomic<bool>> m_stop;
    QPointer<Job> m_job;
};

} // namespace orvo::netdisk
