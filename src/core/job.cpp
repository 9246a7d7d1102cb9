#include "core/job.h"

#include <QMetaObject>
#include <QThread>

namespace orvo {

void JobControl::progress(qint64 done, qint64 total) const
{
    const std::lock_guard guard(m_state->lock);
    if (Job *job = m_state->job)
        QMetaObject::invokeMethod(
            job, [job, done, total] { Q_EMIT job->progress(done, total); }, Qt::QueuedConnection);
}

void JobControl::note(const QString &line) const
{
    const std::lock_guard guard(m_state->lock);
    if (Job *job = m_state->job)
        QMetaObject::invokeMethod(
            job, [job, line] { Q_EMIT job->note(line); }, Qt::QueuedConnection);
}

Job::Job(QObject *context) : QObject(context), m_state(std::make_shared<detail::JobState>())
{
    m_state->job = this;
}

Job::~Job()
{
    // The lifetime rule: the work is told to stop and left to end on its own.
    m_state->cancel.store(true);
    const std::lock_guard guard(m_state->lock);
    m_state->job = nullptr;
}

void Job::start(std::function<void()> work, std::function<void()> done)
{
    m_done = std::move(done);
    m_thread = QThread::create(std::move(work));
    // The thread object lives on this thread and is deleted here once the work
    // returned, whether or not the job is still there to hear of it.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, this, &Job::workEnded, Qt::QueuedConnection);
    m_thread->start();
}

void Job::workEnded()
{
    m_thread = nullptr;
    deleteLater();
    if (isCancelled())
        return;
    // `done` may end the context, and with it this job.
    const QPointer<Job> alive(this);
    auto done = std::move(m_done);
    done();
    if (alive)
        Q_EMIT finished();
}

void Job::cancel()
{
    m_state->cancel.store(true);
    if (m_thread)
        m_thread->disconnect(this);
    deleteLater();
}

void Job::wait()
{
    if (m_thread)
        m_thread->wait();
}

} // namespace orvo
