// The whack-a-mole window driven by real keys: its panel and menu, the field as the moles
// stand on it, the clock's start delay, judging keys (Num Lock off, Enter, Num Lock itself)
// and when keys are not judged, the level notice and 下一关, the key record, the cues, and
// the record of a game.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "store/practice_db.h"
#include "store/store_links.h"
#include "core/twips.h"
#include "drills/mole/mole_window.h"
#include "support/window_driver.h"
#include "ui/common/fonts.h"
#include "ui/common/picture.h"
#include "support/session_recording.h"
#include "ui/storage/recording.h"

namespace {
// Drives a MoleWindow through a WindowDriver fixture and checks what the window shows, plays and
// stores. The Mole helper builds the window for a fixed user and module, optionally with a
// practice database. Tests confirm the panel with Return and start a game with F2, advance the
// fake clock with tick, and send keypad keys for the moles' symbols. Scripted random draws from
// everythingDraw decide which symbols come up, and cues are checked by counting played wave paths.
// The key record is read from List1 and the history from 历史记录; keys are judged only after start,
// and time counts only after the idle beats. The sixteen symbols here, in this order, are the
// positions that everythingDraw indexes.
const QString kAllSymbols = QStringLiteral("0123456789.┛＋－*/");

// The random value that makes the "随机" range draw this symbol.
float everythingDraw(QChar symbol) { return (float(kAllSymbols.indexOf(symbol)) + 0.5f) / 16.0f; }

// Test fixture that owns one MoleWindow, with helpers that read its widgets by object name and
// drive it with keys and clock ticks.
struct Mole : WindowDriver<MoleWindow> {
    explicit Mole(bool withDatabase = false)
    {
        // Only the tests that read back 历史记录 or historyRows ask for the database.
        if (withDatabase)
            t.openPracticeDatabase();
        // User, class and module are set before the window is built, so the window is constructed
        // with them already in place.
        t.state.gUserClass = QStringLiteral("会计一班");
        t.state.gUserName = QStringLiteral("王小明");
        t.state.gModuleName = DrillName::Mole;
        open(new MoleWindow(t.ctx, &mainWindow));
    }

    QComboBox* list(const QString& name) const { return child<QComboBox>(name); }
    QString cell(int i) const { return text(QStringLiteral("LbZ(%1)").arg(i)); }
    const MoleGame& game() const { return w->game(); }
    // Counts how often the fake sound player played the path the context resolves for this wave,
    // so tests compare counts taken before and after a key.
    int waves(const char* wave) const { return int(t.sound.waves.count(t.ctx.path(QString::fromUtf8(wave)))); }
    // Packs the enabled state of the six actions cz(0)..cz(5) into a string of '1' and '0', e.g.
    // "110001" when only the first two and the last are enabled.
    QString menuStates() const
    {
        QString s;
        for (int i = 0; i < 6; ++i)
            s += child<QAction>(QStringLiteral("cz(%1)").arg(i))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // Reads the key record as the window lists it in List1, one string per line, rather than as
    // the game holds it.
    QStringList keyRecord() const
    {
        QStringList lines;
        auto* l = child<QListWidget>(QStringLiteral("List1"));
        for (int i = 0; i < l->count(); ++i)
            lines << l->item(i)->text();
        return lines;
    }

    // Confirms the panel with these entries and starts a game.
    void start(const QString& count = QStringLiteral("1"), const QString& placement = QStringLiteral("固定"),
               const QString& mode = QStringLiteral("通关模式"))
    {
        list(QStringLiteral("ComSL"))->setCurrentText(count);
        list(QStringLiteral("ComWz"))->setCurrentText(placement);
        list(QStringLiteral("ComMs"))->setCurrentText(mode);
        // Return confirms the open panel before F2 starts the game, so the chosen count, placement
        // and mode are in force for that game.
        key(Qt::Key_Return);
        key(Qt::Key_F2);
    }
    // The three idle beats, the fourth that starts the clock and the fifth that idles.
    void startClock()
    {
        // Zero-second ticks move the beat count without adding time, so the clock starts at a
        // reading of 0.
        for (int i = 0; i < 5; ++i)
            tick(0);
    }
    // The symbol's key on the keypad with Num Lock on.
    void press(QChar symbol)
    {
        static const QHash<char16_t, Qt::Key> operators = {
            {u'.', Qt::Key_Period}, {u'*', Qt::Key_Asterisk}, {u'/', Qt::Key_Slash},
            {u'＋', Qt::Key_Plus},  {u'－', Qt::Key_Minus},   {u'┛', Qt::Key_Enter}};
        // Digits map onto the contiguous Qt::Key_0..Key_9 range, e.g. '7' gives Key_0 + 7; ┛ is
        // sent as the keypad's Enter, not Return.
        const Qt::Key k = symbol.isDigit() ? Qt::Key(Qt::Key_0 + symbol.digitValue()) : operators.value(symbol.unicode());
        key(k, Qt::KeypadModifier);
    }
    // Always presses the right symbol for the chosen slot, so each call is one correct hit.
    void hit(int slot = 1) { press(game().mole(slot).Symbol); }
    void hits(int n)
    {
        for (int i = 0; i < n; ++i)
            hit();
    }
    // Level 1 cleared 67 s into the game: the level-cleared notice shows.
    void clearLevelOne()
    {
        start();
        startClock();
        tick(67);   // the mole escapes once: the level stands at -1
        // With the level at -1, 21 correct hits bring it to 20, the level score the notice then
        // reports.
        hits(21);
        // One more beat lets the window notice the cleared level and show its notice.
        tick(0);
    }
};
}   // namespace

class TestMoleWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so every window is measured with the same substituted
    // fonts.
    void initTestCase() { InstallFontSubstitutions(); }

