// The program folder after a build holds every picture, cue and piece of music the windows
// ask for, and each one is usable: pictures of the size their control has, waves that sound,
// music that plays long enough and ends every note it starts.
#include <QColor>
#include <QFile>
#include <QHash>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <array>

#include "drills/mole/field_cells.h"

namespace {

// Checks the built program folder's pictures, cues and music by reading the files straight from
// KEYVORA_PROGRAM_DIR rather than showing or playing them. Pictures are loaded with QImage and
// measured in pixels against control sizes given in twips. Selected pixels are sampled for holes,
// light patches and transparent corners. Wave files go through ParseWave, which walks RIFF chunks.
// MIDI files go through ParseMidi, which walks every track's events. Each parser fills a small
// struct that the test slots assert on, and its error text feeds the failure message.
QString ProgramPath(const QString& relative) { return QStringLiteral(KEYVORA_PROGRAM_DIR "/") + relative; }

QByteArray ReadAll(const QString& relative)
{
    // A missing or unreadable file yields an empty array, so the parsers report a structural error
    // instead of the test crashing.
    QFile f(ProgramPath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Converts at 15 twips a pixel, rounding half up: 1125 × 465 twips becomes 75 × 31 pixels.
int Px(int twips) { return static_cast<int>(twips / 15.0 + 0.5); }

// Plain average of red, green and blue, from 0 to 255; alpha is ignored.
int Brightness(QRgb c) { return (qRed(c) + qGreen(c) + qBlue(c)) / 3; }


// The hole of a cell lies at the foot of the mole picture that stands on it.
QPoint HoleCentre(int left, int top) { return QPoint(Px(left + 342), Px(top + 842)); }

struct WaveInfo {
    // Set true only when a fmt chunk with a non-zero format and a non-empty data chunk were both
    // read.
    bool ok = false;
    QString error;
    int format = 0, channels = 0, rate = 0, bits = 0;
    QByteArray data;
};

WaveInfo ParseWave(const QByteArray& bytes)
{
    WaveInfo w;
    // Twelve bytes are needed for "RIFF", the size field and "WAVE".
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        w.error = "not RIFF/WAVE";
        return w;
    }
    // The RIFF size counts everything after its first 8 bytes, so a 50-byte file must declare 42.
    if (qFromLittleEndian<quint32>(bytes.constData() + 4) != static_cast<quint32>(bytes.size() - 8)) {
        w.error = "RIFF size does not match the file";
        return w;
    }
    // Chunks are walked while a whole 8-byte header remains; fewer trailing bytes are ignored.
    for (qsizetype pos = 12; pos + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
        // A size field pointing past the end is rejected before the body pointer is formed.
        if (pos + 8 + size > static_cast<quint64>(bytes.size())) {
            w.error = "chunk " + id + " runs past the end";
            return w;
        }
        const char* body = bytes.constData() + pos + 8;
        // Format, channels and rate sit at offsets 0, 2 and 4, and bits per sample at 14. The byte
        // rate and frame size between them are not read.
        if (id == "fmt " && size >= 16) {
            w.format = qFromLittleEndian<quint16>(body);
            w.channels = qFromLittleEndian<quint16>(body + 2);
            w.rate = static_cast<int>(qFromLittleEndian<quint32>(body + 4));
            w.bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data") {
            w.data = QByteArray(body, size);
        }
        // RIFF pads odd-sized chunks to an even length: a 5-byte chunk advances pos by 8 + 5 + 1 =
        // 14.
        pos += 8 + size + (size & 1);
    }
    w.ok = w.format != 0 && !w.data.isEmpty();
    if (!w.ok)
        w.error = "no fmt or no data";
    return w;
}

struct MidiInfo {
    QString error;
    // format stays -1 when the header is rejected; the track counts let the test compare declared
    // and found tracks.
    int format = -1, declaredTracks = 0, trackChunks = 0;
    // hangingNotes sums, over all tracks, the keys struck more often than released.
    int noteOns = 0, hangingNotes = 0, programChanges = 0;
    // Only channels that strike a note with non-zero velocity are recorded.
    QSet<int> channels;
    double seconds = 0;
};

// Each byte adds 7 bits and a set high bit means more follow, for at most 4 bytes and never past
// end. For example 0x83 0x60 gives 3 × 128 + 0x60 = 480.
quint32 ReadVlq(const QByteArray& b, qsizetype& pos, qsizetype end)
{
    quint32 value = 0;
    for (int i = 0; i < 4 && pos < end; ++i) {
        const auto byte = static_cast<quint8>(b[pos++]);
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            break;
    }
    return value;
}

// Reads a Standard MIDI File far enough to count notes and measure its length in seconds
// (tempo changes honoured; a format-1 file's tempo map is taken from every track).
MidiInfo ParseMidi(const QByteArray& b)
{
    MidiInfo m;
    // A Standard MIDI File header chunk must declare length 6.
    if (b.size() < 14 || !b.startsWith("MThd") || qFromBigEndian<quint32>(b.constData() + 4) != 6) {
        m.error = "no MThd header";
        return m;
    }
    m.format = qFromBigEndian<quint16>(b.constData() + 8);
    m.declaredTracks = qFromBigEndian<quint16>(b.constData() + 10);
    const int division = qFromBigEndian<quint16>(b.constData() + 12);
    // With the top bit of the division set, time is in SMPTE frames; only ticks per quarter note
    // are handled.
    if (division & 0x8000) {
        m.error = "SMPTE time division";
        return m;
    }
    // Tempo events from every track are pooled, since a format-1 file may put them on any track.
    QList<QPair<quint64, quint32>> tempos;   // tick, microseconds per quarter
    quint64 lastTick = 0;
    for (qsizetype pos = 14; pos + 8 <= b.size();) {
        const quint32 size = qFromBigEndian<quint32>(b.constData() + pos + 4);
        if (b.mid(pos, 4) != "MTrk" || pos + 8 + size > static_cast<quint64>(b.size())) {
            m.error = "bad track chunk";
            return m;
        }
        ++m.trackChunks;
        qsizetype p = pos + 8;
        const qsizetype end = p + size;
        quint64 tick = 0;
        // The status byte carries over between events for running status and is reset for each
        // track, as are the tick and the sounding counts.
        quint8 status = 0;
        QHash<int, int> sounding;   // channel * 128 + key -> count
        bool ended = false;
        while (p < end) {
            tick += ReadVlq(b, p, end);
            auto byte = static_cast<quint8>(b[p]);
            // A byte without its high bit is data under the previous status (running status), so p
            // does not advance here.
            if (byte & 0x80) {
                status = byte;
                ++p;
            }
            if (status == 0xFF) {
                const auto type = static_cast<quint8>(b[p++]);
                const quint32 len = ReadVlq(b, p, end);
                // The tempo is three big-endian bytes of microseconds per quarter note.
                if (type == 0x51 && len == 3)
                    tempos.append({tick, (static_cast<quint8>(b[p]) << 16) | (static_cast<quint8>(b[p + 1]) << 8) |
                                             static_cast<quint8>(b[p + 2])});
                if (type == 0x2F)
                    ended = true;
                // Every meta event's body is skipped by its length, whether or not it was read.
                p += len;
            } else if (status == 0xF0 || status == 0xF7) {
                // SysEx bodies are skipped by their VLQ length.
                p += ReadVlq(b, p, end);
            } else {
                const int kind = status & 0xF0, channel = status & 0x0F;
                // Program change and channel pressure carry one data byte; every other channel
                // message is read as two.
                const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
                const int key = static_cast<quint8>(b[p]);
                const int velocity = dataBytes == 2 ? static_cast<quint8>(b[p + 1]) : 0;
                p += dataBytes;
                if (kind == 0x90 && velocity > 0) {
                    ++m.noteOns;
                    m.channels.insert(channel);
                    ++sounding[channel * 128 + key];
                } else if (kind == 0x80 || (kind == 0x90 && velocity == 0)) {
                    --sounding[channel * 128 + key];
                } else if (kind == 0xC0) {
                    ++m.programChanges;
                }
            }
        }
        // The error is recorded but the walk goes on, so later tracks are still counted.
        if (!ended)
            m.error = "track without End of Track";
        for (int count : sounding)
            m.hangingNotes += qMax(0, count);
        // The piece lasts as long as its longest track.
        lastTick = qMax(lastTick, tick);
        pos = end;
    }
    // Pooled tempos are put in tick order so that spans from different tracks are timed in
    // sequence.
    std::sort(tempos.begin(), tempos.end());
    double seconds = 0;
    quint64 at = 0;
    // Until the first tempo event the MIDI default of 500000 microseconds per quarter applies.
    quint32 tempo = 500000;
    for (const auto& [tick, us] : tempos) {
        // Each span is timed at the tempo then in force, with both ends clamped to lastTick so
        // tempo changes after the music add nothing. For example, 960 ticks at 500000 and division
        // 480 give 1.0 s.
        seconds += double(qMin(tick, lastTick) - qMin(at, lastTick)) * tempo / 1e6 / division;
        at = tick;
        tempo = us;
    }
    // The tail from the last tempo change to the end of the longest track.
    seconds += double(lastTick - qMin(at, lastTick)) * tempo / 1e6 / division;
    m.seconds = seconds;
    return m;
}

}  // namespace

class AssetsPresent : public QObject {
    Q_OBJECT
private slots:
    void pictureLoadsAtItsControlSize_data();
    void pictureLoadsAtItsControlSize();
    void keypadFieldHasHolesOnlyUnderKeypadCells();
    void openFieldHasAHoleUnderEveryCell();
    void symbolsAndFiguresFallOnLightPatches();
    void waveCueIsShortAudiblePcm_data();
    void waveCueIsShortAudiblePcm();
    void fiveCuesSoundDifferent();
    void musicPieceIsPlayableMidiOfHalfAMinuteOrMore_data();
    void musicPieceIsPlayableMidiOfHalfAMinuteOrMore();
    void eighteenPiecesAreEighteenTunes();
};

void AssetsPresent::pictureLoadsAtItsControlSize_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("widthTwips");
    QTest::addColumn<int>("heightTwips");
    QTest::addColumn<bool>("laidOverOthers");   // must let what lies behind it show at its corners

