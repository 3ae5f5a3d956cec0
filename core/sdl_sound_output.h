#pragma once
// Real playback of wave cues and MIDI music through SDL2_mixer (MIDI is synthesised by
// FluidSynth with the system's General MIDI SoundFont). Nothing is opened at start-up: the
// audio device and the SoundFont are loaded on the first cue or music command, so the main
// window is not kept waiting. One instance per program; GUI thread only.
#include <QHash>
#include <QString>

#include "core/sound.h"

struct Mix_Chunk;
struct _Mix_Music;

class SdlSoundOutput final : public SoundOutput {
public:
    // `programDir` is the folder that the relative paths of music commands start from.
    explicit SdlSoundOutput(const QString& programDir);
    ~SdlSoundOutput() override;
    SdlSoundOutput(const SdlSoundOutput&) = delete;
    SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

    // Starts the cue and returns at once; a missing or unreadable file stays silent.
    void playWave(const QString& fullPath) override;
    // Understands "open <file> alias MIDI type sequencer", "play  MIDI", "stop MIDI" and
    // "close MIDI"; anything else, or a command that fails, answers with a Chinese error text.
    QString musicCommand(const QString& command) override;

    // True while music is sounding (for tests and diagnostics).
    bool musicPlaying() const;

    // The SoundFont used for MIDI when it exists.
    static QString defaultSoundFont();

private:
    // Opens the device once; returns an error text, empty on success.
    QString ensureAudio();
    QString openMusic(const QString& relativeFile);
    void closeMusic();

    QString programDir_;
    bool audioTried_ = false;
    bool sdlAudioUp_ = false;   // SDL's audio part is initialised and must be shut down
    bool mixerOpen_ = false;    // the device is open
    QString audioError_;   // why the device could not be opened, when it could not
    QHash<QString, Mix_Chunk*> chunks_;
    _Mix_Music* music_ = nullptr;
};
