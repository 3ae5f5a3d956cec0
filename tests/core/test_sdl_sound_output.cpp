// The real sound output: lazy opening of the device, the music command strings, and proof
// that MIDI is really synthesised (the disk audio driver writes the mixed samples to a file).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <SDL.h>
#include <cstring>

#include "core/sdl_sound_output.h"

namespace {

// Writes the low `bytes` bytes of value, most significant first, as the chunk lengths and header
// fields of a Standard MIDI File require; for example, value 6 with 4 bytes appends 00 00 00 06.
void putBigEndian(QByteArray& out, quint32 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A Standard MIDI File of one track: a piano chord held for `ticks` (96 ticks a beat at
// the default 120 beats a minute, so 96 ticks are half a second).
QByteArray tinyMidi(quint32 ticks = 192)
{
    QByteArray track;
    // Appends each int as one byte to the track, so every call below is one delta time followed by
    // one MIDI event.
    const auto event = [&](std::initializer_list<int> bytes) {
        for (int b : bytes)
            track.append(static_cast<char>(b));
    };
    // Each event starts with a zero delta, so the program change and both note-ons fall on tick 0.
    event({0x00, 0xC0, 0x00});                              // piano
    event({0x00, 0x90, 60, 110});                           // C4 on
    event({0x00, 0x90, 64, 110});                           // E4 on
    // Variable-length delta: the high seven bits go first with the continuation bit set. For the
    // default 192 ticks, 192 >> 7 = 1 gives 0x81, and 192 & 0x7f = 64 gives 0x40; 1 * 128 + 64 =
    // 192. Two bytes only hold deltas up to 16383.
    track.append(static_cast<char>(0x80 | ((ticks >> 7) & 0x7f)));
    track.append(static_cast<char>(ticks & 0x7f));          // delta as a two-byte number
    // The delta was written just above, so this line holds only the note-off for C4 on channel 0.
    event({0x80, 60, 0});
    event({0x00, 0x80, 64, 0});
    event({0x00, 0xFF, 0x2F, 0x00});                        // end of track

    // The header chunk has length 6, format 0, one track and 96 ticks a beat, followed by the one
    // track chunk with its byte length.
    QByteArray smf("MThd");
    putBigEndian(smf, 6, 4);
    putBigEndian(smf, 0, 2);    // format 0
    putBigEndian(smf, 1, 2);    // one track
    putBigEndian(smf, 96, 2);   // ticks per beat
    smf.append("MTrk");
    putBigEndian(smf, static_cast<quint32>(track.size()), 4);
    smf.append(track);
    return smf;
}

// Same as putBigEndian but least significant byte first, as the RIFF wave format stores its
// numbers.
void putLittleEndian(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A mono 16-bit wave file holding a loud square wave.
QByteArray squareWave(int samples = 22050)
{
    // Each sample stays at the same level for 50 samples, so the square wave repeats every 100
    // samples. The default 22050 samples at 22050 Hz last one second.
    QByteArray data;
    for (int i = 0; i < samples; ++i)
        putLittleEndian(data, static_cast<quint16>((i / 50) % 2 ? 12000 : -12000), 2);
    QByteArray wav("RIFF");
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the fmt chunk and
    // 8 of the data chunk header make 36, plus the samples.
    putLittleEndian(wav, 36 + data.size(), 4);
    wav.append("WAVEfmt ");
    putLittleEndian(wav, 16, 4);
    putLittleEndian(wav, 1, 2);        // PCM
    putLittleEndian(wav, 1, 2);        // mono
    putLittleEndian(wav, 22050, 4);
    // Byte rate = 22050 samples a second times 2 bytes a sample; the block align of 2 and the 16
    // bits below match one mono 16-bit sample.
    putLittleEndian(wav, 44100, 4);
    putLittleEndian(wav, 2, 2);
    putLittleEndian(wav, 16, 2);
    wav.append("data");
    putLittleEndian(wav, data.size(), 4);
    wav.append(data);
    return wav;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates the missing "sound" folder first, because QFile does not create parent folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // QVERIFY returns from this void helper on failure, and initTestCase then fails at that point.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// True when the raw 16-bit samples written by the disk driver hold sound, not silence.
bool holdsSound(const QString& rawFile)
{
    QFile f(rawFile);
    // A raw file that was never written counts as silence, so a device that never opened passes
    // the silence checks.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // An odd trailing byte is not read; only whole 16-bit samples are checked.
    const qsizetype n = bytes.size() / 2;
    for (qsizetype i = 0; i < n; ++i) {
        qint16 sample;
        std::memcpy(&sample, bytes.constData() + 2 * i, 2);
        // Anything beyond ±500 counts as sound; the square wave's ±12000 is far above that, and a
        // silent device writes values inside it.
        if (sample > 500 || sample < -500)
            return true;
    }
    return false;
}

// Runs the output on the disk driver for one test, then goes back to the silent one.
struct DiskAudio {
    // The member initialiser runs before the constructor body, so this captures the driver in
    // force before "disk" replaces it.
    QByteArray previousDriver = qgetenv("SDL_AUDIODRIVER");
    DiskAudio(const QString& file)
    {
        qputenv("SDL_AUDIODRIVER", "disk");
        // The disk driver writes its mixed output to this file, which holdsSound reads back.
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(file));
    }
    ~DiskAudio()
    {
        // Restores the earlier driver and drops the file setting, so later tests open the device
        // the usual way.
        qputenv("SDL_AUDIODRIVER", previousDriver);
        qunsetenv("SDL_DISKAUDIOFILE");
    }
};

}   // namespace

class TestSdlSoundOutput : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        // Every test reads files from this folder, with the Windows-style paths in the music
        // commands resolved against it.
        QVERIFY(dir.isValid());
        writeFile(dir.filePath(QStringLiteral("sound/sound3.mid")), tinyMidi());
        writeFile(dir.filePath(QStringLiteral("sound/broken.mid")), QByteArray("this is no music"));
        writeFile(dir.filePath(QStringLiteral("sound/chord.wav")), squareWave());
        writeFile(dir.filePath(QStringLiteral("sound/broken.wav")), QByteArray("RIFF...."));
    }

    void deviceIsOpenedOnFirstUseNotBefore()
    {
        SdlSoundOutput out(dir.path());
        // This depends on each earlier test leaving SDL's audio subsystem shut down. Qt runs these
        // slots in their declaration order.
        QCOMPARE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        out.playWave(dir.filePath(QStringLiteral("sound/chord.wav")));
        QVERIFY(SDL_WasInit(SDL_INIT_AUDIO) != 0);
    }

    void deviceIsReleasedWithTheOutput()
    {
        {
            SdlSoundOutput out(dir.path());
            // "stop MIDI" with nothing open succeeds, and the playWave after it also runs before
            // the output is destroyed.
            QCOMPARE(out.musicCommand(QStringLiteral("stop MIDI")), QString());
            out.playWave(dir.filePath(QStringLiteral("sound/chord.wav")));
        }
        // Destroying the output shuts the audio subsystem down again, which
        // deviceIsOpenedOnFirstUseNotBefore depends on.
        QCOMPARE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }

    void commandsAnswerClearly_data()
    {
        QTest::addColumn<QString>("command");
        // Errors are matched by prefix only, so each row pins just the part of the message it is
        // about.
        QTest::addColumn<QString>("errorStart");   // empty: the command succeeds
        QTest::newRow("stop with nothing open") << "stop MIDI" << "";
        QTest::newRow("close with nothing open") << "close MIDI" << "";
        // "play" takes two blanks before the alias; the next row shows that a single blank is not
        // recognised at all.
        QTest::newRow("play with nothing open") << "play  MIDI" << "无法播放音乐";
        QTest::newRow("play with one blank") << "play MIDI" << "无法识别的音乐命令：play MIDI";
        // The alias is matched case-sensitively.
        QTest::newRow("lower-case alias") << "stop midi" << "无法识别的音乐命令";
        QTest::newRow("empty") << "" << "无法识别的音乐命令";
        QTest::newRow("open without a file") << "open  alias MIDI type sequencer" << "无法打开音乐：没有指定音乐文件";
        QTest::newRow("open a missing file") << "open sound\\sound9.mid alias MIDI type sequencer"
                                            << "找不到音乐文件：sound\\sound9.mid";
        QTest::newRow("open a file that is no music") << "open sound\\broken.mid alias MIDI type sequencer"
                                                     << "无法打开音乐文件 sound\\broken.mid：不是 MIDI";
        // A folder named like the file is reported as a missing file.
        QTest::newRow("open a folder") << "open sound alias MIDI type sequencer" << "找不到音乐文件";
    }
    void commandsAnswerClearly()
    {
        QFETCH(QString, command);
        QFETCH(QString, errorStart);
        SdlSoundOutput out(dir.path());
        const QString error = out.musicCommand(command);
        // An empty error string means the command succeeded; otherwise QVERIFY2 prints the actual
        // message when the prefix does not match.
        if (errorStart.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.startsWith(errorStart), qPrintable(error));
        // No command in the table leaves music playing, whether it succeeded or failed.
        QVERIFY(!out.musicPlaying());
    }

    void musicOpensWithAWindowsPathAndPlaysUntilStopped()
    {
        SdlSoundOutput out(dir.path());
        // The backslash path is given as the music commands write it, and it must still resolve
        // under the sound folder. Opening does not start playback.
        QCOMPARE(out.musicCommand(QStringLiteral("open sound\\sound3.mid alias MIDI type sequencer")), QString());
        QVERIFY(!out.musicPlaying());
        QCOMPARE(out.musicCommand(QStringLiteral("play  MIDI")), QString());
        QVERIFY(out.musicPlaying());
        QCOMPARE(out.musicCommand(QStringLiteral("stop MIDI")), QString());
        QVERIFY(!out.musicPlaying());
        // Stopped, not closed: it can be played again.
        QCOMPARE(out.musicCommand(QStringLiteral("play  MIDI")), QString());
        QVERIFY(out.musicPlaying());
        // Close drops the piece, so the play that follows fails with the same error as playing
        // with nothing open.
        QCOMPARE(out.musicCommand(QStringLiteral("close MIDI")), QString());
        QVERIFY(!out.musicPlaying());
        QVERIFY(out.musicCommand(QStringLiteral("play  MIDI")).startsWith(QStringLiteral("无法播放音乐")));
    }

    void openingAgainReplacesThePieceUnderTheAlias()
    {
        SdlSoundOutput out(dir.path());
        const QString open = QStringLiteral("open sound\\sound3.mid alias MIDI type sequencer");
        QCOMPARE(out.musicCommand(open), QString());
        QCOMPARE(out.musicCommand(QStringLiteral("play  MIDI")), QString());
        // Opening the same alias while it plays stops it; the piece can then be played again from
        // the new open.
        QCOMPARE(out.musicCommand(open), QString());
        QVERIFY(!out.musicPlaying());
        QCOMPARE(out.musicCommand(QStringLiteral("play  MIDI")), QString());
        QVERIFY(out.musicPlaying());
    }

    void missingOrBrokenWavesAreSilent_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("missing") << "sound/2.wav";
        QTest::newRow("not a wave") << "sound/broken.wav";
        QTest::newRow("a folder") << "sound";
        QTest::newRow("empty path") << "";
    }
    void missingOrBrokenWavesAreSilent()
    {
        QFETCH(QString, file);
        // Each row gets its own raw file, named after the data tag with spaces turned into dashes;
        // for example, "not a wave" gives silent-not-a-wave.raw.
        const QString raw = dir.filePath(QStringLiteral("silent-%1.raw").arg(QTest::currentDataTag()).replace(' ', '-'));
        DiskAudio disk(raw);
        {
            SdlSoundOutput out(dir.path());
            // An empty path is passed as a null QString, not as the folder path.
            out.playWave(file.isEmpty() ? QString() : dir.filePath(file));
            // The music command makes sure the device is open even for an empty path.
            QCOMPARE(out.musicCommand(QStringLiteral("stop MIDI")), QString());
        }
        QVERIFY(!holdsSound(raw));
    }

