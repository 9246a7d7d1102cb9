/*
 * Tests choosing a music player by file ending, the bytes of the built-in Standard MIDI File,
 * writing that file only when absent, and real playback. DiskAudio sets SDL's disk audio driver to
 * write the mixed samples into a file in the scratch run directory, so a test can poll that file
 * for non-silent bytes after playback starts and check its size stays fixed after stop. Each
 * fixture test stops the player and waits on teardown.
 */
#include "calendar/remindermusic.h"
#include "calendar/reminderstore.h"
#include "calendar/smfwriter.h"

#include "support/testenv.h"
#include "tonewav.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cmath>

#include "printers.h"

#include <gtest/gtest.h>

using namespace orvo::calendar;
using orvo::test::readBytes;
using orvo::test::writeBytes;

namespace {

// Reads bytes from at onwards, most significant first, as MIDI header fields are stored.
quint32 bigEndian(const QByteArray &b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

bool hasSound(const QByteArray &samples)
{
    for (char c : samples)
        if (c != 0)
            return true;
    return false;
}

// Plays through SDL's disk driver: the mixed samples land in a file.
class DiskAudio : public testing::Test {
protected:
    DiskAudio()
    {
        // Set in the constructor, before any test body plays, so the audio device is opened with
        // these variables in place.
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(output()));
    }
    // Stops and waits so that no playback carries into the next test.
    ~DiskAudio() override { ReminderMusicPlayer().stop().wait(); }

    QString output() const { return run.file(QStringLiteral("audio.raw")); }

    // Waits until samples other than silence appear after the given offset.
    bool soundWrittenAfter(qint64 offset, int timeoutMs = 5000) const
    {
        QElapsedTimer clock;
        clock.start();
        // Polls every 50 ms, rereading the whole file each time, until a non-zero byte appears
        // after offset or the timeout passes.
        while (clock.elapsed() < timeoutMs) {
            if (hasSound(readBytes(output()).mid(offset)))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    orvo::test::ScratchRunDirectory run;
};

} // namespace

TEST(MusicPlayerChoice, ByTheMp3Ending)
{
    EXPECT_EQ(PlayerFor("C:/音乐/a.mp3"), MusicPlayerKind::Mp3);
    EXPECT_EQ(PlayerFor("a.MP3"), MusicPlayerKind::Mp3);
    EXPECT_EQ(PlayerFor("a.Mp3"), MusicPlayerKind::Mp3);
    EXPECT_EQ(PlayerFor("a.wav"), MusicPlayerKind::General);
    EXPECT_EQ(PlayerFor("a.mid"), MusicPlayerKind::General);
    // Only a final ".mp3" in any case selects the MP3 player; a name that is just "mp3" has no
    // such ending.
    EXPECT_EQ(PlayerFor("a.mp3.wav"), MusicPlayerKind::General);
    EXPECT_EQ(PlayerFor("mp3"), MusicPlayerKind::General);
}

TEST(StandardMidiFile, DefaultMusicIsOneWellFormedTrack)
{
    EXPECT_EQ(VariableLength(0), QByteArray(1, '\0'));
    EXPECT_EQ(VariableLength(0x7F), QByteArray("\x7F"));
    // Seven bits go in each byte, most significant group first, with the high bit set on every
    // byte but the last: 0x80 becomes 0x81 0x00, and 0x3FFF becomes 0xFF 0x7F.
    EXPECT_EQ(VariableLength(0x80), QByteArray("\x81\x00", 2));
    EXPECT_EQ(VariableLength(0x3FFF), QByteArray("\xFF\x7F"));

    const QByteArray midi = DefaultMusicMidi();
    ASSERT_GE(midi.size(), 22);
    EXPECT_EQ(midi.left(4), QByteArray("MThd"));
    EXPECT_EQ(bigEndian(midi, 4, 4), 6u);
    EXPECT_EQ(bigEndian(midi, 8, 2), 0u) << "format 0";
    EXPECT_EQ(bigEndian(midi, 10, 2), 1u) << "one track";
    EXPECT_EQ(midi.mid(14, 4), QByteArray("MTrk"));
    // The header is 14 bytes and the track chunk's tag and length take 8 more, so the track data
    // starts at byte 22 and must fill the rest of the file.
    EXPECT_EQ(bigEndian(midi, 18, 4), quint32(midi.size() - 22)) << "the track length covers the rest";
    EXPECT_TRUE(midi.endsWith(QByteArray("\xFF\x2F\x00", 3))) << "end of track";
}

TEST(DefaultMusic, IsWrittenOnlyWhenMissing)
{
    orvo::test::ScratchRunDirectory run;
    ASSERT_TRUE(EnsureDefaultMusic().ok());
    EXPECT_EQ(readBytes(DefaultMusicPath()), DefaultMusicMidi());
    writeBytes(DefaultMusicPath(), "mine");
    // Set-up steps: the assertions check their effect, not each outcome.
    std::ignore = EnsureDefaultMusic();
    EXPECT_EQ(readBytes(DefaultMusicPath()), QByteArray("mine"));
}

bool soundLibraryLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // Reads the process's memory map, which exists on Linux, and looks for the mixer library's
    // name.
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libSDL2_mixer");
}

TEST_F(DiskAudio, SoundLibrariesLoadOnlyWhenMusicFirstPlays)
{
    EXPECT_FALSE(soundLibraryLoaded());
    ASSERT_TRUE(EnsureDefaultMusic().ok());
    const orvo::Status started = ReminderMusicPlayer().play(DefaultMusicPath()).get();
    EXPECT_TRUE(started.ok()) << started.error().toStdString();
    EXPECT_TRUE(soundLibraryLoaded());
}

TEST_F(DiskAudio, DefaultMidiSoundsAndStopStopsIt)
{
    PlayReminderMusic(0);
    ASSERT_TRUE(ReminderMusicPlayer().playing()) << "the default MIDI did not start";
    EXPECT_TRUE(soundWrittenAfter(0)) << "only silence reached the audio device";

    StopReminderMusic();
    EXPECT_FALSE(ReminderMusicPlayer().playing());
    ReminderMusicPlayer().stop().wait(); // the device is closed
    // Size after the device is closed; it must stay the same through the 300 ms pause.
    const qint64 stoppedAt = QFileInfo(output()).size();
    QThread::msleep(300);
    EXPECT_EQ(QFileInfo(output()).size(), stoppedAt) << "nothing is written after stop";
}

TEST_F(DiskAudio, WavGoesToTheGeneralPlayerAndMp3ToTheMp3Player)
{
    writeBytes(run.file("tone.wav"), toneWav());
    writeBytes(run.file("tone.MP3"), toneWav()); // not MPEG audio: the MP3 player refuses it
    std::ignore = MusicSettings().setMusic(MusicSettings::Memo, run.file("tone.wav"));
    PlayReminderMusic(1);
    EXPECT_TRUE(ReminderMusicPlayer().playing());
    EXPECT_TRUE(soundWrittenAfter(0));
    StopReminderMusic();

    EXPECT_FALSE(ReminderMusicPlayer().play(run.file("tone.MP3")).get().ok());
    EXPECT_FALSE(ReminderMusicPlayer().play(run.path()).get().ok()) << "a folder plays nothing";
    EXPECT_FALSE(ReminderMusicPlayer().playing());
}
