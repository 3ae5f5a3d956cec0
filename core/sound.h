#pragma once
// Wave cues and background music. The program speaks to the player only through
// SoundOutput: a wave file to play at once, and music command strings such as
// "open sound\sound3.mid alias MIDI type sequencer", "play  MIDI", "stop MIDI", "close MIDI".
#include <QString>

struct SessionState;
class Dialogs;

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts playing a wave file and returns at once; a missing file plays nothing.
    virtual void playWave(const QString& fullPath) = 0;
    // Runs one music command; returns an empty string on success, else what went wrong.
    virtual QString musicCommand(const QString& command) = 0;
};

// Plays `fullPath` (a wave file) without waiting.
void PlayWave(SoundOutput& out, const QString& fullPath);

// (Re)starts the background music with `file` ("sound\" + name) when music is on.
void PlayMidi(SessionState& s, SoundOutput& out, Dialogs& dialogs, const QString& file);

// Stops and closes the music when a file is open, and forgets it.
void StopMidi(SessionState& s, SoundOutput& out, Dialogs& dialogs);