    // Every command picture shares one control size of 1125 × 465 twips, which is 75 × 31 pixels,
    // and none is laid over others.
    const char* commandImages[] = {"F1设置", "F2开始", "F2开始置", "F3暂停", "F4结束", "ESC返回", "ESC暂停", "F6查看", "F1清空", "F2统计",
                                   "继续玩", "不玩了", "再见", "下一关", "重新来", "确定", "取消"};
    for (const char* name : commandImages) {
        const QString file = QStringLiteral("image/按钮/") + QString::fromUtf8(name) + ".jpg";
        QTest::newRow(qPrintable(file)) << file << 1125 << 465 << false;
    }
    QTest::newRow("previous page") << "image/按钮/前一页.png" << 450 << 450 << true;
    QTest::newRow("next page") << "image/按钮/后一页.png" << 450 << 450 << true;
    QTest::newRow("main background") << "image/主界面/背景.jpg" << 16875 << 12165 << false;
    // Nine menu entries, 菜单0 to 菜单8, one for each menu position.
    for (int i = 0; i < 9; ++i) {
        const QString file = QStringLiteral("image/主界面/菜单%1.png").arg(i);
        QTest::newRow(qPrintable(file)) << file << 2010 << 450 << true;
    }
    QTest::newRow("menu pointer") << "image/主界面/指针.png" << 360 << 285 << true;
    QTest::newRow("login panel frame") << "image/主界面/面板框.png" << 6300 << 5700 << true;
    QTest::newRow("ledger") << "image/背景/台帐录入.jpg" << 15360 << 10890 << false;
    QTest::newRow("whack-a-mole") << "image/背景/打地鼠.jpg" << 14955 << 10575 << false;
    QTest::newRow("penguins") << "image/背景/消消看.jpg" << 15390 << 10875 << false;
    QTest::newRow("comprehensive") << "image/背景/综合练习.jpg" << 15390 << 10905 << false;
    QTest::newRow("vouchers") << "image/背景/传票录入.jpg" << 14985 << 11550 << false;
    QTest::newRow("history") << "image/背景/历史记录.jpg" << 15135 << 11745 << false;
    QTest::newRow("settings frame") << "image/框/设置框.png" << 7200 << 6600 << true;
    QTest::newRow("notice board") << "image/框/公告板.png" << 4140 << 4605 << true;
    QTest::newRow("keypad field") << "image/MouseMap1.jpg" << 14955 << 10575 << false;
    QTest::newRow("open field") << "image/MouseMap2.jpg" << 14955 << 10575 << false;
    QTest::newRow("mole 0") << "image/地鼠/地鼠0.png" << 885 << 1065 << true;
    QTest::newRow("mole 1") << "image/地鼠/地鼠1.png" << 885 << 1065 << true;
    QTest::newRow("penguin") << "image/企鹅/企鹅.png" << 1800 << 1845 << true;
}

