// Background music as the drills drive it: the command strings sent for starting, replaying
// and stopping, what gMidiFile remembers, and how a failing command is told.
#include <QTest>

#include "core/app_context.h"
#include "core/sound.h"
#include "support/fakes.h"

namespace {
// These strings are compared as whole list entries, so each must match what PlayMidi and StopMidi
// send, character for character. kOpen3 names the same file as file3 below, and file3 is the only
// file the rows play.
const QString kOpen3 = QStringLiteral("open sound\\sound3.mid alias MIDI type sequencer");
const QString kPlay = QStringLiteral("play  MIDI");
const QString kStop = QStringLiteral("stop MIDI");
const QString kClose = QStringLiteral("close MIDI");
}   // namespace

// Each test builds a fresh TestContext. Its state holds the globals, and its sound and dialogs
// fakes record every command, wave and message, which the asserts read back afterwards.
class TestSound : public QObject {
    Q_OBJECT

private slots:
    // The rows cross the music flag (0 or 1) with whether a piece is open beforehand and whether
    // the action plays a file or stops.
    void musicCommandsFollowTheSession_data()
    {
        QTest::addColumn<int>("musicOn");
        QTest::addColumn<QString>("openBefore");   // gMidiFile before the action
        QTest::addColumn<QString>("play");         // the file played; "" means stop instead
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("openAfter");

        const QString file3 = QStringLiteral("sound\\sound3.mid");
        const QString file7 = QStringLiteral("sound\\sound7.mid");
        // With gMusicOn at 0, PlayMidi sends nothing and leaves gMidiFile as it was; the next row
        // shows file7 still open afterwards.
        QTest::newRow("music off: nothing is sent") << 0 << "" << file3 << QStringList{} << "";
        QTest::newRow("music off keeps what is open") << 0 << file7 << file3 << QStringList{} << file7;
        QTest::newRow("first piece") << 1 << "" << file3 << QStringList{kOpen3, kPlay} << file3;
        // Playing while a piece is open first sends stop and close, then open and play. This
        // happens even when the open piece is the same file (next row), so a replay always reopens
        // the device.
        QTest::newRow("another piece replaces the open one")
            << 1 << file7 << file3 << QStringList{kStop, kClose, kOpen3, kPlay} << file3;
        QTest::newRow("same piece again is restarted")
            << 1 << file3 << file3 << QStringList{kStop, kClose, kOpen3, kPlay} << file3;
        // StopMidi sends stop and close only when gMidiFile names a piece, and then clears it. It
        // does this whatever gMusicOn holds, as the last row shows.
        QTest::newRow("stop with nothing open sends nothing") << 1 << "" << "" << QStringList{} << "";
        QTest::newRow("stop an open piece") << 1 << file3 << "" << QStringList{kStop, kClose} << "";
        // Unchecking the box turns music off first, then stops what plays.
        QTest::newRow("stop after unchecking") << 0 << file3 << "" << QStringList{kStop, kClose} << "";
    }
    void musicCommandsFollowTheSession()
    {
        QFETCH(int, musicOn);
        QFETCH(QString, openBefore);
        QFETCH(QString, play);
        QFETCH(QStringList, commands);
        QFETCH(QString, openAfter);
        TestContext t;
        t.state.gMusicOn = static_cast<int16_t>(musicOn);
        t.state.gMidiFile = openBefore;
        // An empty play column selects StopMidi instead, so no row can ask PlayMidi for an empty
        // file name.
        if (play.isEmpty())
            StopMidi(t.state, t.sound, t.dialogs);
        else
            PlayMidi(t.state, t.sound, t.dialogs, play);
        // QStringList comparison goes element by element, so the order stop, close, open, play is
        // checked, not just which commands appear.
        QCOMPARE(t.sound.commands, commands);
        QCOMPARE(t.state.gMidiFile, openAfter);
        // No successful row raises a dialog or plays a wave; music never goes through the wave
        // player.
        QVERIFY(t.dialogs.messages.isEmpty());
        QVERIFY(t.sound.waves.isEmpty());
    }

    // Every command is still sent, the user hears of the failure once, and the file is
    // remembered so that the stopping places still close the device.
    void failingMusicIsToldOnceAndTheProgramGoesOn_data()
    {
        QTest::addColumn<QString>("openBefore");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("commandsSent");
        QTest::addColumn<QString>("openAfter");
        // The start row expects open and play (2 commands), replace expects stop, close, open and
        // play (4), and stop expects stop and close (2). Matching these counts while every command
        // fails shows nothing is skipped after the first failure.
        QTest::newRow("start") << "" << false << 2 << "sound\\sound3.mid";
        QTest::newRow("replace") << "sound\\sound1.mid" << false << 4 << "sound\\sound3.mid";
        QTest::newRow("stop") << "sound\\sound1.mid" << true << 2 << "";
    }
    void failingMusicIsToldOnceAndTheProgramGoesOn()
    {
        QFETCH(QString, openBefore);
        QFETCH(bool, stop);
        QFETCH(int, commandsSent);
        QFETCH(QString, openAfter);
        TestContext t;
        t.state.gMusicOn = 1;
        t.state.gMidiFile = openBefore;
        // With failWith set, the fake fails each command with this text. The user is expected to
        // see it exactly once, however many commands fail.
        t.sound.failWith = QStringLiteral("找不到音乐文件：sound\\sound3.mid");
        if (stop)
            StopMidi(t.state, t.sound, t.dialogs);
        else
            PlayMidi(t.state, t.sound, t.dialogs, QStringLiteral("sound\\sound3.mid"));
        QCOMPARE(t.sound.commands.size(), commandsSent);
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.dialogs.messages[0].text, t.sound.failWith);
        QCOMPARE(t.dialogs.messages[0].title, AppTitle());
        QCOMPARE(t.dialogs.messages[0].icon, MessageIcon::Warning);
        // In the start and replace rows, gMidiFile still becomes the new file despite the
        // failures; in the stop row it is cleared.
        QCOMPARE(t.state.gMidiFile, openAfter);
    }

    void wavePathsLieUnderTheProgramFolder_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("underProgram");
        // Backslashes become slashes and a leading separator is dropped, so "\\sound\\2.wav" ends
        // up as "<dir>/sound/2.wav". Non-ASCII names pass through unchanged.
        QTest::newRow("cue with leading backslash") << "\\sound\\2.wav" << "sound/2.wav";
        QTest::newRow("relative picture") << "image\\按钮\\F2开始.jpg" << "image/按钮/F2开始.jpg";
        QTest::newRow("already with slashes") << "/sound/chord.wav" << "sound/chord.wav";
    }
    void wavePathsLieUnderTheProgramFolder()
    {
        QFETCH(QString, written);
        QFETCH(QString, underProgram);
        TestContext t;
        // ctx.path places the written path under the program folder, t.dir; PlayWave records the
        // resulting path in waves.
        PlayWave(t.sound, t.ctx.path(written));
        QCOMPARE(t.sound.waves, QStringList{t.dir.path() + QLatin1Char('/') + underProgram});
        // Playing a wave sends no command strings.
        QVERIFY(t.sound.commands.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSound)
#include "test_sound.moc"
