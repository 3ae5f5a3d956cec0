#include "core/sdl_sound_output.h"

#include <QFile>
#include <QFileInfo>
#include <SDL.h>
#include <SDL_mixer.h>

namespace {

const QString kAlias = QStringLiteral("MIDI");
const QString kOpenPrefix = QStringLiteral("open ");
const QString kOpenSuffix = QStringLiteral(" alias MIDI type sequencer");
const QString kPlay = QStringLiteral("play  MIDI");
const QString kStop = QStringLiteral("stop MIDI");
const QString kClose = QStringLiteral("close MIDI");

// Cues may overlap (a hit right after a new mole); beyond this many the oldest gives way.
constexpr int kCueChannels = 8;

// A Standard MIDI File, bare ("MThd") or wrapped in RIFF ("RMID").
bool looksLikeMidi(const QString& fullPath)
{
    QFile f(fullPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    return head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID");
}

QString mixerError() { return QString::fromUtf8(Mix_GetError()); }

}   // namespace

SdlSoundOutput::SdlSoundOutput(const QString& programDir) : programDir_(programDir) {}

SdlSoundOutput::~SdlSoundOutput()
{
    if (mixerOpen_) {
        Mix_HaltChannel(-1);
        closeMusic();
        for (Mix_Chunk* chunk : std::as_const(chunks_))
            Mix_FreeChunk(chunk);
        chunks_.clear();
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (sdlAudioUp_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

QString SdlSoundOutput::defaultSoundFont() { return QStringLiteral("/usr/share/sounds/sf3/default-GM.sf3"); }

QString SdlSoundOutput::ensureAudio()
{
    if (audioTried_)
        return audioError_;
    audioTried_ = true;
    // SDL would otherwise take over Ctrl+C and the terminate signal, and nobody reads its events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        audioError_ = QStringLiteral("无法打开声音设备：") + QString::fromUtf8(SDL_GetError());
        return audioError_;
    }
    sdlAudioUp_ = true;
    Mix_Init(MIX_INIT_MID);
    // SDL_SOUNDFONTS is ignored while the system default exists, so the font is named here.
    if (QFileInfo::exists(defaultSoundFont()))
        Mix_SetSoundFonts(defaultSoundFont().toUtf8().constData());
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        audioError_ = QStringLiteral("无法打开声音设备：") + mixerError();
        Mix_Quit();
        return audioError_;
    }
    mixerOpen_ = true;
    Mix_AllocateChannels(kCueChannels);
    return {};
}

void SdlSoundOutput::playWave(const QString& fullPath)
{
    if (fullPath.isEmpty() || !ensureAudio().isEmpty())
        return;
    Mix_Chunk* chunk = chunks_.value(fullPath, nullptr);
    if (!chunk) {
        // A missing or broken file is tried again next time: it is cheap, and a file put in
        // place while the program runs then plays.
        if (!QFileInfo(fullPath).isFile())
            return;
        chunk = Mix_LoadWAV(fullPath.toUtf8().constData());
        if (!chunk)
            return;
        chunks_.insert(fullPath, chunk);
    }
    if (Mix_PlayChannel(-1, chunk, 0) < 0) {
        const int oldest = Mix_GroupOldest(-1);
        if (oldest >= 0) {
            Mix_HaltChannel(oldest);
            Mix_PlayChannel(oldest, chunk, 0);
        }
    }
}

QString SdlSoundOutput::musicCommand(const QString& command)
{
    if (command.startsWith(kOpenPrefix) && command.endsWith(kOpenSuffix) &&
        command.size() >= kOpenPrefix.size() + kOpenSuffix.size()) {
        const QString file = command.mid(kOpenPrefix.size(), command.size() - kOpenPrefix.size() - kOpenSuffix.size());
        return openMusic(file);
    }
    if (command == kPlay) {
        if (!music_)
            return QStringLiteral("无法播放音乐：没有打开的音乐文件。");
        if (Mix_PlayMusic(music_, 0) != 0)   // once to its end, not repeated
            return QStringLiteral("无法播放音乐：") + mixerError();
        return {};
    }
    // Stopping or closing when nothing is open is no failure: the music is off either way.
    if (command == kStop) {
        if (music_)
            Mix_HaltMusic();
        return {};
    }
    if (command == kClose) {
        closeMusic();
        return {};
    }
    return QStringLiteral("无法识别的音乐命令：") + command;
}

QString SdlSoundOutput::openMusic(const QString& relativeFile)
{
    if (relativeFile.trimmed().isEmpty())
        return QStringLiteral("无法打开音乐：没有指定音乐文件。");
    QString relative = relativeFile;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const QString fullPath = programDir_ + QLatin1Char('/') + relative;
    if (!QFileInfo(fullPath).isFile())
        return QStringLiteral("找不到音乐文件：") + relativeFile;
    // The synthesiser accepts any bytes and then plays nothing, so a file that is no MIDI
    // music is turned away here, where the user can still be told.
    if (!looksLikeMidi(fullPath))
        return QStringLiteral("无法打开音乐文件 ") + relativeFile + QStringLiteral("：不是 MIDI 音乐文件。");
    const QString audio = ensureAudio();
    if (!audio.isEmpty())
        return audio;
    // Only one piece is open under the alias: a new one takes the place of the old.
    closeMusic();
    music_ = Mix_LoadMUS(fullPath.toUtf8().constData());
    if (!music_)
        return QStringLiteral("无法打开音乐文件 ") + relativeFile + QStringLiteral("：") + mixerError();
    return {};
}

void SdlSoundOutput::closeMusic()
{
    if (!music_)
        return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
}

bool SdlSoundOutput::musicPlaying() const { return music_ && Mix_PlayingMusic() != 0; }
