#pragma once

#include <QObject>

#include <functional>

class QThread;

namespace orvo::diary {

// Runs one piece of work on the diary store (a backup, a restore) on a worker
// thread, so that the window keeps painting and moving meanwhile. The work
// never touches widgets; what it found goes back through `done`, which runs on
// this object's thread. Destroying the object waits for running work.
class StoreWork : public QObject {
    Q_OBJECT
public:
    explicit StoreWork(QObject *parent = nullptr);
    ~StoreWork() override;

    // Starts the work unless other work is running (false then).
    bool start(std::function<void()> work, std::function<void()> done);
    bool isRunning() const { return m_thread != nullptr; }

signals:
    // The work has ended and `done` has run.
    void finished();

private:
    QThread *m_thread = nullptr;
};

} // namespace orvo::diary
