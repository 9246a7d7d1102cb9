// The sound module: SDL2_mixer behind the calendar's SoundBackend.
#include "calendar/soundbackend.h"
#include "core/pathbytes.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <atomic>

#include <SDL.h>
#include <SDL_mixer.h>

namespace orvo::calendar {
namespace {

// MIDI needs a General MIDI sound font; SDL_SOUNDFONTS, when set, wins.
void chooseSoundFont()
{
    // A sound font set by the user through the environment is left alone; only without it are the
    // listed files tried, and the first one that exists is used.
    if (!qEnvironmentVariableIsEmpty("SDL_SOUNDFONTS"))
        return;
    for (const char *candidate :
         {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
          "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"}) {
        if (QFile::exists(QString::fromLatin1(candidate))) {
            // The font is set before Mix_OpenAudio; when none of these files exists, no font is
            // set here.
            Mix_SetSoundFonts(candidate);
            return;
        }
    }
}

Error sdlFailure(const char *what)
{
    return failure(
        QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromUtf8(Mix_GetError())));
}

// What identifies a loaded file: a changed file is loaded again.
QString fileStamp(const QString &path)
{
    const QFileInfo info(path);
    // Path, size and modification time together, so a file rewritten in place under the same name
    // gets a new stamp and load reads it again.
    return QStringLiteral("%1|%2|%3")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch());
}

class SdlSound : public QObject, public SoundBackend {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OrvoSoundBackend_iid)
    Q_INTERFACES(orvo::calendar::SoundBackend)

public:
    ~SdlSound() override { closeDevice(); }

    Status openDevice() override
    {
        // A second openDevice returns at once.
        if (m_open)
            return success();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return sdlFailure("SDL audio");
        Mix_Init(MIX_INIT_MID | MIX_INIT_MP3);
        chooseSoundFont();
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
            // The error text is taken before Mix_Quit and SDL_QuitSubSystem run; those undo the
            // earlier steps so a later openDevice starts afresh.
            const Error error = sdlFailure("audio device");
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return error;
        }
        m_open = true;
        return success();
    }

    void closeDevice() override
    {
        if (!m_open)
            return;
        // Music is halted and freed while the mixer is still open.
        Mix_HaltMusic();
        freeMusic();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_open = false;
    }

    bool deviceOpen() const override { return m_open; }

    Status load(const QString &path, bool mp3) override
    {
        const QString stamp = fileStamp(path);
        // The same unchanged file already loaded is kept, which is what makes loading a MIDI file
        // again cost nothing.
        if (m_music && stamp == m_stamp)
            return success();
        // The old music is released before the new file is tried, so after a failed load nothing
        // is loaded and start fails.
        Mix_HaltMusic();
        freeMusic();
        SDL_RWops *file = SDL_RWFromFile(pathBytes(path).constData(), "rb");
        if (!file)
            return sdlFailure("open");
        // The final 1 hands the RWops to SDL_mixer to close with the music.
        m_music = mp3 ? Mix_LoadMUSType_RW(file, MUS_MP3, 1) : Mix_LoadMUS_RW(file, 1);
        if (!m_music)
            return sdlFailure("load");
        m_stamp = stamp;
        return success();
    }

    Status start() override
    {
        // A loop count of 1 plays the music once.
        if (!m_music || Mix_PlayMusic(m_music, 1) != 0)
            return sdlFailure("play");
        return success();
    }

    void halt() override
    {
        if (m_open)
            Mix_HaltMusic();
    }

    // m_open is atomic so that playing can be asked from another thread than the one that opens
    // and closes the device.
    bool playing() const override { return m_open && Mix_PlayingMusic(); }

private:
    void freeMusic()
    {
        if (m_music)
            Mix_FreeMusic(m_music);
        m_music = nullptr;
        m_stamp.clear();
    }

    std::atomic<bool> m_open = false;
    Mix_Music *m_music = nullptr;
    QString m_stamp;
};

} // namespace
} // namespace orvo::calendar

#include "sdlsound.moc"
