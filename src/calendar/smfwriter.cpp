/*
 * Builds a format-0 Standard MIDI File in memory from a MidiSong. eventsOf turns the tempo, one
 * program change per channel and each note's on and off into absolute-tick events and sorts them.
 * WriteStandardMidiFile then writes each event after the tick gap from the previous one as a
 * variable-length delta, ends the track, and puts the header and the track length in front.
 */
#include "calendar/smfwriter.h"

#include <algorithm>
#include <initializer_list>

namespace orvo::calendar {
namespace {

struct Event {
    int tick;
    int order; // at one tick: settings first, then note offs, then note ons
    QByteArray bytes;
};

void appendBigEndian(QByteArray &out, quint32 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QList<Event> eventsOf(const MidiSong &song)
{
    QList<Event> events;
    QByteArray tempo("\xFF\x51\x03", 3);
    appendBigEndian(tempo, quint32(song.microsecondsPerQuarter), 3);
    events.append({0, 0, tempo});
    for (int channel = 0; channel < song.programs.size(); ++channel)
        events.append({0, 0, bytes({0xC0 | channel, song.programs[channel]})});
    for (const MidiNote &n : song.notes) {
        events.append({n.start, 2, bytes({0x90 | n.channel, n.key, n.velocity})});
        // The note off has order 1, before order-2 note ons, so a note ending on the tick where
        // the next one on the same key starts is silenced before that one sounds.
        events.append({n.start + n.length, 1, bytes({0x80 | n.channel, n.key, 0})});
    }
    // stable_sort keeps events with the same tick and order in insertion order, so the tempo stays
    // ahead of the program changes.
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    return events;
}

} // namespace

QByteArray VariableLength(quint32 value)
{
    // The low seven bits go last, and each higher group is prepended with the high bit set: 200
    // gives 0x81 0x48, and 0 gives the single byte 0x00.
    QByteArray out(1, char(value & 0x7F));
    while (value >>= 7)
        out.prepend(char(0x80 | (value & 0x7F)));
    return out;
}

QByteArray WriteStandardMidiFile(const MidiSong &song)
{
    QByteArray track;
    int previous = 0;
    for (const Event &e : eventsOf(song)) {
        // Events on the same tick get a delta of 0.
        track += VariableLength(quint32(e.tick - previous));
        track += e.bytes;
        previous = e.tick;
    }
    track += VariableLength(0) + QByteArray("\xFF\x2F\x00", 3);

    QByteArray file("MThd");
    // The header chunk length is 6: format, track count and division, two bytes each.
    appendBigEndian(file, 6, 4);
    appendBigEndian(file, 0, 2); // format 0
    appendBigEndian(file, 1, 2); // one track
    appendBigEndian(file, quint32(song.ticksPerQuarter), 2);
    file += "MTrk";
    // The track length must be written before the track bytes, which is why the track is built
    // first.
    appendBigEndian(file, quint32(track.size()), 4);
    return file + track;
}

} // namespace orvo::calendar
