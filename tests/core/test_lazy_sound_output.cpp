// The trainer's sound output loads the real player only on the first cue or music command.
#include <QFile>
#include <QTest>

#include "core/lazy_sound_output.h"

namespace {
// Looks for the library name as a substring of the process's Linux memory map, so versioned file
// names match too; if the map cannot be opened the read is empty and the answer is false.
bool loaded(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    maps.open(QIODevice::ReadOnly);
    return maps.readAll().contains(library);
}
}   // namespace

class TestLazySoundOutput : public QObject {
    Q_OBJECT
private slots:
    void thePlayerIsLoadedOnTheFirstCommandOnly()
    {
        const QString dir = QStringLiteral(KEYVORA_PROGRAM_DIR);
        LazySoundOutput sound(LazySoundOutput::modulePathIn(dir), dir);
        // Building the output must leave both libraries unmapped.
        QVERIFY(!loaded("libSDL2"));
        QVERIFY(!loaded("libfluidsynth"));
        // An empty string means no error.
        QCOMPARE(sound.musicCommand(QStringLiteral("stop MIDI")), QString());   // nothing open: fine
        QVERIFY(loaded("libSDL2"));
    }

    void aMissingModuleKeepsCuesSilentAndSaysWhyMusicCannotPlay()
    {
        const QString missing = QStringLiteral("/nonexistent/libkeyvora-sound.so");
        LazySoundOutput sound(missing, QStringLiteral("/nonexistent"));
        // With the module missing this call must return without effect; only the music command
        // reports the failure.
        sound.playWave(QStringLiteral("/nonexistent/sound/2.wav"));
        const QString error = sound.musicCommand(QStringLiteral("open sound\\sound1.mid alias MIDI type sequencer"));
        QVERIFY(error.startsWith(QStringLiteral("无法加载声音模块")));
        QVERIFY(error.contains(missing));
    }
};

QTEST_GUILESS_MAIN(TestLazySoundOutput)
#include "test_lazy_sound_output.moc"