    void opensWithItsPanelMenuAndTitle()
    {
        Mole m;
        QVERIFY(m.show());
        QCOMPARE(m.w->objectName(), QStringLiteral("frmDis"));
        QCOMPARE(m.w->size(), QSize(Tw(14955), Tw(10575)));
        QVERIFY(m.visible(QStringLiteral("FraCs")));
        QVERIFY(!m.child(QStringLiteral("PicBj"))->isEnabled());
        // Before any game only the first two actions and the last are enabled, matching 参数设置, 开始
        // and 返回 in the caption list below.
        QCOMPARE(m.menuStates(), QStringLiteral("110001"));
        QCOMPARE(m.text(QStringLiteral("LabCz")), QStringLiteral("操作"));
        auto* menu = m.child<QMenu>(QStringLiteral("caoz"));
        QVERIFY(menu);
        QStringList captions;
        for (QAction* a : menu->actions())
            captions << a->text();
        QCOMPARE(captions, (QStringList{"参数设置", "开始", "暂停", "停止", "查看", "返回"}));
        QVERIFY(!m.child(QStringLiteral("ComBackColor")));
        QCOMPARE(m.child(QStringLiteral("LbJdK"))->width(), Tw(4635));
        // The status bar leaves the minimise label uncovered.
        QVERIFY(m.child(QStringLiteral("FraZt"))->geometry().right() < m.child(QStringLiteral("LabKz(1)"))->x());
        QCOMPARE(m.text(QStringLiteral("labBt")), QStringLiteral("打地鼠"));
        QVERIFY(m.visible(QStringLiteral("labBt")));
        QCOMPARE(m.text(QStringLiteral("Label3(1)")), QStringLiteral("1. “┛”：表示回车键"));
        // 36 cells, and none shows a symbol before a game has begun.
        for (int i = 0; i < 36; ++i)
            QVERIFY(m.cell(i).isEmpty());

        // The minutes count only against the clock.
        QVERIFY(!m.visible(QStringLiteral("FraMs")));
        m.list(QStringLiteral("ComMs"))->setCurrentText(QStringLiteral("限时模式"));
        QVERIFY(m.visible(QStringLiteral("FraMs")));
    }

