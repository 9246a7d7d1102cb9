/*
 * A QObject moved into a started QThread is the target of queued invocations, so jobs run in that
 * thread's event loop; run waits for each, post does not.
 */
#include "mail/mailthread.h"

#include <QMetaObject>

namespace orvo::mail {

MailThread::MailThread(const QString &name) : m_context(new QObject)
{
    m_thread.setObjectName(name);
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

MailThread::~MailThread()
{
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

void MailThread::run(const std::function<void()> &job)
{
    // A blocking queued call into its own thread would deadlock, so the job runs directly.
    if (isCurrent()) {
        job();
        return;
    }
    QMetaObject::invokeMethod(m_context, job, Qt::BlockingQueuedConnection);
}

void MailThread::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

} // namespace orvo::mail