    void waveCueReachesTheDevice()
    {
        const QString raw = dir.filePath(QStringLiteral("wave.raw"));
        DiskAudio disk(raw);
        SdlSoundOutput out(dir.path());
        out.playWave(dir.filePath(QStringLiteral("sound/chord.wav")));
        // The driver writes samples while it plays, so the check is polled for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(holdsSound(raw), 10000);
    }

    // No sound device at all: cues stay silent, music says why it cannot play, nothing hangs.
    void withoutADeviceMusicSaysWhy()
    {
        const QByteArray previous = qgetenv("SDL_AUDIODRIVER");
        // An unknown driver name makes every attempt to open the device fail.
        qputenv("SDL_AUDIODRIVER", "no-such-driver");
        {
            SdlSoundOutput out(dir.path());
            out.playWave(dir.filePath(QStringLiteral("sound/chord.wav")));
            const QString open = QStringLiteral("open sound\\sound3.mid alias MIDI type sequencer");
            // Both attempts must report the device error, so a failed open is reported again on
            // the next command.
            for (int attempt = 0; attempt < 2; ++attempt) {
                const QString error = out.musicCommand(open);
                QVERIFY2(error.startsWith(QStringLiteral("无法打开声音设备：")), qPrintable(error));
            }
            QVERIFY(out.musicCommand(QStringLiteral("play  MIDI")).startsWith(QStringLiteral("无法播放音乐")));
            // Closing an alias that never opened succeeds.
            QCOMPARE(out.musicCommand(QStringLiteral("close MIDI")), QString());
            QVERIFY(!out.musicPlaying());
        }
        qputenv("SDL_AUDIODRIVER", previous);
        // The failed opens left no audio subsystem initialised behind them.
        QCOMPARE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }

    void midiIsReallySynthesised()
    {
        const QString raw = dir.filePath(QStringLiteral("music.raw"));
        DiskAudio disk(raw);
        SdlSoundOutput out(dir.path());
        QCOMPARE(out.musicCommand(QStringLiteral("open sound\\sound3.mid alias MIDI type sequencer")), QString());
        QCOMPARE(out.musicCommand(QStringLiteral("play  MIDI")), QString());
        // The MIDI file holds no samples, so sound in the raw file shows the notes were
        // synthesised.
        QTRY_VERIFY_WITH_TIMEOUT(holdsSound(raw), 10000);
    }
};

QTEST_GUILESS_MAIN(TestSdlSoundOutput)
#include "test_sdl_sound_output.moc"