    void escapeOnTheLoadPanelPutsBackTheDefaults()
    {
        Mole m;
        QVERIFY(m.show());
        m.list(QStringLiteral("ComMs"))->setCurrentText(QStringLiteral("限时模式"));
        m.child<QLineEdit>(QStringLiteral("TxtSj"))->setText(QStringLiteral("9"));
        m.list(QStringLiteral("ComFw"))->setCurrentText(QStringLiteral("水平"));
        m.list(QStringLiteral("ComSL"))->setCurrentText(QStringLiteral("0-随机"));
        m.list(QStringLiteral("ComWz"))->setCurrentText(QStringLiteral("随机"));
        // Escape leaves every change made above and puts back each entry's default instead.
        m.key(Qt::Key_Escape);
        QVERIFY(!m.visible(QStringLiteral("FraCs")));
        QCOMPARE(m.menuStates(), QStringLiteral("110001"));
        QCOMPARE(m.list(QStringLiteral("ComMs"))->currentText(), QStringLiteral("通关模式"));
        QVERIFY(!m.child(QStringLiteral("FraMs"))->isVisibleTo(m.w));
        QCOMPARE(m.child<QLineEdit>(QStringLiteral("TxtSj"))->text(), QStringLiteral("5"));
        QCOMPARE(m.list(QStringLiteral("ComFw"))->currentText(), QStringLiteral("随机"));
        QCOMPARE(m.list(QStringLiteral("ComSL"))->currentText(), QStringLiteral("1"));
        QCOMPARE(m.list(QStringLiteral("ComWz"))->currentText(), QStringLiteral("固定"));

        // Opened again, the panel remembers "0-随机" as a count of 0 and puts it back.
        m.key(Qt::Key_F1);
        m.list(QStringLiteral("ComSL"))->setCurrentText(QStringLiteral("0-随机"));
        // Return stores the count, so gItemCount becomes 0 for "0-随机", and that stored value is
        // what Escape restores after the next change.
        m.key(Qt::Key_Return);
        m.key(Qt::Key_F1);
        QCOMPARE(m.t.state.gItemCount, int16_t(0));
        m.list(QStringLiteral("ComSL"))->setCurrentText(QStringLiteral("2"));
        m.key(Qt::Key_Escape);
        QCOMPARE(m.list(QStringLiteral("ComSL"))->currentText(), QStringLiteral("0-随机"));
    }

    void settingsOkAndStartShowTheFieldOfThePlacement()
    {
        Mole m;
        // Field pictures of their own shapes, so the test can tell them apart.
        QDir().mkpath(m.t.dir.path() + QStringLiteral("/image"));
        // A 4×2 picture stands for MouseMap1 and a 2×4 one for MouseMap2, so the pixmap size tells
        // which field is shown.
        QImage(4, 2, QImage::Format_RGB32).save(m.t.dir.path() + QStringLiteral("/image/MouseMap1.jpg"));
        QImage(2, 4, QImage::Format_RGB32).save(m.t.dir.path() + QStringLiteral("/image/MouseMap2.jpg"));
        QVERIFY(m.show());
        auto* field = m.child<QLabel>(QStringLiteral("PicBj"));
        m.list(QStringLiteral("ComWz"))->setCurrentText(QStringLiteral("随机"));
        m.list(QStringLiteral("ComMs"))->setCurrentText(QStringLiteral("限时模式"));
        m.key(Qt::Key_Return);
        // Random placement shows MouseMap2, and confirming 限时模式 sets gGameMode to 1.
        QCOMPARE(field->pixmap().size(), QSize(2, 4));
        QCOMPARE(m.t.state.gGameMode, int16_t(1));
        m.key(Qt::Key_F1);
        m.list(QStringLiteral("ComWz"))->setCurrentText(QStringLiteral("固定"));
        m.key(Qt::Key_Return);
        QCOMPARE(field->pixmap().size(), QSize(4, 2));
        m.start(QStringLiteral("1"), QStringLiteral("随机"));
        QCOMPARE(field->pixmap().size(), QSize(2, 4));
    }

