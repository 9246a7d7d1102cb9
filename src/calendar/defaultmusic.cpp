#include "calendar/remindermusic.h"
#include "calendar/smfwriter.h"

namespace orvo::calendar {
namespace {

constexpr int Eighth = 240; // ticks, with 480 to the quarter note

// The chime: four bars of eighth notes on a music box over a plucked bass,
// rising to a high C and settling back home. Each step is (key, eighths);
// key 0 is a rest.
struct Step {
    int key, eighths;
};

constexpr Step Melody[] = {
    {79, 1}, {76, 1}, {72, 1}, {76, 1}, {79, 2}, {84, 2},                   // G E C E | G  C'
    {83, 1}, {81, 1}, {79, 1}, {77, 1}, {76, 4},                            // B A G F | E
    {77, 1}, {81, 1}, {84, 1}, {81, 1}, {79, 1}, {76, 1}, {72, 1}, {76, 1}, // F A C' A G E C E
    {74, 1}, {79, 1}, {71, 1}, {74, 1}, {72, 4},                            // D G B D | C
};

constexpr Step Bass[] = {
    {48, 8}, {43, 8}, {41, 4}, {48, 4}, {43, 4}, {36, 4}, // C | G | F C | G C
};

void addLine(MidiSong &song, const Step *steps, int count, int channel, int velocity)
{
    int at = 0;
    for (int i = 0; i < count; ++i) {
        const int length = steps[i].eighths * Eighth;
        if (steps[i].key)
            song.notes.append({at, length - 20, channel, steps[i].key, velocity});
        at += length;
    }
}

} // namespace

QByteArray DefaultMusicMidi()
{
    MidiSong song;
    song.ticksPerQuarter = 480;
    song.microsecondsPerQuarter = 460000; // about 130 beats a minute
    song.programs = {10, 32};             // music box; acoustic bass
    addLine(song, Melody, int(std::size(Melody)), 0, 100);
    addLine(song, Bass, int(std::size(Bass)), 1, 80);
    return WriteStandardMidiFile(song);
}

} // namespace orvo::calendar
