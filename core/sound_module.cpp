// The sound module: the real player, loaded by LazySoundOutput on first use.
#include "core/lazy_sound_output.h"
#include "core/sdl_sound_output.h"

extern "C" Q_DECL_EXPORT SoundOutput* keyvora_make_sound_output(const char* programDir)
{
    return new SdlSoundOutput(QString::fromUtf8(programDir));
}