    void fixedPlacementPutsFiveOnItsKeyAndZeroOnTheWideKey()
    {
        Mole m;
        QVERIFY(m.show());
        // The two scripted draws make the first mole show 5 and the second show 0.
        m.t.random.script = {everythingDraw(u'5'), everythingDraw(u'0')};
        m.start(QStringLiteral("2"));
        QCOMPARE(m.cell(14), QStringLiteral("5"));
        QCOMPARE(m.cell(25), QStringLiteral("0"));
        // The keypad's 0 is a wide key: its cell moves one cell to the left and down.
        QCOMPARE(m.child(QStringLiteral("LbZ(25)"))->pos(), QPoint(Tw(5895 - 570), Tw(5970 + 200)));
        // Each mole image sits 100 left of and 90 above its cell, as the offsets of both images
        // show.
        QCOMPARE(m.child(QStringLiteral("ImgDs(0)"))->pos(), QPoint(Tw(6105 - 100), Tw(3495 - 90)));
        QCOMPARE(m.child(QStringLiteral("ImgDs(1)"))->pos(), QPoint(Tw(5895 - 570 - 100), Tw(5970 + 200 - 90)));
        QVERIFY(m.visible(QStringLiteral("ImgDs(1)")));
        // With a count of 2, the third image stays hidden.
        QVERIFY(!m.visible(QStringLiteral("ImgDs(2)")));
        // Both came up at one clock reading: slot 1 counts as the oldest and shows red.
        QCOMPARE(m.child(QStringLiteral("LbZ(14)"))->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(m.child(QStringLiteral("LbZ(25)"))->palette().color(QPalette::WindowText) != QColor(255, 0, 0));
    }

    void threeMolesNeverShareASymbolOrACell_data()
    {
        QTest::addColumn<QString>("placement");
        QTest::newRow("fixed") << "固定";
        QTest::newRow("random") << "随机";
    }
    void threeMolesNeverShareASymbolOrACell()
    {
        QFETCH(QString, placement);
        Mole m;
        QVERIFY(m.show());
        m.start(QStringLiteral("3"), placement);
        m.startClock();
        // Thirty rounds, of which rounds 0, 5, …, 25 let every mole escape; the rest hit slot
        // round % 3 + 1, e.g. round 4 hits slot 2, so every slot is replaced many times.
        for (int round = 0; round < 30; ++round) {
            if (round % 5 == 0)
                m.tick(3.7);   // every mole escapes and comes up again
            else
                m.hit(round % 3 + 1);
            QSet<QString> symbols;
            QSet<QString> moles;
            for (int i = 0; i < 36; ++i)
                if (!m.cell(i).isEmpty())
                    symbols << m.cell(i);
            for (int i = 0; i < 3; ++i) {
                const QPoint p = m.child(QStringLiteral("ImgDs(%1)").arg(i))->pos();
                moles << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
            }
            // Three distinct symbols among the cells and three distinct image positions mean no
            // two moles ever shared a symbol or a cell.
            QCOMPARE(symbols.size(), 3);
            QCOMPARE(moles.size(), 3);
        }
    }

    void clockStartsOnTheFourthTick()
    {
        Mole m;
        QVERIFY(m.show());
        m.start();
        // Half a second each passes on these three beats, but the clock still reads 0:0.
        for (int i = 0; i < 3; ++i) {
            m.tick(0.5);
            QCOMPARE(m.text(QStringLiteral("LbTim")), QStringLiteral("0:0 / 5"));
        }
        m.tick(0.5);   // the clock starts here
        m.tick(1);     // the fifth beat idles
        QCOMPARE(m.text(QStringLiteral("LbTim")), QStringLiteral("0:0 / 5"));
        m.tick(1);
        // The clock started at the fourth beat, and the fifth beat's second was idle; only the
        // sixth beat's second, plus the idle one now counted, give 0:2.
        QCOMPARE(m.text(QStringLiteral("LbTim")), QStringLiteral("0:2 / 5"));
        QCOMPARE(m.w->game().counts().duration, QStringLiteral("0:2"));
    }

    void sevenHitsOnTheKeypadWithNumLockOnOrOffAndOnTheMainKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::newRow("keypad 7") << int(Qt::Key_7) << true;
        QTest::newRow("Home: keypad 7 with Num Lock off") << int(Qt::Key_Home) << true;
        QTest::newRow("7 on the main keyboard") << int(Qt::Key_7) << false;
    }
    void sevenHitsOnTheKeypadWithNumLockOnOrOffAndOnTheMainKeyboard()
    {
        QFETCH(int, key);
        QFETCH(bool, keypad);
        Mole m;
        QVERIFY(m.show());
        m.t.random.script = {everythingDraw(u'7')};
        m.start();
        QCOMPARE(m.cell(7), QStringLiteral("7"));
        const int chords = m.waves("\\sound\\chord.wav");
        // Keypad 7, keypad Home and the main keyboard's 7 are all judged as the symbol 7, even
        // before the clock has started.
        m.key(Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);   // during the idle beats
        QCOMPARE(m.text(QStringLiteral("LabZq")), QStringLiteral("√ 1"));
        QCOMPARE(m.text(QStringLiteral("LbFs")), QStringLiteral("1分"));
        QCOMPARE(m.game().keyRecord().last(), QStringLiteral("√ +1 7"));
        QCOMPARE(m.waves("\\sound\\chord.wav"), chords + 1);
        // The hit mole is replaced at once, so cell 7 no longer shows 7.
        QVERIFY(m.cell(7).isEmpty());   // the mole came up with another symbol
    }

