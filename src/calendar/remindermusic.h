#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <future>
#include <memory>

namespace orvo::calendar {

// Which player a music file goes to: names ending in ".mp3" (any case) to the
// MP3 player, everything else (MIDI, WAV) to the general one.
enum class MusicPlayerKind { General, Mp3 };
MusicPlayerKind PlayerFor(const QString &path);

// The short chime the program brings along as "DATA/Music.mid".
QByteArray DefaultMusicMidi();
// Writes the default music into DATA when it is missing.
Status EnsureDefaultMusic();

// Plays one music file at a time, once, without waiting for its end.
//
// Everything that may take long (loading the sound module, opening the audio
// device, reading a large sound font for MIDI) happens on the player's own
// thread, so a window that starts an alert never waits for it. The device
// stays open while music plays and closes on stop or soon after the end.
class MusicPlayer {
public:
    MusicPlayer();
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer &) = delete;
    MusicPlayer &operator=(const MusicPlayer &) = delete;

    // Stops what is playing and starts the file. Returns at once; the future
    // tells whether it started.
    std::shared_future<Status> play(const QString &path);
    // Stops the music; the future is ready when the device is closed.
    std::shared_future<void> stop();
    // True from play() until stop(), a failure to start, or the music's end.
    bool playing() const;

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

// The one player of the program (user-interface thread only).
MusicPlayer &ReminderMusicPlayer();

// Plays the alarm (kind 0) or memo (kind 1) music of the music settings.
// Failures are silent: a missing or unplayable file plays nothing.
void PlayReminderMusic(int kind);
void StopReminderMusic();

} // namespace orvo::calendar
