/*
 * Tests Job, which runs a work function away from the caller and then calls a done function on the
 * thread of a context QObject. Work may return a value, which done receives, or take a JobControl
 * to report progress and notes and to see whether it was cancelled. Progress and notes reach the
 * caller as Job signals. Destroying the context or calling cancel keeps done from being called.
 * Job::threadsAlive counts job threads still running, and every test waits for it to reach zero
 * while spinning the event loop so that queued calls arrive.
 */
#include "core/job.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <future>

namespace orvo {
namespace {

// Pumps events until the condition holds. There is no timeout, so a job that never finishes hangs
// the test.
void spinUntil(const std::function<bool()> &condition)
{
    while (!condition())
        test::waitForEvents();
}

// Every job's own thread deletes itself once its work returned.
class JobTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Waits for every job thread to end, so no thread from one test is still running in the
        // next.
        spinUntil([] { return Job::threadsAlive() == 0; });
    }
};

// Runs the queued calls already posted, without waiting for new ones.
void drainPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are sent by a separate call, so objects given to deleteLater are deleted
    // before the test checks what followed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(JobTest, HandsTheResultToDoneOnTheContextThread)
{
    struct Case {
        int input;
        int expected;
    };
    // Zero, positive and negative inputs: the work squares its input, and done must receive that
    // square on the context's thread.
    for (const Case c : {Case{0, 0}, Case{3, 9}, Case{-4, 16}}) {
        QObject context;
        std::optional<int> got;
        QThread *doneThread = nullptr;
        Job::run(
            &context, [n = c.input] { return n * n; },
            [&](int value) {
                got = value;
                doneThread = QThread::currentThread();
            });
        spinUntil([&] { return got.has_value(); });
        EXPECT_EQ(*got, c.expected);
        EXPECT_EQ(doneThread, context.thread());
    }
}

TEST_F(JobTest, WorkWithoutResultStillCallsDoneAndSendsFinished)
{
    QObject context;
    bool worked = false, done = false, finished = false;
    Job *job = Job::run(
        &context, [&] { worked = true; }, [&] { done = true; });
    // finished is connected only after run has returned, and the test still expects it to arrive.
    QObject::connect(job, &Job::finished, &context, [&] { finished = true; });
    spinUntil([&] { return finished; });
    EXPECT_TRUE(worked);
    EXPECT_TRUE(done);
}

TEST_F(JobTest, ProgressArrivesAsSignalsInOrder)
{
    QObject context;
    QList<qint64> seen;
    QStringList notes;
    bool finished = false;
    Job *job = Job::run(
        &context,
        [](JobControl &control) {
            // Three progress calls from the work thread must arrive as three progress signals with
            // done values 1, 2 and 3 in that order; the note must arrive as one note signal.
            for (qint64 step = 1; step <= 3; ++step)
                control.progress(step, 3);
            control.note(QStringLiteral("完成"));
        },
        [&] { finished = true; });
    QObject::connect(job, &Job::progress, &context, [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, 3);
        seen.append(done);
    });
    QObject::connect(job, &Job::note, &context, [&](const QString &line) { notes.append(line); });
    spinUntil([&] { return finished; });
    EXPECT_EQ(seen, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(notes, QStringList{QStringLiteral("完成")});
}

// The lifetime rule, for the context going away and for an explicit cancel:
// the running work is told to stop, its result is dropped, nobody waits.
TEST_F(JobTest, ContextGoneOrCancelStopsTheWorkAndDropsItsResult)
{
    // The same scenario runs once with the context destroyed and once with cancel called, each
    // while the work is blocked.
    for (const bool destroyContext : {true, false}) {
        SCOPED_TRACE(destroyContext ? "context destroyed" : "cancelled");
        auto context = std::make_unique<QObject>();
        auto started = std::make_shared<QSemaphore>();
        // started tells the test that the work is running. release holds the work until the stop
        // has happened, so the stop always lands in the middle of the work.
        auto release = std::make_shared<QSemaphore>();
        std::promise<bool> sawCancel;
        auto returned = sawCancel.get_future();
        bool doneCalled = false;
        Job *job = Job::run(
            context.get(),
            [started, release, &sawCancel](JobControl &control) {
                started->release();
                release->acquire();
                // The promise carries what cancelled() returned back to the test thread, which
                // reads it after releasing the work.
                sawCancel.set_value(control.cancelled());
                control.progress(1, 1); // reported into nothing
                return 1;
            },
            [&](int) { doneCalled = true; });
        started->acquire();
        if (destroyContext)
            context.reset();
        else
            job->cancel();
        release->release();
        EXPECT_TRUE(returned.get()) << "the work sees the stop";
        spinUntil([] { return Job::threadsAlive() == 0; }); // the thread deleted itself
        // A queued done call would be delivered here, so doneCalled staying false shows the result
        // was dropped, not just delivered late.
        drainPostedEvents();
        EXPECT_FALSE(doneCalled);
    }
}

// Work may run on a thread that lives on (a client's own thread): it runs
// there, and done still comes back to the context's thread.
TEST_F(JobTest, RunsOnTheThreadItsLauncherChooses)
{
    QThread clientThread;
    QObject clientContext;
    clientContext.moveToThread(&clientThread);
    clientThread.start();
    // The launcher queues the work onto clientContext, so the work runs in clientThread's event
    // loop.
    const Job::Launcher onClientThread = [&](std::function<void()> work) {
        QMetaObject::invokeMethod(&clientContext, std::move(work), Qt::QueuedConnection);
    };
    QObject context;
    QThread *workThread = nullptr;
    std::optional<bool> doneOnContextThread;
    Job *job = Job::runOn(
        onClientThread, &context, [&] { workThread = QThread::currentThread(); },
        [&] { doneOnContextThread = QThread::currentThread() == context.thread(); });
    // wait returns after the work has run, so workThread is set when it is checked; done still
    // needs the event loop spun.
    job->wait();
    EXPECT_EQ(workThread, &clientThread);
    spinUntil([&] { return doneOnContextThread.has_value(); });
    EXPECT_TRUE(*doneOnContextThread);
    clientThread.quit();
    clientThread.wait();
}

TEST_F(JobTest, DoneMayEndTheContextItRunsFor)
{
    // The context is on the heap and is deleted inside its own done. The drain afterwards delivers
    // any queued calls and deletions that follow, and the test expects none of them to touch the
    // deleted context.
    auto *context = new QObject;
    bool done = false;
    Job::run(
        context, [] { return 7; },
        [&](int) {
            done = true;
            delete context;
        });
    spinUntil([&] { return done; });
    drainPostedEvents();
}

} // namespace
} // namespace orvo
