#include "core/sound.h"

#include "core/dialogs.h"
#include "core/session_state.h"

namespace {

// Sends the commands in order, each one whatever became of the one before. A failure is
// told to the user once per action: after a failed "open", the "play" fails for the same
// reason and a second box would say nothing new.
void send(SoundOutput& out, Dialogs& dialogs, const QStringList& commands)
{
    QString firstError;
    for (const QString& command : commands) {
        const QString error = out.musicCommand(command);
        if (firstError.isEmpty())
            firstError = error;
    }
    if (!firstError.isEmpty())
        dialogs.message(firstError, AppTitle(), MessageIcon::Warning);
}

}   // namespace

void PlayWave(SoundOutput& out, const QString& fullPath) { out.playWave(fullPath); }

void PlayMidi(SessionState& s, SoundOutput& out, Dialogs& dialogs, const QString& file)
{
    if (s.gMusicOn != 1)
        return;
    QStringList commands;
    if (!s.gMidiFile.isEmpty())
        commands << QStringLiteral("stop MIDI") << QStringLiteral("close MIDI");
    commands << QStringLiteral("open ") + file + QStringLiteral(" alias MIDI type sequencer")
             << QStringLiteral("play  MIDI");
    send(out, dialogs, commands);
    // Remembered even when it failed, so that the stopping places still close the device.
    s.gMidiFile = file;
}

void StopMidi(SessionState& s, SoundOutput& out, Dialogs& dialogs)
{
    if (s.gMidiFile.isEmpty())
        return;
    send(out, dialogs, {QStringLiteral("stop MIDI"), QStringLiteral("close MIDI")});
    s.gMidiFile.clear();
}
