#pragma once

#include "core/result.h"

#include <QString>
#include <QtPlugin>

namespace orvo::calendar {

// The audio device and its music, provided by the sound module so that the
// sound libraries load only when music first plays. One caller thread at a
// time; playing() may be asked from any thread.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;

    // Opens the audio device when it is not open yet.
    virtual Status openDevice() = 0;
    virtual void closeDevice() = 0;
    virtual bool deviceOpen() const = 0;

    // Loads a music file (MIDI, WAV; MP3 when mp3) and keeps it ready. Loading
    // a MIDI file reads the whole sound font, so the last music loaded is kept
    // and loading it again costs nothing.
    virtual Status load(const QString &path, bool mp3) = 0;
    // Plays the loaded music once, from its start.
    virtual Status start() = 0;
    virtual void halt() = 0;
    virtual bool playing() const = 0;
};

} // namespace orvo::calendar

#define OrvoSoundBackend_iid "org.orvo.SoundBackend/1"
Q_DECLARE_INTERFACE(orvo::calendar::SoundBackend, OrvoSoundBackend_iid)
