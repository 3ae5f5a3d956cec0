// The penguin game's rules without a window: the speed rule, making and moving penguins,
// judging the entry box, levels in both modes, the clock and the end of a game.
#include <QTest>

#include "core/keys.h"
#include "core/session_clock.h"
#include "drills/penguin/penguin_rules.h"
#include "support/fakes.h"

namespace {
using namespace PenguinField;

// Builds a panel from the three fields most tests vary and leaves every other field at its
// default. Mode 0 with two penguins is the setup used when a test needs no particular settings.
PenguinPanel panel(int mode, int count, int direction = 0)
{
    PenguinPanel p;
    p.mode = mode;
    p.count = count;
    p.direction = direction;
    return p;
}

// A game started at 08:00 on a fake clock; ticks advance the clock first.
struct Game {
    // Declared before game because members are constructed in declaration order, and game is built
    // from t's state and random source.
    TestContext t;
    // The frame's clock: started with the game, held and released around it.
    SessionClock clock;
    // Built from the fake context's session state and scripted random source, so the game's writes
    // to the state can be read back through t.state.
    PenguinGame game{t.state, t.random};

    // The draws are scripted before start because start already draws: the random count and each
    // penguin's heading, place, figure and colour. The frame clock starts after the game, so
    // elapsed time counts from the moment the game began.
    explicit Game(const PenguinPanel& p = panel(0, 2), std::initializer_list<float> script = {})
    {
        t.random.script.assign(script.begin(), script.end());
        game.start(p);
        clock.start(t.clock.steady);
    }
    // Pauses the frame clock at the current fake time and pauses the game too. The held-clock test
    // shows that a held game judges nothing and records nothing.
    void hold()
    {
        clock.hold(t.clock.steady);
        game.hold();
    }
    // Takes an absolute time on the fake steady clock, not a duration, before releasing the game.
    void release(double at)
    {
        clock.release(at);
        game.release();
    }
    // Every draw from now on gives `value`, so every step is the same length.
    void drawAlways(float value) { t.random.script.assign(5000, value); }
    // Advances the fake clock before asking for elapsed time, so tick(83) hands the game 83 s more
    // than the previous tick did.
    PenguinTickResult tick(double seconds = 0.5)
    {
        t.clock.advance(seconds);
        return game.tick(clock.elapsed(t.clock.steady));
    }
    // Each round forces penguin 0's figure to "1" and types "1", which must hit penguin 0. The hit
    // remakes that penguin, so the figure is set again before every round. Each hit adds 1 to both
    // the score and the level score.
    void hit(int times)
    {
        for (int k = 0; k < times; ++k) {
            game.setFigure(0, QStringLiteral("1"));
            QCOMPARE(game.textChanged(u"1"), 0);
        }
    }
    // Each Enter on an empty box is one wrong entry worth -1, so wrong(11) drives the score to
    // -11.
    void wrong(int times)
    {
        for (int k = 0; k < times; ++k)
            QVERIFY(game.wrongEntry(QString()));
    }
    // Level mode: pass level 1 and answer "下一关".
    void reachLevelTwo()
    {
        hit(20);
        QCOMPARE(tick().end, PenguinTickEnd::LevelPassed);
        QVERIFY(game.nextLevel());
        QCOMPARE(t.state.gLevel, int16_t(2));
    }
};
}   // namespace