    void enterIsJudgedAsTheEnterSymbol_data()
    {
        QTest::addColumn<QChar>("shown");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("wrong");
        QTest::newRow("a mole shows ┛") << QChar(u'┛') << "√ +1 ┛" << "√ 1" << "×0";
        // With no ┛ on the field, Return counts as a wrong ┛ worth -1. Counts of zero show without
        // a space, as in "√0" and "×0".
        QTest::newRow("no mole shows ┛") << QChar(u'7') << "× -1 ┛" << "√0" << "× 1";
    }
    void enterIsJudgedAsTheEnterSymbol()
    {
        QFETCH(QChar, shown);
        QFETCH(QString, record);
        QFETCH(QString, right);
        QFETCH(QString, wrong);
        Mole m;
        QVERIFY(m.show());
        m.t.random.script = {everythingDraw(shown)};
        m.start();
        m.key(Qt::Key_Return);
        QCOMPARE(m.game().keyRecord().last(), record);
        QCOMPARE(m.text(QStringLiteral("LabZq")), right);
        QCOMPARE(m.text(QStringLiteral("LabCw")), wrong);
        // Return is judged as a key here, since no notice was open for it to answer.
        QVERIFY(m.w->clockRunning());   // no notice was answered
    }

    void numLockCostsAHundredAndGoesNoFurther()
    {
        Mole m;
        QVERIFY(m.show());
        m.start();
        m.key(Qt::Key_NumLock);
        QCOMPARE(m.game().keyRecord().last(), QStringLiteral("× -100 num"));
        QCOMPARE(m.text(QStringLiteral("LbFs")), QStringLiteral("-100分"));
        QCOMPARE(m.text(QStringLiteral("LabCw")), QStringLiteral("× 1"));
        QCOMPARE(m.waves("\\sound\\1.wav"), 1);
        // Letters and Tab are no keys of the game.
        m.key(Qt::Key_A);
        m.key(Qt::Key_Tab);
        // Letters and Tab add no line to the key record.
        QCOMPARE(m.game().keyRecord().size(), 1);
    }

