#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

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

// Plays one music file at a time, once, without waiting for its end. The
// audio device is opened on the first play and closed again on stop.
class MusicPlayer {
public:
    MusicPlayer();
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer &) = delete;
    MusicPlayer &operator=(const MusicPlayer &) = delete;

    // Stops what is playing and starts the file.
    Status play(const QString &path);
    void stop();
    bool playing() const;

private:
    struct Device;
    std::unique_ptr<Device> m_device;
};

// The one player of the program (user-interface thread only).
MusicPlayer &ReminderMusicPlayer();

// Plays the alarm (kind 0) or memo (kind 1) music of the music settings.
// Failures are silent: a missing or unplayable file plays nothing.
void PlayReminderMusic(int kind);
void StopReminderMusic();

} // namespace orvo::calendar
