#include "core/job.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace orvo {
namespace {
std::atomic<int> liveThreads{0};
} // namespace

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

void Job::onNewThread(std::function<void()> work)
{
    // The thread object lives on the caller's thread and is deleted there once
    // the work returned, whether or not its job is still there to hear of it.
    QThread *thread = QThread::create(std::move(work));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    ++liveThreads;
    QObject::connect(thread, &QObject::destroyed, [] { --liveThreads; });
    thread->start();
}

int Job::threadsAlive()
{
    return liveThreads.load();
}

void Job::start(const Launcher &launch, std::function<void()> work, std::function<void()> done)
{
    m_done = std::move(done);
    launch([state = m_state, work = std::move(work)] {
        work();
        const std::lock_guard guard(state->lock);
        state->ended = true;
        state->endedSignal.notify_all();
        if (Job *job = state->job)
            QMetaObject::invokeMethod(job, &Job::workEnded, Qt::QueuedConnection);
    });
}

void Job::workEnded()
{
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
    deleteLater();
}

void Job::wait()
{
    std::unique_lock guard(m_state->lock);
    m_state->endedSignal.wait(guard, [this] { return m_state->ended; });
}

} // namespace orvo