    void keysAreNotJudgedWhileANoticeShows_data()
    {
        QTest::addColumn<bool>("levelNotice");
        QTest::newRow("pause") << false;
        QTest::newRow("level cleared") << true;
    }
    void keysAreNotJudgedWhileANoticeShows()
    {
        QFETCH(bool, levelNotice);
        Mole m;
        QVERIFY(m.show());
        // The 水平 range keeps ┛ off the field, so the later Return goes to the notice and is not
        // judged as a key.
        m.list(QStringLiteral("ComFw"))->setCurrentText(QStringLiteral("水平"));   // no ┛: Enter answers
        if (levelNotice) {
            m.clearLevelOne();
        } else {
            m.start();
            m.key(Qt::Key_F3);
        }
        QVERIFY(m.visible(QStringLiteral("PicGg")));
        const int lines = int(m.game().keyRecord().size());
        const QString score = m.text(QStringLiteral("LbFs"));
        m.press(m.game().mole(1).Symbol);
        // Chooses a digit other than slot 1's symbol, so this press would be a wrong key if it
        // were judged.
        m.press(m.game().mole(1).Symbol == u'1' ? u'2' : u'1');
        m.key(Qt::Key_NumLock);
        // Neither the right key, the wrong key nor Num Lock changes the key record or the score
        // while PicGg shows.
        QCOMPARE(int(m.game().keyRecord().size()), lines);
        QCOMPARE(m.text(QStringLiteral("LbFs")), score);
        QVERIFY(m.visible(QStringLiteral("PicGg")));
    }

    void levelClearedNoticeThenNextLevel()
    {
        Mole m;
        QVERIFY(m.show());
        m.clearLevelOne();
        QVERIFY(!m.w->clockRunning());
        QCOMPARE(m.text(QStringLiteral("LabGg(6)")), QStringLiteral("过关通告"));
        QCOMPARE(m.text(QStringLiteral("LabGg(0)")), QStringLiteral("恭喜您"));
        QCOMPARE(m.text(QStringLiteral("LabGg(1)")), QStringLiteral("顺利通过了第1关"));
        QCOMPARE(m.text(QStringLiteral("LabGg(2)")), QStringLiteral("本关得分：20"));
        // The 67 seconds ticked in clearLevelOne show as 1分7.
        QCOMPARE(m.text(QStringLiteral("LabGg(3)")), QStringLiteral("本关用时：1分7"));
        QCOMPARE(m.child<ImageButton>(QStringLiteral("ImgGg(0)"))->tag(), QStringLiteral("下一关"));
        QVERIFY(m.visible(QStringLiteral("ImgKJ")));
        QVERIFY(!m.visible(QStringLiteral("ImgCmd(2)")));

        // The notice stays open a minute: neither the clock nor the moles count it.
        m.t.clock.advance(60);
        const int spawns = m.waves("\\sound\\0.wav");
        m.key(Qt::Key_Return);   // 下一关
        QVERIFY(m.w->clockRunning());
        QVERIFY(!m.visible(QStringLiteral("PicGg")));
        QVERIFY(m.visible(QStringLiteral("ImgCmd(2)")));
        QCOMPARE(m.text(QStringLiteral("LbGuan")), QStringLiteral("第2关"));
        // Answering 下一关 brings a mole up, so 0.wav plays once more.
        QCOMPARE(m.waves("\\sound\\0.wav"), spawns + 1);
        QCOMPARE(m.game().LevelScore(), 0);
        m.tick(0.5);
        // The reading stays at one minute and some seconds, not two, so the minute the notice
        // stayed open was not counted.
        QCOMPARE(m.text(QStringLiteral("LbTim")), QStringLiteral("1:8 / 5"));
        QCOMPARE(m.text(QStringLiteral("LabPao")), QStringLiteral("1 ↓"));
    }