void AssetsPresent::pictureLoadsAtItsControlSize()
{
    QFETCH(QString, file);
    QFETCH(int, widthTwips);
    QFETCH(int, heightTwips);
    QFETCH(bool, laidOverOthers);
    QImage image;
    QVERIFY2(image.load(ProgramPath(file)), qPrintable("cannot load " + file));
    QCOMPARE(image.size(), QSize(Px(widthTwips), Px(heightTwips)));
    // A picture laid over others must have an alpha channel with its top-left and bottom-right
    // pixels fully transparent.
    if (laidOverOthers) {
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
    }
    // A picture of one flat colour means the drawing failed (no fonts, no painter).
    const QImage small = image.scaled(16, 16);
    // The picture is shrunk to 16 × 16 and must keep more than three distinct colours.
    QSet<QRgb> colours;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            colours.insert(small.pixel(x, y));
    QVERIFY2(colours.size() > 3, qPrintable(file + " is nearly blank"));
}

void AssetsPresent::keypadFieldHasHolesOnlyUnderKeypadCells()
{
    const QImage field(ProgramPath("image/MouseMap1.jpg"));
    QVERIFY(!field.isNull());
    const CellPlaces cells = KeypadFieldCells();
    // Membership decides which branch applies to each of the 36 cells.
    const QSet<int> keypad(kKeypadFieldCellIndexes.begin(), kKeypadFieldCellIndexes.end());
    for (int cell = 0; cell < 36; ++cell) {
        const auto [left, top] = cells[cell];
        // A pixel darker than 70 counts as a hole and a brighter one as ground; a value of exactly
        // 70 fails either branch.
        const int brightness = Brightness(field.pixel(HoleCentre(left, top)));
        if (keypad.contains(cell))
            QVERIFY2(brightness < 70, qPrintable(QString("no hole under keypad cell %1").arg(cell)));
        else
            QVERIFY2(brightness > 70, qPrintable(QString("a hole under cell %1, which has no key").arg(cell)));
    }
}

