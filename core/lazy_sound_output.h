#pragma once
// The sound output the trainer starts with. The real player (SDL2_mixer with FluidSynth and
// some forty libraries behind them) lives in a module beside the program that is loaded on
// the first cue or music command, so none of it is loaded, linked or initialised while the
// main window comes up. When the module cannot be loaded, cues stay silent and music
// commands answer why.
#include <QString>
#include <memory>

#include "core/sound.h"

class QLibrary;

class LazySoundOutput final : public SoundOutput {
public:
    // `modulePath`: the sound module's file; `programDir`: where relative music paths start.
    LazySoundOutput(QString modulePath, QString programDir);
    ~LazySoundOutput() override;

    void playWave(const QString& fullPath) override;
    QString musicCommand(const QString& command) override;

    // The module's file as built beside the program in `programDir`.
    static QString modulePathIn(const QString& programDir);

private:
    SoundOutput* player();

    QString modulePath_;
    QString programDir_;
    bool tried_ = false;
    QString error_;
    std::unique_ptr<QLibrary> library_;
    std::unique_ptr<SoundOutput> player_;
};

// The one function the sound module exports: makes its player for `programDir` (UTF-8).
extern "C" using MakeSoundOutputFunction = SoundOutput* (*)(const char* programDir);
inline constexpr const char* kMakeSoundOutputSymbol = "keyvora_make_sound_output";
