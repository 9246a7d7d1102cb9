#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace orvo {

class Job;

namespace detail {
// What the worker thread and its job share. The job may be gone before the
// work returns; the worker then reports into nothing.
struct JobState {
    std::atomic<bool> cancel{false};
    std::mutex lock;
    Job *job = nullptr; // guarded by `lock`, cleared when the job dies
    bool ended = false; // guarded by `lock`: the work has returned
    std::condition_variable endedSignal;
};
} // namespace detail

// What running work sees of its job: whether it should stop, and a way to tell
// its progress. Progress arrives at the job as queued signals.
class JobControl {
public:
    explicit JobControl(std::shared_ptr<detail::JobState> state) : m_state(std::move(state)) {}

    bool cancelled() const { return m_state->cancel.load(); }
    // For logic that takes a stop flag of its own.
    const std::atomic<bool> &cancelFlag() const { return m_state->cancel; }
    void progress(qint64 done, qint64 total) const;
    void note(const QString &line) const;

private:
    std::shared_ptr<detail::JobState> m_state;
};

// Work run on a thread of its own, its result handed to `done` on the thread of
// a context object (a window, a session). One lifetime rule for all of them:
// the job is a child of its context, so when the context is destroyed while the
// work still runs (a window closed meanwhile), the job is cancelled, `done` is
// never called, and the thread ends on its own and deletes itself; nobody waits
// for it. Work therefore holds everything it touches by value or shared pointer.
// A cancelled job never calls `done` either.
class Job : public QObject {
    Q_OBJECT
public:
    ~Job() override;

    // Where the work runs: a launcher starts the function it is given on some
    // other thread (a thread of its own, a client's thread that owns its
    // sockets) and returns at once.
    using Launcher = std::function<void(std::function<void()>)>;
    static void onNewThread(std::function<void()> work);
    // Threads started by onNewThread that have not yet deleted themselves.
    static int threadsAlive();

    // `work` takes a `JobControl &` or nothing and returns anything (or
    // nothing); `done` takes that result (or nothing).
    template <typename Work, typename Done>
    static Job *runOn(const Launcher &launch, QObject *context, Work work, Done done);
    template <typename Work, typename Done> static Job *run(QObject *context, Work work, Done done)
    {
        return runOn(&Job::onNewThread, context, std::move(work), std::move(done));
    }
    template <typename Work> static Job *run(QObject *context, Work work)
    {
        return run(context, std::move(work), [](auto &&...) {});
    }

    // Asks the work to stop and drops its result; the job deletes itself.
    void cancel();
    bool isCancelled() const { return m_state->cancel.load(); }
    // Blocks until the work has returned; for owners that must not outlive it.
    void wait();

Q_SIGNALS:
    void progress(qint64 done, qint64 total);
    void note(const QString &line);
    // `done` has run (never sent for a cancelled job).
    void finished();

private:
    explicit Job(QObject *context);
    void start(const Launcher &launch, std::function<void()> work, std::function<void()> done);
    void workEnded();

    std::shared_ptr<detail::JobState> m_state;
    std::function<void()> m_done;
};

template <typename Work, typename Done>
Job *Job::runOn(const Launcher &launch, QObject *context, Work work, Done done)
{
    auto *job = new Job(context);
    JobControl control(job->m_state);
    auto call = [work = std::move(work), control]() mutable {
        if constexpr (std::is_invocable_v<Work &, JobControl &>)
            return work(control);
        else
            return work();
    };
    using Outcome = decltype(call());
    if constexpr (std::is_void_v<Outcome>) {
        job->start(launch, std::move(call), [done = std::move(done)]() mutable { done(); });
    } else {
        auto outcome = std::make_shared<std::optional<Outcome>>();
        job->start(
            launch, [call = std::move(call), outcome]() mutable { outcome->emplace(call()); },
            [done = std::move(done), outcome]() mutable { done(std::move(**outcome)); });
    }
    return job;
}

} // namespace orvo