void AssetsPresent::openFieldHasAHoleUnderEveryCell()
{
    const QImage field(ProgramPath("image/MouseMap2.jpg"));
    QVERIFY(!field.isNull());
    const CellPlaces cells = OpenFieldCells();
    for (int cell = 0; cell < 36; ++cell) {
        const auto [left, top] = cells[cell];
        QVERIFY2(Brightness(field.pixel(HoleCentre(left, top))) < 70, qPrintable(QString("cell %1").arg(cell)));
    }
}

// The window writes a mole's symbol over the middle of its cell and a penguin's figure over
// the top of its picture: those places must be light so black, red and blue text reads.
void AssetsPresent::symbolsAndFiguresFallOnLightPatches()
{
    for (const char* file : {"image/地鼠/地鼠0.png", "image/地鼠/地鼠1.png"}) {
        const QImage mole(ProgramPath(QString::fromUtf8(file)));
        QVERIFY(!mole.isNull());
        // The cell (570 x 405) lies 100 across and 90 down on the mole picture.
        for (const QPoint& twips : {QPoint(385, 292), QPoint(250, 292), QPoint(520, 292), QPoint(385, 200)}) {
            const QRgb c = mole.pixel(Px(twips.x()), Px(twips.y()));
            // Each point must be opaque and brighter than 200.
            QVERIFY2(qAlpha(c) == 255 && Brightness(c) > 200, file);
        }
    }
    const QImage penguin(ProgramPath("image/企鹅/企鹅.png"));
    QVERIFY(!penguin.isNull());
    // The figure's label (1425 x 285) lies 195 across and 255 down.
    for (int x : {195 + 100, 195 + 712, 195 + 1325}) {
        const QRgb c = penguin.pixel(Px(x), Px(255 + 142));
        QVERIFY2(qAlpha(c) == 255 && Brightness(c) > 220, qPrintable(QString("penguin sign at %1").arg(x)));
    }
}

