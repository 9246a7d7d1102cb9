#pragma once

#include <QThread>

#include <functional>

namespace orvo::mail {

// A thread of its own for one mail client. Its sockets live there, so any
// worker thread may call the client: each call runs its job on this thread and
// blocks the caller until the job has finished. Jobs from several callers run
// one after another.
class MailThread {
public:
    explicit MailThread(const QString &name);
    ~MailThread();
    MailThread(const MailThread &) = delete;
    MailThread &operator=(const MailThread &) = delete;

    void run(const std::function<void()> &job);
    // Queues the job on this thread and returns at once.
    void post(std::function<void()> job);
    bool isCurrent() const { return QThread::currentThread() == &m_thread; }

private:
    QThread m_thread;
    QObject *m_context;
};

} // namespace orvo::mail
