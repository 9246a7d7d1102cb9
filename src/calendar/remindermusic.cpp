#include "calendar/remindermusic.h"

#include "calendar/reminderstore.h"
#include "calendar/smfwriter.h"
#include "calendar/soundbackend.h"
#include "core/atomicfile.h"
#include "core/modules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace orvo::calendar {
namespace {
// How often an open device checks whether its music has ended.
constexpr int EndCheckMs = 500;
} // namespace

MusicPlayerKind PlayerFor(const QString &path)
{
    return path.right(4).toLower() == QStringLiteral(".mp3") ? MusicPlayerKind::Mp3
                                                             : MusicPlayerKind::General;
}

// The player's thread and what it shares with its callers: a request number
// (a later play or stop makes an earlier play void), the requests not yet
// carried out, and whether music is wanted at all.
struct MusicPlayer::Worker {
    QThread thread;
    QObject *context = nullptr; // lives on the thread; requests are queued to it
    QTimer *endCheck = nullptr; // on the thread, runs while the device is open
    std::atomic<SoundBackend *> backend = nullptr;
    std::atomic<quint64> request = 0;
    std::atomic<int> pending = 0;
    std::atomic<bool> wanted = false;

    Worker()
    {
        thread.setObjectName(QStringLiteral("music"));
        context = new QObject;
        context->moveToThread(&thread);
        thread.start();
    }

    ~Worker()
    {
        // The timer and the device belong to the thread and end on it while
        // the application object exists; after it is gone the thread takes
        // no more work, and once it has stopped they end here.
        QMetaObject::invokeMethod(
            context, [this] { endOnThread(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        endOnThread();
        delete context;
    }

    void endOnThread()
    {
        closeDevice();
        delete endCheck;
        endCheck = nullptr;
    }

    template <typename Work> void post(Work work)
    {
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
    }

    Result<SoundBackend *> sound()
    {
        if (SoundBackend *loaded = backend.load())
            return loaded;
        Result<SoundBackend *> loaded = loadModule<SoundBackend>(QStringLiteral("orvo_sound"));
        if (loaded)
            backend = *loaded;
        return loaded;
    }

    Status start(const QString &path, quint64 ticket)
    {
        const auto superseded = [] { return failure(QStringLiteral("A later request replaced this one")); };
        if (ticket != request)
            return superseded();
        ORVO_TRY(found, sound());
        SoundBackend &device = **found;
        device.halt();
        if (!QFileInfo(path).isFile()) {
            closeDevice();
            return failure(QStringLiteral("No music file at %1").arg(path));
        }
        Status done = device.openDevice();
        if (done)
            done = device.load(path, PlayerFor(path) == MusicPlayerKind::Mp3);
        if (done && ticket != request)
            done = superseded(); // stopped while the music was loading
        if (done)
            done = device.start();
        if (!done) {
            closeDevice();
            return done;
        }
        watchForTheEnd();
        return success();
    }

    void watchForTheEnd()
    {
        if (!endCheck) {
            endCheck = new QTimer;
            endCheck->setInterval(EndCheckMs);
            QObject::connect(endCheck, &QTimer::timeout, [this] {
                SoundBackend *device = backend.load();
                if (device && !device->playing() && pending == 0)
                    closeDevice();
            });
        }
        endCheck->start();
    }

    void closeDevice()
    {
        if (endCheck)
            endCheck->stop();
        if (SoundBackend *device = backend.load())
            device->closeDevice();
    }
};

MusicPlayer::MusicPlayer() : m_worker(std::make_unique<Worker>()) {}

MusicPlayer::~MusicPlayer() = default;

std::shared_future<Status> MusicPlayer::play(const QString &path)
{
    Worker &worker = *m_worker;
    auto outcome = std::make_shared<std::promise<Status>>();
    std::shared_future<Status> result = outcome->get_future().share();
    const quint64 ticket = ++worker.request;
    worker.wanted = true;
    ++worker.pending;
    worker.post([&worker, path, ticket, outcome] {
        const Status started = worker.start(path, ticket);
        if (!started && ticket == worker.request)
            worker.wanted = false;
        --worker.pending;
        outcome->set_value(started);
    });
    return result;
}

std::shared_future<void> MusicPlayer::stop()
{
    Worker &worker = *m_worker;
    ++worker.request;
    worker.wanted = false;
    auto closed = std::make_shared<std::promise<void>>();
    std::shared_future<void> result = closed->get_future().share();
    worker.post([&worker, closed] {
        worker.closeDevice();
        closed->set_value();
    });
    return result;
}

bool MusicPlayer::playing() const
{
    const Worker &worker = *m_worker;
    if (!worker.wanted)
        return false;
    if (worker.pending > 0)
        return true;
    SoundBackend *device = worker.backend.load();
    return device && device->playing();
}

MusicPlayer &ReminderMusicPlayer()
{
    static MusicPlayer player;
    return player;
}

void PlayReminderMusic(int kind)
{
    // Without the default tune the reminder plays none.
    std::ignore = EnsureDefaultMusic();
    ReminderMusicPlayer().play(MusicSettings().music(kind == 1 ? MusicSettings::Memo : MusicSettings::Alarm));
}

void StopReminderMusic()
{
    ReminderMusicPlayer().stop();
}

Status EnsureDefaultMusic()
{
    const QString path = DefaultMusicPath();
    if (QFile::exists(path))
        return success();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failure(QStringLiteral("Cannot create the folder of %1").arg(path));
    return writeFileAtomically(path, DefaultMusicMidi());
}

} // namespace orvo::calendar