void AssetsPresent::waveCueIsShortAudiblePcm_data()
{
    QTest::addColumn<QString>("file");
    for (const char* name : {"0.wav", "1.wav", "2.wav", "3.wav", "chord.wav"})
        QTest::newRow(name) << QStringLiteral("sound/") + name;
}

void AssetsPresent::waveCueIsShortAudiblePcm()
{
    QFETCH(QString, file);
    const WaveInfo w = ParseWave(ReadAll(file));
    QVERIFY2(w.ok, qPrintable(file + ": " + w.error));
    QCOMPARE(w.format, 1);
    QCOMPARE(w.bits, 16);
    QVERIFY(w.channels == 1 || w.channels == 2);
    QVERIFY(w.rate == 22050 || w.rate == 44100);
    // Samples are 16-bit, so a frame takes 2 bytes per channel. For example, 44100 bytes of 22050
    // Hz mono make 22050 frames, 1.0 s.
    const int frames = static_cast<int>(w.data.size() / (2 * w.channels));
    const double seconds = double(frames) / w.rate;
    QVERIFY2(seconds >= 0.03 && seconds <= 1.0, qPrintable(QString("%1 lasts %2 s").arg(file).arg(seconds)));
    int peak = 0;
    // The peak is taken over every 16-bit sample of every channel.
    for (qsizetype i = 0; i + 1 < w.data.size(); i += 2)
        peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(w.data.constData() + i))));
    QVERIFY2(peak > 3000, qPrintable(file + " is nearly silent"));
    // It fades in and out instead of starting or stopping with a click.
    QVERIFY(qAbs(qFromLittleEndian<qint16>(w.data.constData())) < 1000);
    QVERIFY(qAbs(qFromLittleEndian<qint16>(w.data.constData() + w.data.size() - 2)) < 1000);
}

void AssetsPresent::fiveCuesSoundDifferent()
{
    QSet<QByteArray> contents;
    for (const char* name : {"0.wav", "1.wav", "2.wav", "3.wav", "chord.wav"})
        contents.insert(ReadAll(QStringLiteral("sound/") + name));
    // Identical files collapse in the set, so 5 means all differ; two missing files would also
    // collapse, as empty arrays.
    QCOMPARE(contents.size(), 5);
}

void AssetsPresent::musicPieceIsPlayableMidiOfHalfAMinuteOrMore_data()
{
    QTest::addColumn<QString>("file");
    for (int i = 1; i <= 18; ++i) {
        const QString file = QStringLiteral("sound/sound%1.mid").arg(i);
        QTest::newRow(qPrintable(file)) << file;
    }
}

void AssetsPresent::musicPieceIsPlayableMidiOfHalfAMinuteOrMore()
{
    QFETCH(QString, file);
    const MidiInfo m = ParseMidi(ReadAll(file));
    QVERIFY2(m.error.isEmpty(), qPrintable(file + ": " + m.error));
    QVERIFY(m.format == 0 || m.format == 1);
    // Every track the header declares must be present as an MTrk chunk.
    QCOMPARE(m.trackChunks, m.declaredTracks);
    QVERIFY2(m.noteOns > 100, qPrintable(QString("%1 notes").arg(m.noteOns)));
    QCOMPARE(m.hangingNotes, 0);
    QVERIFY(m.programChanges > 0);
    // A tune and something under it: at least a second melodic channel besides the tune's.
    QSet<int> melodic = m.channels;
    // Channel 9 is General MIDI's percussion channel, so it is not counted as a melody.
    melodic.remove(9);
    QVERIFY2(melodic.size() >= 2, qPrintable(QString("%1 melodic channels").arg(melodic.size())));
    QVERIFY2(m.seconds >= 30 && m.seconds <= 90, qPrintable(QString("%1 lasts %2 s").arg(file).arg(m.seconds)));
}

void AssetsPresent::eighteenPiecesAreEighteenTunes()
{
    QSet<QByteArray> contents;
    for (int i = 1; i <= 18; ++i)
        contents.insert(ReadAll(QStringLiteral("sound/sound%1.mid").arg(i)));
    // As with the cues, the 18 files must differ byte for byte.
    QCOMPARE(contents.size(), 18);
}

int main(int argc, char** argv)
{
    // QTest::qExec runs the slots under a QGuiApplication that lives until it returns.
    QGuiApplication app(argc, argv);
    AssetsPresent test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_assets_present.moc"