// Each slot checks one rule of PenguinGame or its free functions. The game runs on the fake
// context, so time and random draws are scripted.
class TestPenguinRules : public QObject {
    Q_OBJECT
private slots:
    // The rows pin the speed rule. Each level above 1 takes 50 ms off: level 1 gives 535 and level
    // 10 gives 85. The level score moves the interval by whole twentieths, truncated toward zero,
    // so 19 and -19 change nothing, 20 takes 1 ms off and -25 adds 1.
    void speedRule_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("intDigits");
        QTest::addColumn<int>("decDigits");
        QTest::addColumn<int>("levelScore");
        QTest::addColumn<int>("interval");
        QTest::newRow("level 1, one penguin, random digits") << 1 << 1 << 0 << 9 << 0 << 535;
        // With five penguins and random digits the start test expects 735 ms, so these digit
        // settings add 10 ms on top.
        QTest::newRow("five penguins, 7 and 2 digits") << 1 << 5 << 7 << 2 << 0 << 745;
        QTest::newRow("level 10") << 10 << 1 << 0 << 9 << 0 << 85;
        QTest::newRow("level score -25 adds 1 ms") << 1 << 1 << 0 << 9 << -25 << 536;
        QTest::newRow("level score 19 subtracts nothing") << 1 << 1 << 0 << 9 << 19 << 535;
        QTest::newRow("level score -19 adds nothing") << 1 << 1 << 0 << 9 << -19 << 535;
        QTest::newRow("level score 20 subtracts 1 ms") << 1 << 1 << 0 << 9 << 20 << 534;
        QTest::newRow("no digits at all") << 1 << 1 << 1 << 0 << 0 << 505;
        // However large the level or the level score, the interval never drops below
        // kFastestTickMs.
        QTest::newRow("level 10, high level score: the fastest tick") << 10 << 1 << 0 << 9 << 10000 << kFastestTickMs;
        QTest::newRow("level 11 would be 0 ms") << 11 << 1 << 1 << 0 << 0 << kFastestTickMs;
    }
    // Only the four state fields the rule reads are set; everything else in the SessionState stays
    // at its default.
    void speedRule()
    {
        QFETCH(int, level);
        QFETCH(int, count);
        QFETCH(int, intDigits);
        QFETCH(int, decDigits);
        QFETCH(int, levelScore);
        QFETCH(int, interval);
        SessionState s;
        s.gLevel = int16_t(level);
        s.gItemCount = int16_t(count);
        s.gIntDigits = int16_t(intDigits);
        s.gDecDigits = int16_t(decDigits);
        QCOMPARE(TickIntervalMs(s, levelScore), interval);
    }

    // The threshold is 20 * 2^(level-1): level 3 needs 20 * 4 = 80 and level 10 needs 20 * 512 =
    // 10240.
    void levelThresholdsDoubleFromTwenty()
    {
        QCOMPARE(LevelThreshold(1), 20);
        QCOMPARE(LevelThreshold(3), 80);
        QCOMPARE(LevelThreshold(10), 10240);
    }

    // Mode 1 is the time-limit mode. Start copies the panel into the session state and fills in
    // what the panel leaves out: 5 minutes, and random digits stored as 0 and 9. It also sets
    // level 1 and writes the first key record line.
    void startTakesSettingsAndResetsTheGame()
    {
        Game g(panel(1, 5, 2));
        const SessionState& s = g.t.state;
        QCOMPARE(s.gGameMode, int16_t(1));
        QCOMPARE(s.gRangeName, QStringLiteral("随机"));
        QCOMPARE(s.RangeNames[0], QStringLiteral("1"));
        QCOMPARE(s.gTrainMinutes, 5.0f);
        QCOMPARE(s.gIntDigits, int16_t(0));
        QCOMPARE(s.gDecDigits, int16_t(9));
        QCOMPARE(s.gItemCount, int16_t(5));
        QCOMPARE(s.gLevel, int16_t(1));
        QCOMPARE(g.game.directionSetting(), 2);
        QCOMPARE(g.game.penguinCount(), 5);
        QCOMPARE(g.game.keyRecord(), QStringList{QStringLiteral("第1关")});
        const PenguinStatus& st = g.game.status();
        // Start writes the counters with an ordinary blank.
        QCOMPARE(st.score, QStringLiteral("0分"));
        QCOMPARE(st.right, QStringLiteral("√ 0"));
        QCOMPARE(st.wrong, QStringLiteral("× 0"));
        QCOMPARE(st.escaped, QStringLiteral("↓ 0"));
        QCOMPARE(st.level, QStringLiteral("第1关"));
        // The clock text is elapsed minutes:seconds over the time limit in minutes, without zero
        // padding.
        QCOMPARE(st.clock, QStringLiteral("0:0 / 5"));
        QCOMPARE(st.progressWidthTw, 1);
        // One penguin at level 1 with random digits gives 535 ms, and each of the four extra
        // penguins adds 50.
        QCOMPARE(g.game.intervalMs(), 500 + 35 + 200);
        QVERIFY(g.game.judging());
    }

    // An exam may start the game on a later level (1..10): its caption, key record and speed.
    void aGameStartsOnItsFirstLevel()
    {
        // Each pair is the requested first level and the level the game must use. 4 is kept, 0
        // rises to 1 and 12 drops to 10.
        for (const auto& [firstLevel, level] : {std::pair{4, 4}, {0, 1}, {12, 10}}) {
            PenguinPanel p = panel(0, 2);
            p.firstLevel = firstLevel;
            Game g(p);
            QCOMPARE(int(g.t.state.gLevel), level);
            QCOMPARE(g.game.status().level, QStringLiteral("第%1关").arg(level));
            QCOMPARE(g.game.keyRecord(), QStringList{QStringLiteral("第%1关").arg(level)});
            QCOMPARE(g.game.intervalMs(), TickIntervalMs(g.t.state, 0));
            // Two penguins at level 1 tick every 585 ms, so any later first level must give a
            // shorter interval.
            QVERIFY(g.game.intervalMs() < 500 + 35 + 50 || level == 1);
        }
    }

    // A panel count of 0 means a random count. A draw from 0 up to just below 1 maps onto 1..8.
    void randomCountDrawsOneToEight_data()
    {
        QTest::addColumn<float>("draw");
        QTest::addColumn<int>("count");
        QTest::newRow("lowest draw") << 0.0f << 1;
        QTest::newRow("highest draw") << 0.999f << 8;
    }
    void randomCountDrawsOneToEight()
    {
        QFETCH(float, draw);
        QFETCH(int, count);
        // The first scripted draw decides the count, before any penguin is made.
        Game g(panel(0, 0), {draw});
        QCOMPARE(int(g.t.state.gItemCount), count);
        QCOMPARE(g.game.penguinCount(), count);
    }

    // Direction, place, figure, colour: the draws in that order.
    void makingAPenguinDrawsInOrder()
    {
        PenguinPanel p = panel(0, 1);
        p.intDigits = 7;   // "1"
        p.decDigits = 3;   // "0"
        Game g(p, {0.5f, 0.5f, 0.5f, 0.999f, 0.999f, 0.5f});
        const Penguin& q = g.game.penguin(0);
        QCOMPARE(q.heading, Heading::Right);
        QCOMPARE(q.left, 0);
        QCOMPARE(q.top, 4262 + kTopTw);
        QCOMPARE(q.figure, QStringLiteral("5"));
        QCOMPARE(q.colour.red, 155);
        QCOMPARE(q.colour.green, 154);
        QCOMPARE(q.colour.blue, 77);
        // The picture sits 195 twips left of the penguin and 255 above its top. The escape test
        // checks the same offset again after a remake.
        QCOMPARE(q.pictureLeft(), -195);
        QCOMPARE(q.pictureTop(), q.top - 255);
    }

    void penguinEscapesOnTick_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<float>("draw");
        QTest::addColumn<int>("startLeft");
        QTest::addColumn<int>("ticks");
        // Down from 585, escaping past 9510: 91 steps of 99, 179 of 50.
        QTest::newRow("down, steps of 99") << 1 << 0.999f << -1 << 91;
        // With 50, step 178 reaches 9485 and step 179 reaches 9535, the first position past 9510.
        QTest::newRow("down, steps of 50") << 1 << 0.0f << -1 << 179;
        // Left from 15190, escaping past -1425.
        QTest::newRow("left, steps of 50") << 3 << 0.0f << kLeftStartTw << 333;
        // With 99, step 167 reaches -1343 and step 168 reaches -1442. A right walker starting from
        // 0 with steps of 50 is at 15350 after 307 steps and passes 15390 at step 308, reaching
        // 15400.
        QTest::newRow("left, steps of 99") << 3 << 0.999f << kLeftStartTw << 168;
        // Right from 0, escaping only past 15390, wholly outside the window.
        QTest::newRow("right, steps of 50") << 2 << 0.0f << 0 << 308;
    }
    void penguinEscapesOnTick()
    {
        QFETCH(int, direction);
        QFETCH(float, draw);
        QFETCH(int, startLeft);
        QFETCH(int, ticks);
        // The panel direction fixes the heading: in these rows 1 is down, 2 is right and 3 is
        // left. A down penguin starts at kTopTw; the others start at their left edge.
        Game g(panel(0, 1, direction));
        g.drawAlways(draw);
        const Penguin& q = g.game.penguin(0);
        if (direction == 1)
            QCOMPARE(q.top, kTopTw);
        else
            QCOMPARE(q.left, startLeft);

        // The first ticks-1 ticks must remake nothing and count no escape. The next tick is the
        // step that carries the penguin past its bound.
        for (int k = 1; k < ticks; ++k)
            QCOMPARE(g.tick(0.1).remade, 0u);
        QCOMPARE(g.game.escapedCount(), 0);
        // Setting the figure just before the escaping tick proves the record takes the figure held
        // at the moment of escape.
        g.game.setFigure(0, QStringLiteral("7788"));
        const PenguinTickResult r = g.tick(0.1);
        QCOMPARE(r.end, PenguinTickEnd::GoesOn);
        QCOMPARE(r.remade, 1u);
        QCOMPARE(g.game.escapedCount(), 1);
        // The escaped figure is recorded before its new one replaces it.
        QCOMPARE(g.game.keyRecord().last(), QStringLiteral("↓　 -1 7788"));
        QVERIFY(q.figure != QStringLiteral("7788"));
        QCOMPARE(g.game.status().escaped, QStringLiteral("↓　1"));
        // An escape costs 1 point in both the score and the level score. Status texts written
        // after start put a full-width blank after the sign.
        QCOMPARE(g.game.status().score, QStringLiteral("-1分"));
        QCOMPARE(g.game.levelScore(), -1);
        QCOMPARE(q.pictureLeft(), q.left - 195);
    }

    void entryCharacters_data()
    {
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<int>("action");
        // Digits, the point and backspace (8) pass. Minus acts as a backspace. Enter (13), plus,
        // letters, blanks and other characters are dropped.
        const int pass = int(EntryCharacter::Pass), drop = int(EntryCharacter::Drop), back = int(EntryCharacter::Backspace);
        QTest::newRow("digit 0") << QChar('0') << pass;
        QTest::newRow("digit 9") << QChar('9') << pass;
        QTest::newRow("point") << QChar('.') << pass;
        QTest::newRow("backspace") << QChar(8) << pass;
        QTest::newRow("minus deletes") << QChar('-') << back;
        QTest::newRow("plus dropped") << QChar('+') << drop;
        QTest::newRow("enter dropped") << QChar(13) << drop;
        QTest::newRow("letter dropped") << QChar('a') << drop;
        QTest::newRow("blank dropped") << QChar(' ') << drop;
        QTest::newRow("chinese one dropped") << QChar(u'一') << drop;
    }
    void entryCharacters()
    {
        QFETCH(QChar, typed);
        QFETCH(int, action);
        QCOMPARE(int(FilterEntryCharacter(typed)), action);
    }

    void entryKeys_data()
    {
        QTest::addColumn<int>("vk");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("becomes");
        // Enter and keypad plus count as wrong entries, and Num Lock carries its own penalty.
        // Navigation keys are replaced by the keypad digit codes 96..105 of the same keypad keys,
        // e.g. insert 45 becomes 96 and page up 33 becomes 105. Keypad 5 and delete pass through
        // unchanged.
        const int wrong = int(PenguinEntryKey::Action::WrongEntry), num = int(PenguinEntryKey::Action::NumLockPenalty),
                  rep = int(PenguinEntryKey::Action::Replaced), none = int(PenguinEntryKey::Action::None);
        QTest::newRow("enter") << int(Vk::Return) << wrong << int(Vk::Return);
        QTest::newRow("keypad plus") << int(Vk::Add) << wrong << int(Vk::Add);
        QTest::newRow("num lock") << int(Vk::NumLock) << num << int(Vk::NumLock);
        QTest::newRow("page up") << 33 << rep << 105;
        QTest::newRow("page down") << 34 << rep << 99;
        QTest::newRow("end") << 35 << rep << 97;
        QTest::newRow("home") << 36 << rep << 103;
        QTest::newRow("left") << 37 << rep << 100;
        QTest::newRow("up") << 38 << rep << 104;
        QTest::newRow("right") << 39 << rep << 102;
        QTest::newRow("down") << 40 << rep << 98;
        QTest::newRow("insert") << 45 << rep << 96;
        QTest::newRow("keypad 5 unchanged") << 101 << none << 101;
        QTest::newRow("delete unchanged") << 46 << none << 46;
    }
    void entryKeys()
    {
        QFETCH(int, vk);
        QFETCH(int, action);
        QFETCH(int, becomes);
        const PenguinEntryKey k = PenguinEntryKeyDown(vk);
        QCOMPARE(int(k.action), action);
        QCOMPARE(k.vk, becomes);
    }

    // Each text is the box after one more change; -1: no penguin hit.
    void matchingFindsTheFirstEqualFigure_data()
    {
        QTest::addColumn<QStringList>("figures");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("hits");
        QTest::newRow("123 hit on the third digit")
            << QStringList{"123", "456"} << QStringList{"1", "12", "123"} << QList<int>{-1, -1, 0};
        // Penguin 1, whose figure is 12, is hit as soon as the box reads 12 and is remade. The box
        // is then emptied and retyped, so 123 reaches penguin 0 on the sixth change.
        QTest::newRow("12 hit before 123, then 123")
            << QStringList{"123", "12"} << QStringList{"1", "12", "", "1", "12", "123"}
            << QList<int>{-1, 1, -1, -1, -1, 0};
        // With equal figures the lower index wins. Penguin 0 is remade on its hit, which leaves
        // penguin 1 as the only 777 for the next full text.
        QTest::newRow("two equal figures: the lower number first")
            << QStringList{"777", "777"} << QStringList{"777", "", "777"} << QList<int>{0, -1, 1};
        // The text is trimmed before comparing, and only whole-text equality counts, so 1234 never
        // hits 123.
        QTest::newRow("blanks around the text") << QStringList{"123"} << QStringList{" 123 "} << QList<int>{0};
        QTest::newRow("longer text than the figure") << QStringList{"123"} << QStringList{"1234"} << QList<int>{-1};
        // An empty box is never a hit, even against an empty figure.
        QTest::newRow("an empty box hits no empty figure") << QStringList{""} << QStringList{""} << QList<int>{-1};
    }
    void matchingFindsTheFirstEqualFigure()
    {
        QFETCH(QStringList, figures);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, hits);
        // One penguin per figure. Each drawn figure is then overwritten, so the results do not
        // depend on the random source.
        Game g(panel(0, int(figures.size())));
        for (int i = 0; i < figures.size(); ++i)
            g.game.setFigure(i, figures[i]);
        for (int k = 0; k < texts.size(); ++k)
            QCOMPARE(g.game.textChanged(texts[k]), hits[k]);
    }

    void aHitCountsAndRemakesThePenguin()
    {
        Game g(panel(0, 2));
        g.game.setFigure(1, QStringLiteral("123"));
        // The leading blank is trimmed away. The hit returns the penguin's index, logs the gain
        // and the figure in the key record, and remakes the penguin with a new figure.
        QCOMPARE(g.game.textChanged(u" 123"), 1);
        QCOMPARE(g.game.keyRecord().last(), QStringLiteral("√ +1  123"));
        QCOMPARE(g.game.counts().score, 1.0f);
        QCOMPARE(g.game.counts().right, int16_t(1));
        QCOMPARE(g.game.levelScore(), 1);
        QCOMPARE(g.game.status().score, QStringLiteral("1分"));
        QCOMPARE(g.game.status().right, QStringLiteral("√　1"));
        QVERIFY(g.game.penguin(1).figure != QStringLiteral("123"));
    }

    void nothingIsJudgedWhileTheClockIsHeld()
    {
        Game g(panel(0, 1));
        g.game.setFigure(0, QStringLiteral("55"));
        // Holding both the clock and the game shuts off judging. There is no hit, no wrong entry,
        // no Num Lock penalty, and no key record line beyond the one start wrote.
        g.hold();
        QCOMPARE(g.game.textChanged(u"55"), -1);
        QVERIFY(!g.game.wrongEntry(QStringLiteral("5")));
        QVERIFY(!g.game.numLockInBox());
        QCOMPARE(g.game.keyRecord().size(), 1);
        // After the release, the same text hits again.
        g.release(g.t.clock.steady + 30);
        QCOMPARE(g.game.textChanged(u"55"), 0);
    }

    void enterOnAnEmptyBoxIsAWrongEntry()
    {
        Game g;
        // Enter on an empty box returns true, records the sign and -1 with nothing after them, and
        // takes 1 from both the score and the level score.
        QVERIFY(g.game.wrongEntry(QString()));
        QCOMPARE(g.game.keyRecord().last(), QStringLiteral("× -1 "));
        QCOMPARE(g.game.counts().score, -1.0f);
        QCOMPARE(g.game.counts().wrong, int16_t(1));
        QCOMPARE(g.game.levelScore(), -1);
        QCOMPARE(g.game.status().score, QStringLiteral("-1分"));
        QCOMPARE(g.game.status().wrong, QStringLiteral("×　1"));
    }

    void numLockCostsFortyPointsAndOneRecordLine()
    {
        Game g;
        // The window press and the box press together cost 40 points. They count as one wrong
        // entry with one record line at -20, and the level score drops by only 1.
        QCOMPARE(g.game.numLockAtWindow(), QStringLiteral("您按了Num Lock键，炸死了。"));
        QVERIFY(g.game.numLockInBox());
        QCOMPARE(g.game.counts().score, -40.0f);
        QCOMPARE(g.game.levelScore(), -1);
        QCOMPARE(g.game.counts().wrong, int16_t(1));
        QCOMPARE(g.game.keyRecord(), (QStringList{QStringLiteral("第1关"), QStringLiteral("× -20 Num Lock ")}));
        QCOMPARE(g.game.status().score, QStringLiteral("-40分"));
        QCOMPARE(g.game.status().wrong, QStringLiteral("×　1"));
    }

    void numLockOnTheIdleScreenCostsTwentyUntilTheNextStart()
    {
        TestContext t;
        PenguinGame game(t.state, t.random);
        // With no game started, the window press still costs 20 and the box press is refused.
        // Start clears that penalty back to 0.
        game.numLockAtWindow();
        QCOMPARE(game.counts().score, -20.0f);
        QVERIFY(!game.numLockInBox());
        game.start(panel(0, 1));
        QCOMPARE(game.counts().score, 0.0f);
    }

    // Level 1 is never failed; only a score below -10 ends the game.
    void scoreBelowMinusTenEndsTheGame_data()
    {
        // Eleven wrong entries bring the score to -11. Only a tick checks for the end, so the
        // result is read from g.tick.
        QTest::addColumn<int>("wrongEntries");
        QTest::addColumn<bool>("over");
        QTest::newRow("five wrong entries raise no notice") << 5 << false;
        QTest::newRow("exactly -10 goes on") << 10 << false;
        QTest::newRow("-11 ends it") << 11 << true;
    }
    void scoreBelowMinusTenEndsTheGame()
    {
        QFETCH(int, wrongEntries);
        QFETCH(bool, over);
        Game g(panel(0, 1));
        g.wrong(wrongEntries);
        QCOMPARE(g.game.status().wrong, QStringLiteral("×　") + QString::number(wrongEntries));
        const PenguinTickResult r = g.tick(0.1);
        QCOMPARE(r.end, over ? PenguinTickEnd::GameOver : PenguinTickEnd::GoesOn);
        if (!over)
            return;
        QVERIFY(!g.game.inGame());
        QCOMPARE(r.notice.title, QStringLiteral("游戏结束"));
        // The notice lines are the level, the score, the three counters joined without separators,
        // and the clock.
        QCOMPARE(r.notice.lines[0], QStringLiteral(" 难度：第1关"));
        QCOMPARE(r.notice.lines[1], QStringLiteral("得分： -11分。"));
        QCOMPARE(r.notice.lines[2], QStringLiteral("√　0×　11↓　0"));
        QCOMPARE(r.notice.lines[3], QStringLiteral("用时：0:0 / 5"));
        QCOMPARE(r.notice.answers[0], Answer::None);
        QCOMPARE(r.notice.answers[1], Answer::Farewell);
        // After game over, further ticks report GoesOn and typed text hits nothing, because the
        // game is no longer running.
        QCOMPARE(g.tick().end, PenguinTickEnd::GoesOn);   // nothing more happens
        QCOMPARE(g.game.textChanged(g.game.penguin(0).figure), -1);
    }

    void passingALevelRaisesTheNoticeAndNextLevelGoesOn()
    {
        Game g(panel(0, 3));
        // 83 s pass before the hits, so the level ends at 83.5 s and its time line shows 1分23.
        QCOMPARE(g.tick(83).end, PenguinTickEnd::GoesOn);
        g.hit(20);
        const PenguinTickResult r = g.tick(0.5);
        QCOMPARE(r.end, PenguinTickEnd::LevelPassed);
        QCOMPARE(r.notice.title, QStringLiteral("过关通告"));
        QCOMPARE(r.notice.lines[0], QStringLiteral("恭喜您"));
        QCOMPARE(r.notice.lines[1], QStringLiteral("顺利通过了第1关"));
        QCOMPARE(r.notice.lines[2], QStringLiteral("本关用时：1分23"));
        // The level score at the pass is exactly the 20 hits.
        QCOMPARE(r.notice.lines[3], QStringLiteral("本关得分：20"));
        QCOMPARE(r.notice.answers[0], Answer::NextLevel);
        // The window holds the clock for the notice; the game leaves it alone, so the held
        // time is skipped once.
        QVERIFY(!g.clock.held());
        QVERIFY(!g.game.judging());
        QVERIFY(!g.game.retry());

        const QString first = g.game.penguin(0).figure;
        // This is the window-side hold: the 30 s spent held do not count, so elapsed is still 83.5
        // afterwards.
        g.clock.hold(g.t.clock.steady);
        g.t.clock.advance(30);   // the notice stays open; that time does not count
        g.clock.release(g.t.clock.steady);
        QVERIFY(g.game.nextLevel());
        QCOMPARE(g.clock.elapsed(g.t.clock.steady), 83.5);
        // nextLevel keeps the penguins as they were, resets the level score and stores when the
        // new level started.
        QCOMPARE(g.game.penguin(0).figure, first);
        QCOMPARE(g.game.levelScore(), 0);
        QCOMPARE(g.game.status().level, QStringLiteral("第2关"));
        QCOMPARE(g.game.levelStartElapsed(), 83.0);
        QVERIFY(g.game.judging());
    }

    // A pause over a passed level's notice, answered "继续玩": the level is still passed,
    // so the next tick raises the notice again, and 下一关 is offered once more.
    void aPassedLevelResumedWithoutNextLevelRaisesItsNoticeAgain()
    {
        Game g(panel(0, 1));
        g.hit(20);
        QCOMPARE(g.tick().end, PenguinTickEnd::LevelPassed);
        // A second tick without nextLevel reports the pass again and the level stays 1, so the
        // answer can still be given later.
        QCOMPARE(g.tick().end, PenguinTickEnd::LevelPassed);
        QCOMPARE(g.t.state.gLevel, int16_t(1));
        QVERIFY(g.game.nextLevel());
        QCOMPARE(g.t.state.gLevel, int16_t(2));
    }

    void levelTenPassedEndsWithOnlyQuit()
    {
        Game g(panel(0, 1));
        // Starting at level 10 and meeting its 10240 threshold gives AllLevelsPassed. Its notice
        // offers only Quit, and nextLevel is refused afterwards.
        g.t.state.gLevel = 10;
        g.hit(LevelThreshold(10));
        const PenguinTickResult r = g.tick();
        QCOMPARE(r.end, PenguinTickEnd::AllLevelsPassed);
        QCOMPARE(r.notice.title, QStringLiteral("通关公告"));
        QCOMPARE(r.notice.lines[0], QStringLiteral("您太厉害了。"));
        QCOMPARE(r.notice.lines[1], QStringLiteral("居然全部通关了。"));
        QCOMPARE(r.notice.answers[0], Answer::None);
        QCOMPARE(r.notice.answers[1], Answer::Quit);
        QVERIFY(!g.game.nextLevel());
    }

    void failingLevelTwoAndRetryingStartsItAgainAtZero()
    {
        Game g(panel(0, 1));
        g.reachLevelTwo();
        // Level two starts with the score at 20. Five wrong entries leave 15, and two window Num
        // Lock presses at 20 each bring it to -25.
        g.wrong(5);
        g.game.numLockAtWindow();
        g.game.numLockAtWindow();
        QCOMPARE(g.game.counts().score, -25.0f);
        const PenguinTickResult r = g.tick();
        QCOMPARE(r.end, PenguinTickEnd::LevelFailed);
        QCOMPARE(r.notice.title, QStringLiteral("失败通告"));
        QCOMPARE(r.notice.lines[0], QStringLiteral("对不起，第2关挑战失败。"));
        QCOMPARE(r.notice.lines[1], QStringLiteral("1、不玩了：结束当前训练。"));
        QCOMPARE(r.notice.lines[2], QStringLiteral("2、重新来：继续挑战本关。"));
        QCOMPARE(r.notice.lines[3], QStringLiteral("＠＠＠＠"));
        QCOMPARE(r.notice.answers[0], Answer::Retry);
        QVERIFY(!g.game.nextLevel());

        // Retry keeps level 2 and clears both the level score and the total score, so the next
        // tick goes on.
        QVERIFY(g.game.retry());
        QCOMPARE(g.t.state.gLevel, int16_t(2));
        QCOMPARE(g.game.levelScore(), 0);
        QCOMPARE(g.game.counts().score, 0.0f);
        QCOMPARE(g.game.status().score, QStringLiteral("0分"));
        QCOMPARE(g.tick().end, PenguinTickEnd::GoesOn);
    }

    // In time-limit mode, crossing a threshold moves up a level and a negative level score moves
    // down, both without a notice. 20 hits reach level 2, 40 more reach level 3, and five wrong
    // entries drop back to level 2 with 35, which is its threshold 40 minus 5.
    void timeLimitModeClimbsAndFallsBackWithoutNotices()
    {
        Game g(panel(1, 1));
        g.hit(20);
        QCOMPARE(g.tick().end, PenguinTickEnd::GoesOn);
        g.hit(40);
        QCOMPARE(g.tick().end, PenguinTickEnd::GoesOn);
        QCOMPARE(g.t.state.gLevel, int16_t(3));
        g.wrong(5);
        QCOMPARE(g.tick().end, PenguinTickEnd::GoesOn);
        QCOMPARE(g.t.state.gLevel, int16_t(2));
        QCOMPARE(g.game.levelScore(), 35);
        QCOMPARE(g.game.status().level, QStringLiteral("第2关"));
        QVERIFY(g.game.judging());
    }

    void timeLimitModeStaysAtTheTopLevel()
    {
        Game g(panel(1, 1));
        // At level 10 the threshold is met but there is no higher level. The level stays, the
        // level score restarts at 0, and the interval keeps its floor.
        g.t.state.gLevel = 10;
        g.hit(LevelThreshold(10));
        QCOMPARE(g.tick().end, PenguinTickEnd::GoesOn);
        QCOMPARE(g.t.state.gLevel, int16_t(10));
        QCOMPARE(g.game.levelScore(), 0);
        QVERIFY(g.game.intervalMs() >= kFastestTickMs);
    }

    void timeLimitGameEndsAtItsMinutesNotCountingPauses()
    {
        Game g(panel(1, 1));
        // 200 s, a 30 s hold, then 99 s: the game sees 299 s, shown as 4:59. One more second
        // reaches the 5-minute limit and ends the game; the held 30 s never count.
        QCOMPARE(g.tick(200).end, PenguinTickEnd::GoesOn);
        g.clock.hold(g.t.clock.steady);
        g.t.clock.advance(30);
        g.clock.release(g.t.clock.steady);
        QCOMPARE(g.tick(99).end, PenguinTickEnd::GoesOn);
        QCOMPARE(g.game.status().clock, QStringLiteral("4:59 / 5"));
        const PenguinTickResult r = g.tick(1);
        QCOMPARE(r.end, PenguinTickEnd::GameOver);
        QCOMPARE(r.notice.lines[3], QStringLiteral("用时：5:0 / 5"));
        QCOMPARE(g.game.counts().duration, QStringLiteral("5:0"));
    }

    void aTimeLimitGameNeedsMinutes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<bool>("refused");
        // Time-limit mode refuses to start unless the minutes parse as a positive number, so 0.5
        // is allowed. Level mode ignores the minutes.
        QTest::newRow("time limit, 5 minutes") << 1 << "5" << false;
        QTest::newRow("time limit, half a minute") << 1 << "0.5" << false;
        QTest::newRow("time limit, 0 minutes") << 1 << "0" << true;
        QTest::newRow("time limit, not a number") << 1 << "abc" << true;
        QTest::newRow("time limit, negative") << 1 << "-3" << true;
        QTest::newRow("level mode, 0 minutes") << 0 << "0" << false;
    }
    void aTimeLimitGameNeedsMinutes()
    {
        QFETCH(int, mode);
        QFETCH(QString, minutes);
        QFETCH(bool, refused);
        PenguinPanel p = panel(mode, 1);
        p.minutes = minutes;
        // A refusal is a non-empty text; an empty text lets the game start.
        QCOMPARE(!PenguinStartRefusal(p).isEmpty(), refused);
    }

    void progressIsTheLevelScoreShare_data()
    {
        QTest::addColumn<int>("hits");
        QTest::addColumn<double>("share");
        QTest::addColumn<int>("widthTw");
        // At level 2 the threshold is 40, so 10 hits are 0.25 of it. The bar width is that share
        // of 5040 twips: 0.25 * 5040 = 1260.
        QTest::newRow("a quarter") << 10 << 0.25 << 1260;
        QTest::newRow("three quarters") << 30 << 0.75 << 3780;
    }
    void progressIsTheLevelScoreShare()
    {
        QFETCH(int, hits);
        QFETCH(double, share);
        QFETCH(int, widthTw);
        Game g(panel(0, 1));
        g.reachLevelTwo();
        g.hit(hits);
        QCOMPARE(g.tick().end, PenguinTickEnd::GoesOn);
        QCOMPARE(g.game.status().progress, share);
        QCOMPARE(g.game.status().progressWidthTw, widthTw);
    }

    void negativeLevelScoreShowsAnEmptyBar()
    {
        Game g(panel(0, 1));
        // Three wrong entries leave a level score of -3, and the share is kept at 0 instead of
        // going negative.
        g.wrong(3);
        g.tick();
        QCOMPARE(g.game.status().progress, 0.0);
    }

    void clockTexts_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("duration");
        // The duration is the clock text without the time limit.
        QTest::newRow("59 s") << 59.0 << "0:59 / 5" << "0:59";
        QTest::newRow("60 s") << 60.0 << "1:0 / 5" << "1:0";
        // Seconds round half to even: 58.5 stays 58, while 59.5 becomes 60 and is shown as 1:0.
        QTest::newRow("58.5 s rounds to even") << 58.5 << "0:58 / 5" << "0:58";
        QTest::newRow("59.5 s rounds to even") << 59.5 << "1:0 / 5" << "1:0";
    }
    void clockTexts()
    {
        QFETCH(double, seconds);
        QFETCH(QString, clock);
        QFETCH(QString, duration);
        Game g(panel(0, 1));
        g.tick(seconds);
        QCOMPARE(g.game.status().clock, clock);
        QCOMPARE(g.game.counts().duration, duration);
    }

    void cancelRestoresTheRememberedPanel()
    {
        SessionState s;
        PenguinPanel shown;
        shown.mode = 1;
        shown.range = 3;
        shown.intDigits = 2;
        shown.decDigits = 1;
        shown.count = 4;
        shown.minutes = QStringLiteral("12");
        // Stores the shown panel in the session state, writing range 3 as its name.
        RememberPenguinPanel(s, shown);
        QCOMPARE(s.gRangeName, QStringLiteral("水平"));
        QCOMPARE(s.gItemCount, int16_t(4));
        PenguinPanel changed;
        changed.direction = 2;
        // The direction comes from the panel passed in; the remembered fields come from the state.
        const PenguinPanel back = RestoredPenguinPanel(s, changed);
        QCOMPARE(back.mode, 1);
        QCOMPARE(back.range, 3);
        QCOMPARE(back.intDigits, 2);
        QCOMPARE(back.decDigits, 1);
        QCOMPARE(back.count, 4);
        QCOMPARE(back.minutes, QStringLiteral("12"));
        QCOMPARE(back.direction, 2);
    }

    void aCountBeyondTheListRestoresAsRandom()
    {
        SessionState s;
        s.gItemCount = 7;   // left by a game with "0-随机"
        PenguinPanel shown;
        shown.count = 3;
        shown.range = 2;
        const PenguinPanel back = RestoredPenguinPanel(s, shown);
        // Count 7 has no entry in the panel's list of counts, so it comes back as 0.
        QCOMPARE(back.count, 0);
        QCOMPARE(back.range, 2);   // nothing remembered: the list stays
    }
};

// Runs the tests without a GUI application, since the rules need no window.
QTEST_GUILESS_MAIN(TestPenguinRules)
#include "test_penguin_rules.moc"