    void stopPlaysNoWaveTheOtherCommandsTheirCue()
    {
        Mole m;
        QVERIFY(m.show());
        // Confirming the panel plays no cue, so the single 3.wav comes from Start.
        m.start();   // the panel's OK is no command: Start's cue only
        QCOMPARE(m.waves("\\sound\\3.wav"), 1);
        m.key(Qt::Key_F3);
        QCOMPARE(m.waves("\\sound\\3.wav"), 2);
        const int beforeStop = int(m.t.sound.waves.size());
        m.key(Qt::Key_F4);
        // F4 adds no wave at all, while F3 and F6 each play 3.wav.
        QCOMPARE(int(m.t.sound.waves.size()), beforeStop);
        QCOMPARE(m.text(QStringLiteral("LabGg(6)")), QStringLiteral("游戏结束"));
        // After Stop, the fifth action is enabled as well, and the field takes input.
        QCOMPARE(m.menuStates(), QStringLiteral("110011"));
        QVERIFY(m.child(QStringLiteral("PicBj"))->isEnabled());
        m.key(Qt::Key_F6);   // the key record, shown
        QCOMPARE(m.waves("\\sound\\3.wav"), 3);
        QVERIFY(m.visible(QStringLiteral("FraCk")));
    }

    void f1DoesNothingWhileAGameRunsOrIsPaused()
    {
        Mole m;
        QVERIFY(m.show());
        m.start();
        const int waves = int(m.t.sound.waves.size());
        m.key(Qt::Key_F1);
        QVERIFY(!m.visible(QStringLiteral("FraCs")));
        m.key(Qt::Key_F3);
        m.key(Qt::Key_F1);
        QVERIFY(!m.visible(QStringLiteral("FraCs")));
        // Both F1 presses are ignored, and the only cue played is the pause's.
        QCOMPARE(int(m.t.sound.waves.size()), waves + 1);   // the pause's cue only
    }

    void gameEndedByItsBeatTakesNoKeysAndF2StartsAnother()
    {
        Mole m(true);
        QVERIFY(m.show());
        // A time limit of 0 with 限时模式 ends the game at the clock's first reading.
        m.child<QLineEdit>(QStringLiteral("TxtSj"))->setText(QStringLiteral("0"));
        m.start(QStringLiteral("1"), QStringLiteral("固定"), QStringLiteral("限时模式"));
        // The fourth beat starts the clock and ends the game in the same step.
        for (int i = 0; i < 4; ++i)
            m.tick(0);   // no time at all: up at the first clock reading
        QCOMPARE(m.text(QStringLiteral("LabGg(6)")), QStringLiteral("游戏结束"));
        QCOMPARE(m.menuStates(), QStringLiteral("110011"));
        m.press(m.game().mole(1).Symbol);
        // The ended game takes no keys, so its key record stays empty.
        QCOMPARE(m.game().keyRecord().size(), 0);
        m.key(Qt::Key_F2);   // the ended game is recorded, a new one begins
        // F2 writes the ended game to the history before the new game begins, giving one row.
        QCOMPARE(m.historyRows(), 1);
        QVERIFY(m.w->clockRunning());
        QCOMPARE(m.text(QStringLiteral("LbGuan")), QStringLiteral("第1关"));
        QVERIFY(!m.visible(QStringLiteral("labBt")));
    }

    void keyRecordListsEveryGameSinceTheWindowOpened()
    {
        Mole m(true);
        QVERIFY(m.show());
        m.t.random.script = {everythingDraw(u'7'), everythingDraw(u'8')};
        m.start();
        m.press(u'7');
        m.key(Qt::Key_F4);
        // Return answers the stop notice with 再见, which shows both the key record and the title.
        m.key(Qt::Key_Return);   // 再见: the record shows
        QVERIFY(m.visible(QStringLiteral("FraCk")));
        QVERIFY(m.visible(QStringLiteral("labBt")));
        QCOMPARE(m.keyRecord(), QStringList{"√ +1 7"});
        m.key(Qt::Key_F2);
        QVERIFY(!m.visible(QStringLiteral("FraCk")));
        m.key(Qt::Key_NumLock);
        m.key(Qt::Key_F4);
        m.key(Qt::Key_F6);
        // The record keeps lines from both games played since the window opened, in order.
        QCOMPARE(m.keyRecord(), (QStringList{"√ +1 7", "× -100 num"}));
        // F6 hides the key record when it is already shown.
        m.key(Qt::Key_F6);
        QVERIFY(!m.visible(QStringLiteral("FraCk")));
    }

