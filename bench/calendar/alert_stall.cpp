// How long the window thread stalls while an alert starts its music.
//
//   calendar_alert_stall [--idle | --on-window-thread] [MUSIC_FILE]
//
// Runs an event loop with a 1 ms timer, starts the music (the default melody
// when no file is given) the way an alert does, and prints the longest gap
// between two timer ticks from the start of the alert until the music sounds,
// and how long the music took to start. --idle starts nothing and measures
// the loop alone for one second (the floor on a busy machine);
// --on-window-thread loads and starts the music on the window thread itself,
// as a player without a thread of its own would. Set SDL_SOUNDFONTS to a large General
// MIDI sound font to see the cost of loading it; SDL_AUDIODRIVER=disk plays
// into a file where there is no sound card.
#include "../benchcheck.h"
#include "calendar/remindermusic.h"
#include "calendar/reminderstore.h"
#include "calendar/soundbackend.h"
#include "core/modules.h"
#include "core/rundir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <future>

#include <cstdio>

namespace {

orvo::Status startHere(const QString &music)
{
    auto sound = orvo::loadModule<orvo::calendar::SoundBackend>(QStringLiteral("orvo_sound"));
    if (!sound)
        return sound.takeError();
    orvo::Status done = (*sound)->openDevice();
    if (done)
        done = (*sound)->load(music, false);
    if (done)
        done = (*sound)->start();
    return done;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    orvo::setRunDirectory(data.path());
    requireDone(orvo::calendar::EnsureDefaultMusic(), "write the default music");
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool idle = args.removeAll(QStringLiteral("--idle")) > 0;
    const bool onWindowThread = args.removeAll(QStringLiteral("--on-window-thread")) > 0;
    const QString music = args.isEmpty() ? orvo::calendar::DefaultMusicPath() : args.first();

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 at = clock.elapsed();
        longestGap = std::max(longestGap, at - lastTick);
        lastTick = at;
    });

    std::shared_future<orvo::Status> started;
    QTimer::singleShot(50, [&] {
        clock.start();
        ticker.start();
        if (idle) {
            std::promise<orvo::Status> done;
            started = done.get_future().share();
            QTimer::singleShot(1000, [done = std::make_shared<std::promise<orvo::Status>>(std::move(done))] {
                done->set_value(orvo::success());
            });
        } else if (onWindowThread) {
            std::promise<orvo::Status> done;
            started = done.get_future().share();
            done.set_value(startHere(music));
        } else {
            started = orvo::calendar::ReminderMusicPlayer().play(music);
        }
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!started.valid() || started.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        const qint64 startedAfter = clock.elapsed();
        longestGap = std::max(longestGap, startedAfter - lastTick);
        const orvo::Status outcome = started.get();
        std::printf("%s: music %s after %lld ms; longest stall of the window thread %lld ms\n",
                    idle             ? "idle"
                    : onWindowThread ? "on the window thread"
                                     : "player thread",
                    idle           ? "-"
                    : outcome.ok() ? "started"
                                   : "failed",
                    static_cast<long long>(startedAfter), static_cast<long long>(longestGap));
        if (!outcome.ok())
            std::printf("  %s\n", qPrintable(outcome.error()));
        orvo::calendar::ReminderMusicPlayer().stop().wait();
        QCoreApplication::exit(outcome.ok() ? 0 : 1);
    });
    watch.start(5);
    return QCoreApplication::exec();
}
