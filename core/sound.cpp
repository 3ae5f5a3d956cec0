#include "core/sound.h"

#include "core/dialogs.h"
#include "core/session_state.h"

namespace {
// A failing music command is told to the user; the program goes on.
void send(SoundOutput& out, Dialogs& dialogs, const QString& command)
{
    const QString error = out.musicCommand(command);
    if (!error.isEmpty())
        dialogs.message(error, AppTitle(), MessageIcon::Warning);
}
}   // namespace

void PlayWave(SoundOutput& out, const QString& fullPath) { out.playWave(fullPath); }

void PlayMidi(SessionState& s, SoundOutput& out, Dialogs& dialogs, const QString& file)
{
    if (s.gMusicOn != 1)
        return;
    if (!s.gMidiFile.isEmpty()) {
        send(out, dialogs, QStringLiteral("stop MIDI"));
        send(out, dialogs, QStringLiteral("close MIDI"));
    }
    send(out, dialogs, QStringLiteral("open ") + file + QStringLiteral(" alias MIDI type sequencer"));
    send(out, dialogs, QStringLiteral("play  MIDI"));
    s.gMidiFile = file;
}

void StopMidi(SessionState& s, SoundOutput& out, Dialogs& dialogs)
{
    if (s.gMidiFile.isEmpty())
        return;
    send(out, dialogs, QStringLiteral("stop MIDI"));
    send(out, dialogs, QStringLiteral("close MIDI"));
    s.gMidiFile.clear();
}