    // The game's heartbeat is the real timer's: every 500 ms from Start, and again after
    // 下一关 once the notice held it.
    void theTimerBeatsEveryHalfSecond()
    {
        Mole m;
        QVERIFY(m.show());
        auto* timer = m.child<QTimer>(QStringLiteral("Timer1"));
        m.clearLevelOne();
        QVERIFY(m.visible(QStringLiteral("PicGg")));
        // The level notice stops the timer, which is why its minute was not counted.
        QVERIFY(!timer->isActive());
        m.key(Qt::Key_Return);   // 下一关
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 500);
        m.key(Qt::Key_F4);
        m.key(Qt::Key_Return);   // 再见
        m.key(Qt::Key_F2);
        // A new game after 再见 restarts the timer at the same 500 ms interval.
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 500);
    }

    void farewellRecordsTheGameWithItsLevel()
    {
        Mole m(true);
        QVERIFY(m.show());
        m.list(QStringLiteral("ComFw"))->setCurrentText(QStringLiteral("水平"));
        m.clearLevelOne();
        m.key(Qt::Key_Return);   // 下一关
        // Three more hits on level 2 add 3 right keys to level 1's 21.
        m.hits(3);
        // Two seconds on level 2 bring the duration to 67 + 2 = 69 s, shown as 1:9.
        m.tick(2);
        m.key(Qt::Key_F4);
        QCOMPARE(m.text(QStringLiteral("LabGg(0)")), QStringLiteral(" 范围：水平"));
        m.key(Qt::Key_Return);   // 再见
        QVERIFY(!m.visible(QStringLiteral("FraZt")));
        const QueryResult r = m.t.store.gConn.query(
            QStringLiteral("SELECT 考试形式, 考试范围, 考试难度, 持续时间, 对, 错, 成绩 FROM 历史记录"));
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.value(0, QStringLiteral("考试形式")).toString(), QStringLiteral("打地鼠"));
        QCOMPARE(r.value(0, QStringLiteral("考试范围")).toString(), QStringLiteral("水平"));
        // The game ended on level 2, and the row names it as the history writes a game's level.
        QCOMPARE(m.t.state.gLevel, int16_t(2));
        // Writes a second row for the same counts through the shared session recorder, so the two
        // 考试难度 values can be compared.
        QVERIFY(RecordTestSession(m.t.ctx, m.w->game().counts()));
        const QueryResult both = m.t.store.gConn.query(QStringLiteral("SELECT 考试难度 FROM 历史记录"));
        QCOMPARE(both.rows[0][0].toString(), both.rows[1][0].toString());
        QCOMPARE(r.value(0, QStringLiteral("持续时间")).toString(), QStringLiteral("1:9"));
        // 21 + 3 = 24 right keys and no wrong ones.
        QCOMPARE(r.value(0, QStringLiteral("对")).toInt(), 24);
        QCOMPARE(r.value(0, QStringLiteral("错")).toInt(), 0);
        // The score is the -1 from the escape plus 24 hits, which is 23.
        QCOMPARE(r.value(0, QStringLiteral("成绩")).toDouble(), 23.0);
        // The whole row, as the history shows it.
        const QueryResult row = m.t.store.gConn.query(QStringLiteral(
            "SELECT 班级, 姓名, 考试形式, 模块, 考试范围, 考试难度, 整数位数, 小数位数, 记录时间, 持续时间, 对, 错, "
            "成绩 FROM 历史记录 ORDER BY rowid LIMIT 1"));
        QStringList shown;
        for (const QVariant& v : row.rows[0])
            shown << v.toString();
        // 考试难度 holds the level as 第2关, and the two digit columns are 0 for this game.
        QCOMPARE(shown, (QStringList{"会计一班", "王小明", "打地鼠", "练习", "水平", "第2关", "0", "0", "03月07日",
                                     "1:9", "24", "0", "23"}));
    }
};

// Builds the Qt test runner's main, which creates the application and runs every private slot
// above.
QTEST_MAIN(TestMoleWindow)
#include "test_mole_window.moc"
