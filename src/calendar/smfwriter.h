#pragma once

#include <QByteArray>
#include <QList>

namespace orvo::calendar {

struct MidiNote {
    int start = 0;   // in ticks
    int length = 0;  // in ticks
    int channel = 0; // 0 to 15
    int key = 60;    // 60 is middle C
    int velocity = 96;
};

struct MidiSong {
    int ticksPerQuarter = 480;
    int microsecondsPerQuarter = 500000;
    QList<int> programs; // the instrument of channel 0, 1, ...
    QList<MidiNote> notes;
};

// A Standard MIDI File, format 0 (one track), of the song.
QByteArray WriteStandardMidiFile(const MidiSong &song);

// A number as a MIDI variable-length quantity (7 bits a byte, high bit = more).
QByteArray VariableLength(quint32 value);

} // namespace orvo::calendar
