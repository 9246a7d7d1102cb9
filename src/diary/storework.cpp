/*
 * Runs one function at a time on its own QThread; a queued connection brings the thread's end back
 * to this object's thread, where done runs and finished() is emitted.
 */
#include "diary/storework.h"

#include <QThread>

namespace orvo::diary {

StoreWork::StoreWork(QObject *parent) : QObject(parent) {}

StoreWork::~StoreWork()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool StoreWork::start(std::function<void()> work, std::function<void()> done)
{
    if (m_thread)
        return false;
    m_thread = QThread::create(std::move(work));
    // QThread::finished is sent from the worker; the queued call lands here.
    connect(
        m_thread, &QThread::finished, this,
        [this, done = std::move(done)] {
            QThread *ended = m_thread;
            // Cleared before done runs, so done may start new work.
            m_thread = nullptr;
            ended->wait();
            delete ended;
            if (done)
                done();
            emit finished();
        },
        Qt::QueuedConnection);
    m_thread->start();
    return true;
}

} // namespace orvo::diary
