#include "calendar/remindermusic.h"

#include "calendar/reminderstore.h"
#include "calendar/smfwriter.h"
#include "core/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SDL.h>
#include <SDL_mixer.h>

namespace orvo::calendar {
namespace {

// MIDI needs a General MIDI sound font; SDL_SOUNDFONTS, when set, wins.
void chooseSoundFont()
{
    if (!qEnvironmentVariableIsEmpty("SDL_SOUNDFONTS"))
        return;
    for (const char *candidate :
         {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
          "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"}) {
        if (QFile::exists(QString::fromLatin1(candidate))) {
            Mix_SetSoundFonts(candidate);
            return;
        }
    }
}

Error sdlFailure(const char *what)
{
    return failure(QStringLiteral("%1: %2").arg(what, Mix_GetError()));
}

} // namespace

MusicPlayerKind PlayerFor(const QString &path)
{
    return path.right(4).toLower() == QStringLiteral(".mp3") ? MusicPlayerKind::Mp3
                                                             : MusicPlayerKind::General;
}

struct MusicPlayer::Device {
    bool open = false;
    Mix_Music *music = nullptr;

    Status openAudio()
    {
        if (open)
            return success();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return sdlFailure("SDL audio");
        Mix_Init(MIX_INIT_MID | MIX_INIT_MP3);
        chooseSoundFont();
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
            const Error error = sdlFailure("audio device");
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return error;
        }
        open = true;
        return success();
    }

    void close()
    {
        if (!open)
            return;
        Mix_HaltMusic();
        if (music)
            Mix_FreeMusic(music);
        music = nullptr;
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open = false;
    }
};

MusicPlayer::MusicPlayer() : m_device(std::make_unique<Device>()) {}

MusicPlayer::~MusicPlayer()
{
    stop();
}

Status MusicPlayer::play(const QString &path)
{
    stop();
    if (!QFileInfo(path).isFile())
        return failure(QStringLiteral("No music file at %1").arg(path));
    if (auto opened = m_device->openAudio(); !opened)
        return opened;
    SDL_RWops *file = SDL_RWFromFile(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        stop();
        return sdlFailure("open");
    }
    m_device->music = PlayerFor(path) == MusicPlayerKind::Mp3 ? Mix_LoadMUSType_RW(file, MUS_MP3, 1)
                                                              : Mix_LoadMUS_RW(file, 1);
    if (!m_device->music || Mix_PlayMusic(m_device->music, 1) != 0) {
        const Error error = sdlFailure("play");
        stop();
        return error;
    }
    return success();
}

void MusicPlayer::stop()
{
    m_device->close();
}

bool MusicPlayer::playing() const
{
    return m_device->open && Mix_PlayingMusic();
}

MusicPlayer &ReminderMusicPlayer()
{
    static MusicPlayer player;
    return player;
}

void PlayReminderMusic(int kind)
{
    EnsureDefaultMusic();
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
