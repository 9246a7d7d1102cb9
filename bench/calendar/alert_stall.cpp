// How long the window thread stalls while an alert starts its music.
//
//   calendar_alert_stall [MUSIC_FILE]
//
// Runs an event loop with a 1 ms timer, starts the music (the default melody
// when no file is given) the way an alert does, and prints the longest gap
// between two timer ticks from the start of the alert until the music sounds,
// and how long the music took to start. Set SDL_SOUNDFONTS to a large General
// MIDI sound font to see the cost of loading it; SDL_AUDIODRIVER=disk plays
// into a file where there is no sound card.
#include "calendar/remindermusic.h"
#include "core/rundir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    orvo::setRunDirectory(data.path());
    orvo::calendar::EnsureDefaultMusic();
    const QString music = argc > 1 ? QString::fromLocal8Bit(argv[1]) : orvo::calendar::DefaultMusicPath();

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
        started = orvo::calendar::ReminderMusicPlayer().play(music);
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!started.valid() || started.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        const qint64 startedAfter = clock.elapsed();
        const orvo::Status outcome = started.get();
        std::printf("music %s after %lld ms; longest stall of the window thread %lld ms\n",
                    outcome.ok() ? "started" : "failed", static_cast<long long>(startedAfter),
                    static_cast<long long>(longestGap));
        if (!outcome.ok())
            std::printf("  %s\n", qPrintable(outcome.error()));
        orvo::calendar::ReminderMusicPlayer().stop().wait();
        QCoreApplication::exit(outcome.ok() ? 0 : 1);
    });
    watch.start(5);
    return QCoreApplication::exec();
}
