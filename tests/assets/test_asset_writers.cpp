// The byte writers behind the cues and the music: a player rejects or mistimes a file for a
// single wrong byte, so their encodings are checked against hand-worked examples.
#include <QTest>

#include "tools/assets/midi_writer.h"
#include "tools/assets/wav_writer.h"

namespace {

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

class AssetWriters : public QObject {
    Q_OBJECT
private slots:
    void deltaTimesUseVariableLengthQuantities_data();
    void deltaTimesUseVariableLengthQuantities();
    void repeatedKeyIsReleasedBeforeItIsStruckAgain();
    void fileHeaderNamesFormatTracksAndDivision_data();
    void fileHeaderNamesFormatTracksAndDivision();
    void outOfRangeNotesAreDroppedAndZeroLengthNotesStillSound();
    void waveHeaderDescribesMono16BitPcm();
    void samplesBeyondFullScaleAreClippedNotWrapped_data();
    void samplesBeyondFullScaleAreClippedNotWrapped();
};

void AssetWriters::deltaTimesUseVariableLengthQuantities_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("zero") << 0u << QByteArray::fromHex("00");
    QTest::newRow("largest one byte") << 0x7Fu << QByteArray::fromHex("7f");
    QTest::newRow("smallest two bytes") << 0x80u << QByteArray::fromHex("8100");
    QTest::newRow("a quarter at 480") << 480u << QByteArray::fromHex("8360");
    QTest::newRow("largest two bytes") << 0x3FFFu << QByteArray::fromHex("ff7f");
    QTest::newRow("smallest four bytes") << 0x200000u << QByteArray::fromHex("81808000");
    QTest::newRow("largest allowed") << 0x0FFFFFFFu << QByteArray::fromHex("ffffff7f");
    QTest::newRow("too large is clamped") << 0xFFFFFFFFu << QByteArray::fromHex("ffffff7f");
}

void AssetWriters::deltaTimesUseVariableLengthQuantities()
{
    QFETCH(quint32, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(midi::EncodeVlq(value)), expected);
}

// Two notes of the same key back to back: the first one's release and the second one's
// strike fall on one tick. Written strike-first, the player would cut the second note at once.
void AssetWriters::repeatedKeyIsReleasedBeforeItIsStruckAgain()
{
    midi::Track track;
    track.note(480, 480, 0, 60, 100);   // added out of time order on purpose
    track.note(0, 480, 0, 60, 90);
    const QByteArray expected = QByteArray::fromHex(
        "00" "903c5a"     // tick 0: strike C4, velocity 90
        "8360" "803c00"   // tick 480: release it ...
        "00" "903c64"     // ... then strike again, velocity 100
        "8360" "803c00"   // tick 960: release
        "00" "ff2f00");   // End of Track
    QCOMPARE(Bytes(track.encode()), expected);
    QCOMPARE(track.endTick(), 960u);
}

void AssetWriters::fileHeaderNamesFormatTracksAndDivision_data()
{
    QTest::addColumn<int>("tracks");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("one track: format 0") << 1 << QByteArray::fromHex("4d546864" "00000006" "0000" "0001" "01e0");
    QTest::newRow("three tracks: format 1") << 3 << QByteArray::fromHex("4d546864" "00000006" "0001" "0003" "01e0");
}

void AssetWriters::fileHeaderNamesFormatTracksAndDivision()
{
    QFETCH(int, tracks);
    QFETCH(QByteArray, header);
    std::vector<midi::Track> list(tracks);
    list[0].tempo(0, 500000);
    const QByteArray file = Bytes(midi::EncodeMidiFile(list, 480));
    QCOMPARE(file.left(14), header);
    // Each track chunk's length is exactly its body; the first holds the tempo meta event.
    QCOMPARE(file.mid(14, 8), QByteArray::fromHex("4d54726b0000000b"));
    QCOMPARE(file.mid(22, 11), QByteArray::fromHex("00ff510307a120" "00ff2f00"));
    QCOMPARE(file.size(), 14 + 8 + 11 + (tracks - 1) * (8 + 4));
}

void AssetWriters::outOfRangeNotesAreDroppedAndZeroLengthNotesStillSound()
{
    midi::Track track;
    track.note(0, 10, 0, 128, 100);   // no such key
    track.note(0, 10, 0, -1, 100);
    track.note(0, 0, 0, 64, 300);     // zero length, velocity too high
    QCOMPARE(Bytes(track.encode()), QByteArray::fromHex("00904" "07f" "01804000" "00ff2f00"));
}

void AssetWriters::waveHeaderDescribesMono16BitPcm()
{
    const QByteArray file = Bytes(wav::EncodeWav({0.0f, 0.5f, -0.5f}, 22050));
    const QByteArray expected = QByteArray::fromHex(
        "52494646" "2a000000" "57415645"   // RIFF, 36 + 6 bytes, WAVE
        "666d7420" "10000000"              // fmt chunk of 16 bytes
        "0100" "0100"                      // PCM, mono
        "22560000" "44ac0000"              // 22050 Hz, 44100 bytes a second
        "0200" "1000"                      // 2 bytes a frame, 16 bits
        "64617461" "06000000"              // data, 6 bytes
        "0000" "0040" "00c0");             // 0, 16384, -16384
    QCOMPARE(file, expected);
}

void AssetWriters::samplesBeyondFullScaleAreClippedNotWrapped_data()
{
    QTest::addColumn<float>("sample");
    QTest::addColumn<int>("pcm");
    QTest::newRow("full scale") << 1.0f << 32767;
    QTest::newRow("over full scale") << 1.7f << 32767;
    QTest::newRow("negative full scale") << -1.0f << -32767;
    QTest::newRow("under negative full scale") << -3.0f << -32767;
    QTest::newRow("small") << 0.25f << 8192;
}

void AssetWriters::samplesBeyondFullScaleAreClippedNotWrapped()
{
    QFETCH(float, sample);
    QFETCH(int, pcm);
    QCOMPARE(int(wav::ToPcm16(sample)), pcm);
}

QTEST_APPLESS_MAIN(AssetWriters)
#include "test_asset_writers.moc"
