// The whack-a-mole rules without a window: key symbols, the field, spawning moles, the
// 500 ms tick with its levels and notices, and judging keys.
#include <QTest>
#include <set>
#include <vector>

#include "core/keys.h"
#include "core/session_clock.h"
#include "drills/mole/mole_rules.h"
#include "support/fakes.h"

namespace {

// Each of these is a cue path that the tests expect in the game's cue list: one when a mole
// appears, one on a hit, one on a miss.
const QString kSpawn = QStringLiteral("\\sound\\0.wav");
const QString kHit = QStringLiteral("\\sound\\chord.wav");
const QString kMiss = QStringLiteral("\\sound\\1.wav");
// Sixteen symbols in the order the draw helpers index them. The digits come first, so each digit's
// index equals its value.
const QString kAllSymbols = QStringLiteral("0123456789.┛＋－*/");

// The random value that makes the "随机" range draw this symbol.
float everythingDraw(QChar symbol) { return (float(kAllSymbols.indexOf(symbol)) + 0.5f) / 16.0f; }
// The random value that makes a random placement draw this cell.
float cellDraw(int cell) { return (float(cell) + 0.5f) / 36.0f; }

// The keypad key of a symbol, as a student with Num Lock on presses it.
int keypadKey(QChar symbol)
{
    // Digits map straight onto the keypad digit codes, so '3' gives Numpad0 + 3.
    if (symbol.isDigit())
        return Vk::Numpad0 + symbol.digitValue();
    switch (symbol.unicode()) {
    case u'.': return Vk::Decimal;
    case u'*': return Vk::Multiply;
    case u'/': return Vk::Divide;
    case u'\uFF0B': return Vk::Add;
    case u'\uFF0D': return Vk::Subtract;
    case u'\u251B': return Vk::Return;
    // Any other symbol gives 0. The key-table test expects code 0 to stand for no symbol, so a
    // stray symbol ends up as a key that is not judged.
    default: return 0;
    }
}

// Builds settings with only the fields these tests vary. By default there is one mole in mode 0
// with placement 0, range "随机" and five minutes.
MoleSettings settings(int count, int mode = 0, int placement = 0, const QString& range = QStringLiteral("随机"),
                      const QString& minutes = QStringLiteral("5"))
{
    MoleSettings s;
    s.mode = mode;
    s.rangeName = range;
    s.rangePosition = 0;
    s.minutesText = minutes;
    // A count of 0 becomes the text "0-随机", which makes the game draw the mole count from the
    // scripted random values. One test draws 0.0 to get one mole and 0.7 to get three.
    s.countText = count == 0 ? QStringLiteral("0-随机") : QString::number(count);
    s.placement = placement;
    return s;
}

// A window's game on a fake clock (08:00:00) with a scripted random sequence.
struct Game {
    // Declared before the game on purpose. Members are built in declaration order, and the game is
    // handed references to this context's state, random source and clock.
    TestContext t;
    // The frame's clock: a beat reads it, and starts it when the game asks.
    SessionClock sessionClock;
    // The game shares its state, random source and clock with the test. Anything the test scripts
    // or advances is exactly what the game sees.
    MoleGame game{t.state, t.random, t.clock};

    // Runs one beat. The game gets the session clock's elapsed time at the fake clock's steady
    // reading. When the result names a start time, the session clock is started at it, as a
    // window's frame would do.
    TickResult tick()
    {
        // Before the session clock has started, the elapsed time it reports is what the game
        // receives during the idle ticks.
        const TickResult r = game.tick(sessionClock.elapsed(t.clock.steadySeconds()));
        if (r.clockStartsAt)
            sessionClock.start(*r.clockStartsAt);
        return r;
    }

    // Appends to the queue rather than replacing it. A later call lines up behind values not yet
    // consumed, so a test can check that every value was used.
    void script(std::initializer_list<float> values) { t.random.script.insert(t.random.script.end(), values); }
    void start(const MoleSettings& s) { game.start(s); }
    // The start delay at one clock reading: three idle ticks, the fourth that starts the
    // clock, and the fifth that idles once more. Every tick after it runs in full.
    void startClock()
    {
        // The clock never advances in this loop, so the clock starts at the reading of the start,
        // and elapsed time is 0 once the loop ends.
        for (int i = 0; i < 5; ++i)
            tick();
    }
    TickResult tickAfter(double seconds)
    {
        // Only the steady clock moves here; the wall clock is left alone.
        t.clock.advance(seconds);
        return tick();
    }
    // Slots are numbered from 1. The key pressed is the keypad key for the symbol the slot shows
    // right now.
    KeyVerdict hit(int slot) { return game.JudgeKey(keypadKey(game.mole(slot).Symbol)); }
    // Every hit goes to slot 1. A hit mole comes back with a different symbol, so each pass reads
    // the fresh symbol before pressing.
    void hits(int n)
    {
        for (int i = 0; i < n; ++i)
            hit(1);
    }
    // A digit no mole shows.
    KeyVerdict miss()
    {
        // Takes the first digit that no slot shows. With a range that can show non-digits, a mole
        // may hold a symbol outside this scan.
        for (QChar d : QStringLiteral("0123456789")) {
            bool shown = false;
            for (int slot = 1; slot <= game.MoleCount(); ++slot)
                shown = shown || game.mole(slot).Symbol == d;
            if (!shown)
                return game.JudgeKey(keypadKey(d));
        }
        // Reached only when every digit is on a mole; no key is pressed then.
        return KeyVerdict::NotJudged;
    }
    void misses(int n)
    {
        for (int i = 0; i < n; ++i)
            miss();
    }
    // Level mode from level 1 to `level`, each level cleared at one clock reading.
    void reachLevel(int level)
    {
        // Each pass brings the level score up to exactly that level's target. It then ticks once
        // at the same clock reading and moves on. No time passes, so no mole escapes along the
        // way.
        while (t.state.gLevel < level) {
            hits(LevelTarget(t.state.gLevel) - game.LevelScore());
            const TickResult r = tick();
            // A failure here returns from this helper only. The calling test keeps running after
            // the failure is logged.
            QCOMPARE(r.end, TickEnd::LevelCleared);
            game.nextLevel();
        }
    }
};

void compareNotice(const Notice& n, const QString& title, const QStringList& lines, Answer first, Answer second)
{
    QCOMPARE(n.title, title);
    // Missing entries in lines read as empty strings through value(). Passing fewer than four
    // lines therefore requires the notice's remaining lines to be empty.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(n.lines[static_cast<size_t>(i)], lines.value(i));
    QCOMPARE(n.answers[0], first);
    QCOMPARE(n.answers[1], second);
}

}   // namespace

class TestMoleRules : public QObject {
    Q_OBJECT
private slots:
    void keyGroupsHoldTheirExactTexts_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "0147.";
        QTest::newRow("2") << 2 << "0258/";
        QTest::newRow("3") << 3 << "0369.*";
        QTest::newRow("4") << 4 << "┛＋－/*.";
        QTest::newRow("5") << 5 << "0123┛";
        QTest::newRow("6") << 6 << "0456＋";
        QTest::newRow("7") << 7 << "0789－";
        QTest::newRow("8") << 8 << "0123456789.┛＋－*/";
    }
    void keyGroupsHoldTheirExactTexts()
    {
        QFETCH(int, group);
        QFETCH(QString, text);
        // The group number indexes the table directly, so entries 1 to 8 are checked and entry 0
        // is not.
        QCOMPARE(QStringView(MoleKeyGroups[static_cast<size_t>(group)]).toString(), text);
    }

    void everyKeyStandsForItsSymbol_data()
    {
        QTest::addColumn<int>("vk");
        QTest::addColumn<QString>("symbol");
        // Each symbol lists every key code that must produce it. The row names are the key codes,
        // so every code becomes its own test row.
        const std::vector<std::pair<const char*, std::vector<int>>> table = {
            {"0", {45, 48, 96}},  {"1", {35, 49, 97}},    {"2", {40, 50, 98}},  {"3", {34, 51, 99}},
            {"4", {37, 52, 100}}, {"5", {12, 53, 101}},   {"6", {39, 54, 102}}, {"7", {36, 55, 103}},
            {"8", {38, 56, 104}}, {"9", {33, 57, 105}},   {".", {46, 110, 192}}, {"*", {106, 191}},
            {"/", {111, 229}},    {"＋", {43, 107}},      {"－", {109, 189}},   {"┛", {13}},
            {"num", {144}},
            // Not judged: letters, Tab, Backspace, Esc, F1, Space, "=", ".>" on the main keyboard.
            {"", {65, 9, 8, 27, 112, 32, 187, 190, 0}},
        };
        // The empty symbol rows check that these codes yield an empty string. Code 0 is included,
        // matching what keypadKey returns for an unknown symbol.
        for (const auto& [symbol, codes] : table)
            for (int vk : codes)
                QTest::addRow("%d", vk) << vk << QString::fromUtf8(symbol);
    }
    void everyKeyStandsForItsSymbol()
    {
        QFETCH(int, vk);
        QFETCH(QString, symbol);
        QCOMPARE(KeySymbol(vk), symbol);
    }

    void fieldLayoutMovesOnlyItsCells()
    {
        Game g;
        // A reference taken once. Each start lays out the field again, and reads through this same
        // reference see the new places.
        const CellPlaces& cells = g.game.cells();
        // A new window's random field: cell 16 as designed.
        g.start(settings(1, 0, 1));
        QCOMPARE(cells[10], (CellPlace{9540, 2295}));
        QCOMPARE(cells[25], (CellPlace{4185, 5970}));
        QCOMPARE(cells[16], (CellPlace{9525, 3420}));

        g.start(settings(1, 0, 0));
        QCOMPARE(cells[10], (CellPlace{9540, 2195}));
        // Under the fixed layout, cell 25's x-coordinate is pinned as 5895 less 570.
        QCOMPARE(cells[25], (CellPlace{5895 - 570, 6170}));
        QCOMPARE(cells[16], (CellPlace{9525, 3310}));

        // After a fixed game cell 16 keeps its raised top in a random one.
        g.start(settings(1, 0, 1));
        // This value is the same as under the fixed layout, not the 3420 of the window's first
        // random field. The layout of an earlier game carries over into this cell.
        QCOMPARE(cells[16], (CellPlace{9525, 3310}));
        QCOMPARE(cells[25], (CellPlace{4185, 5970}));
        // These cells keep their table places under random placement, so the random layout leaves
        // them untouched.
        for (int fixedCell : {9, 15, 26})
            QCOMPARE(cells[static_cast<size_t>(fixedCell)], kFieldCells[static_cast<size_t>(fixedCell)]);
        QCOMPARE(FieldPicture(0), QStringLiteral("\\image\\MouseMap1.jpg"));
        QCOMPARE(FieldPicture(1), QStringLiteral("\\image\\MouseMap2.jpg"));
    }

    void stayTimeFollowsLevelMolesAndLevelScore_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("moles");
        QTest::addColumn<int>("levelScore");
        QTest::addColumn<int>("ms");
        // One mole at level 1 stays 3000 ms, and each extra mole adds 320 ms: three moles give
        // 3000 + 2 * 320 = 3640.
        QTest::newRow("level 1, one mole") << 1 << 1 << 0 << 3000;
        QTest::newRow("level 1, three moles") << 1 << 3 << 0 << 3640;
        QTest::newRow("level 10, one mole") << 10 << 1 << 0 << 1020;
        // At level 10 a level score of 200 takes 10 ms off the 1020, while a level score of 19
        // takes nothing off at level 1.
        QTest::newRow("level 10, level score 200") << 10 << 1 << 200 << 1010;
        QTest::newRow("level score 19 takes nothing off") << 1 << 1 << 19 << 3000;
        QTest::newRow("negative level score truncates toward zero") << 2 << 1 << -21 << 2781;
    }
    void stayTimeFollowsLevelMolesAndLevelScore()
    {
        QFETCH(int, level);
        QFETCH(int, moles);
        QFETCH(int, levelScore);
        QFETCH(int, ms);
        QCOMPARE(MoleStayTime(level, moles, levelScore), ms);
    }

    void startSetsUpANewGame_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<float>("countDraw");
        QTest::addColumn<int>("moles");
        // A negative draw means no scripted value is queued; only the "0-随机" rows need one.
        QTest::newRow("one") << 1 << -1.0f << 1;
        QTest::newRow("three") << 3 << -1.0f << 3;
        QTest::newRow("0-随机 drawing one") << 0 << 0.0f << 1;
        QTest::newRow("0-随机 drawing three") << 0 << 0.7f << 3;
    }
    void startSetsUpANewGame()
    {
        QFETCH(int, count);
        QFETCH(float, countDraw);
        QFETCH(int, moles);
        Game g;
        if (countDraw >= 0)
            g.script({countDraw});
        // Score and level are set to non-starting values first, so the checks below prove that
        // start resets them.
        g.game.counts().score = 7;
        g.t.state.gLevel = 4;
        g.start(settings(count, 0, 0, QStringLiteral("水平")));
        QCOMPARE(g.game.MoleCount(), moles);
        QCOMPARE(int(g.t.state.gItemCount), moles);
        QCOMPARE(g.t.state.gRangeName, QStringLiteral("水平"));
        QCOMPARE(g.t.state.RangeNames[0], QStringLiteral("1"));
        QCOMPARE(g.t.state.gTrainMinutes, 5.0f);
        QCOMPARE(g.game.counts().score, 0.0f);
        QCOMPARE(int(g.t.state.gLevel), 1);
        // The stay time at level 1 is 3000 ms plus 320 for each mole past the first.
        QCOMPARE(g.game.StayTime(), 3000 + 320 * (moles - 1));
        // The tick count starts at -4, which matches the clock starting on the fourth beat after a
        // start.
        QCOMPARE(g.game.TickCount(), -4);
        QCOMPARE(g.game.LbGuan(), QStringLiteral("第1关"));
        QCOMPARE(g.game.LabZq(), QStringLiteral("√0"));
        QCOMPARE(g.game.LabCw(), QStringLiteral("×0"));
        QCOMPARE(g.game.LabPao(), QStringLiteral("↓ 0"));
        QCOMPARE(g.game.LbFs(), QStringLiteral("0分"));
        // One appearance cue is queued for each mole placed at start.
        QCOMPARE(g.game.cues().toList(), QStringList(moles, kSpawn));
        int captions = 0;
        // Counts the captioned cells of all 36. Exactly one caption per mole means no cell holds
        // two moles and no stale caption is left.
        for (int cell = 0; cell < 36; ++cell)
            captions += g.game.cellCaption(cell).isEmpty() ? 0 : 1;
        QCOMPARE(captions, moles);
    }

    // An exam may start the game on a later level: its caption, record and speed are that
    // level's; a level outside 1..10 is taken as the nearest one.
    void aGameStartsOnItsFirstLevel_data()
    {
        QTest::addColumn<int>("firstLevel");
        QTest::addColumn<int>("level");
        QTest::newRow("third") << 3 << 3;
        QTest::newRow("top") << 10 << 10;
        QTest::newRow("below the first") << 0 << 1;
        QTest::newRow("above the top") << 11 << 10;
    }
    void aGameStartsOnItsFirstLevel()
    {
        QFETCH(int, firstLevel);
        QFETCH(int, level);
        Game g;
        MoleSettings s = settings(2);
        s.firstLevel = firstLevel;
        g.start(s);
        // A first level of 0 becomes 1 and a first level of 11 becomes 10, as the rows show.
        QCOMPARE(int(g.t.state.gLevel), level);
        QCOMPARE(g.game.LbGuan(), QStringLiteral("第%1关").arg(level));
        QCOMPARE(g.game.StayTime(), MoleStayTime(level, 2, 0));
    }

    void clockStartsOnTheFourthTick()
    {
        Game g;
        g.start(settings(1));
        // The steady reading when the moles appear. An escape is measured from this reading.
        const double shown = g.t.clock.steady;
        g.t.clock.advance(10);   // long past the stay time: only a running clock lets it escape
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(g.tick().end, TickEnd::None);
            QCOMPARE(g.game.EscapedCount(), 0);
        }
        // A start time of 0 means the session clock has not been started yet.
        QCOMPARE(g.sessionClock.startTime(), 0.0);
        g.tick();
        // The clock starts at the reading of the fourth tick, 10 s after the moles appeared. That
        // tick already runs in full, so the mole, now past its 3000 ms, escapes.
        QCOMPARE(g.sessionClock.startTime(), shown + 10);
        QCOMPARE(g.game.EscapedCount(), 1);

        g.t.clock.advance(10);
        g.tick();   // the fifth idles
        QCOMPARE(g.game.EscapedCount(), 1);
        // Elapsed time is still 0 because the fifth tick sits at the start reading, even though
        // steady time moved on.
        QCOMPARE(g.game.counts().duration, QStringLiteral("0:0"));
        g.t.clock.advance(55);
        g.tick();   // the sixth and every later one run
        QCOMPARE(g.game.EscapedCount(), 2);
        // Elapsed time is 10 + 55 = 65 s, shown as minutes and seconds without padding ("1:5"),
        // followed by the five-minute limit.
        QCOMPARE(g.game.LbTim(), QStringLiteral("1:5 / 5"));
        QCOMPARE(g.game.counts().duration, QStringLiteral("1:5"));
    }

    void aWallClockSetBackOrForwardLetsNoMoleEscape()
    {
        // The wall clock is stepped back and forward by an hour and by a second. Escapes and
        // elapsed time must follow the steady clock alone.
        for (const double step : {-3600.0, -1.0, 3600.0}) {
            Game g;
            g.start(settings(3));
            g.startClock();
            g.t.clock.setWallBy(step);
            g.tickAfter(0.5);
            QCOMPARE(g.game.EscapedCount(), 0);
            // Only 0.5 s of steady time has passed since the clock started, so the clock still
            // reads 0:0.
            QCOMPARE(g.game.LbTim(), QStringLiteral("0:0 / 5"));
        }
    }

    void moleEscapesOnTheHalfSecondGrid()
    {
        Game g;
        g.script({everythingDraw(u'7')});
        g.start(settings(1));
        // Ticks one to three idle, the fourth at 2.0 s starts the clock, and the fifth at 2.5 s
        // idles.
        for (int i = 0; i < 5; ++i)   // 2.5 s: the clock started at 2 s
            g.tickAfter(0.5);
        QCOMPARE(g.game.EscapedCount(), 0);
        // The mole appeared at 0 s and has now stood exactly 3000 ms. That is enough to escape, so
        // reaching the stay time counts as an escape.
        g.tickAfter(0.5);   // 3.0 s: stood exactly its 3000 ms
        QCOMPARE(g.game.EscapedCount(), 1);
        QCOMPARE(g.game.keyRecord().last(), QStringLiteral("7× -1 ↓ "));
        QCOMPARE(g.game.LabPao(), QStringLiteral("1 ↓"));
        QCOMPARE(g.game.LbFs(), QStringLiteral("-1分"));
        // An escape costs one point off both the total score and the level score.
        QCOMPARE(g.game.counts().score, -1.0f);
        QCOMPARE(g.game.LevelScore(), -1);
        // The escaped mole comes straight back, which queues a single appearance cue.
        QCOMPARE(g.game.cues().toList(), QStringList{kSpawn});
        // The respawned mole's stay is timed from this tick's reading.
        QCOMPARE(g.game.mole(1).ShownAt, g.t.clock.steady);
    }

    void fixedPlacementPutsSymbolsOnTheirKeys_data()
    {
        QTest::addColumn<QChar>("symbol");
        QTest::addColumn<int>("cell");
        // Each symbol has its own fixed cell under placement 0. These pairs pin those cells.
        const std::pair<char16_t, int> keypad[] = {{u'/', 2},  {u'*', 3},  {u'－', 4},  {u'7', 7},
                                                   {u'8', 8},  {u'9', 9},  {u'4', 13}, {u'5', 14},
                                                   {u'6', 15}, {u'＋', 16}, {u'1', 19}, {u'2', 20},
                                                   {u'3', 21}, {u'0', 25}, {u'.', 27}, {u'┛', 28}};
        for (const auto& [symbol, cell] : keypad)
            QTest::addRow("%s", QString(QChar(symbol)).toUtf8().constData()) << QChar(symbol) << cell;
    }
    void fixedPlacementPutsSymbolsOnTheirKeys()
    {
        QFETCH(QChar, symbol);
        QFETCH(int, cell);
        Game g;
        g.script({everythingDraw(symbol)});
        g.start(settings(1, 0, 0));
        QCOMPARE(g.game.mole(1).Symbol, symbol);
        QCOMPARE(int(g.game.mole(1).Cell), cell);
        QCOMPARE(g.game.cellCaption(cell), QString(symbol));
        const CellPlace place = g.game.cells()[static_cast<size_t>(cell)];
        // The mole picture sits 100 left of and 90 above its cell's place.
        QCOMPARE(g.game.moleImagePlace(1), (CellPlace{place[0] - 100, place[1] - 90}));
        // The picture choice alternates with the cell number: odd cells give 1 and even cells give
        // 0.
        QCOMPARE(g.game.molePicture(1), cell % 2);
    }

    void molesNeverShareASymbolOrACell_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("placement");
        QTest::newRow("two, fixed") << 2 << 0;
        QTest::newRow("three, fixed") << 3 << 0;
        QTest::newRow("two, random") << 2 << 1;
        QTest::newRow("three, random") << 3 << 1;
    }
    void molesNeverShareASymbolOrACell()
    {
        QFETCH(int, count);
        QFETCH(int, placement);
        Game g;
        g.start(settings(count, 0, placement, QStringLiteral("水平")));
        // Two thousand rounds. Every third round forces a respawn and the others hit the slot,
        // which also respawns it. Both paths must keep the symbols and cells distinct.
        for (int i = 0; i < 2000; ++i) {
            const int slot = i % count + 1;
            if (i % 3 == 0)
                g.game.SpawnMole(slot);
            else
                QCOMPARE(g.hit(slot), KeyVerdict::Hit);
            std::set<char16_t> symbols;
            std::set<int> cells;
            for (int s = 1; s <= count; ++s) {
                symbols.insert(g.game.mole(s).Symbol.unicode());
                cells.insert(g.game.mole(s).Cell);
                // The cell's own record of its symbol has to agree with the mole standing on it.
                QCOMPARE(g.game.cellSymbol(g.game.mole(s).Cell), g.game.mole(s).Symbol);
            }
            QCOMPARE(int(symbols.size()), count);
            QCOMPARE(int(cells.size()), count);
        }
    }

    void respawnedMoleMayLandWhereItStood()
    {
        Game g;
        // Slot 1: "1" in cell 5; slot 2: "2", cell 5 is taken, so cell 6.
        g.script({everythingDraw(u'1'), cellDraw(5), everythingDraw(u'2'), cellDraw(5), cellDraw(6)});
        g.start(settings(2, 0, 1));
        QCOMPARE(int(g.game.mole(2).Cell), 6);
        // Slot 1 anew: "3"; cell 6 is slot 2's, its own cell 5 is free.
        g.script({everythingDraw(u'3'), cellDraw(6), cellDraw(5)});
        // Slot 1's old cell counts as free while slot 1 is respawned. The draw of 6 is rejected as
        // slot 2's cell and the draw of 5 is kept.
        g.game.SpawnMole(1);
        QCOMPARE(int(g.game.mole(1).Cell), 5);
        QCOMPARE(g.game.cellCaption(5), QStringLiteral("3"));
        // An empty queue proves that the spawns consumed exactly the five plus three scripted
        // draws.
        QVERIFY(g.t.random.script.empty());
    }

    void rangeShowsOnlyItsSymbols_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("symbols");
        QTest::newRow("随机") << "随机" << kAllSymbols;
        QTest::newRow("垂直单指: no 0, no *, no Enter") << "垂直单指" << "123456789./";
        QTest::newRow("0+垂直单指: everything") << "0+垂直单指" << kAllSymbols;
        QTest::newRow("水平: digits 1 to 9") << "水平" << "123456789";
        QTest::newRow("0+水平: no .") << "0+水平" << "0123456789┛＋－*/";
    }
    void rangeShowsOnlyItsSymbols()
    {
        QFETCH(QString, range);
        QFETCH(QString, symbols);
        Game g;
        g.start(settings(1, 0, 0, range));
        std::set<char16_t> seen;
        // Three thousand spawns with no scripted values. Comparing the sets in both directions
        // requires every symbol of the range to appear and nothing outside it.
        for (int i = 0; i < 3000; ++i) {
            g.game.SpawnMole(1);
            seen.insert(g.game.mole(1).Symbol.unicode());
        }
        std::set<char16_t> expected;
        for (QChar c : symbols)
            expected.insert(c.unicode());
        QVERIFY(seen == expected);
    }

    void levelOneNeverFailsAndTheGameEndsBelowMinusTen()
    {
        Game g;
        g.start(settings(1));
        g.startClock();
        g.misses(10);
        // A level score of exactly -10 does not end the game at level 1.
        QCOMPARE(g.game.LevelScore(), -10);
        QCOMPARE(g.tick().end, TickEnd::None);
        g.miss();
        // The eleventh miss takes the score to -11, which is below -10, so this tick ends the
        // game.
        const TickResult r = g.tick();
        QCOMPARE(r.end, TickEnd::GameOver);
        QVERIFY(r.gameEnded());
        compareNotice(r.notice, QStringLiteral("游戏结束"),
                      {QStringLiteral(" 难度：第1关"), QStringLiteral("得分： -11分。"), QStringLiteral("√ 0× 11↓0"),
                       QStringLiteral("用时：0:0 / 5")},
                      Answer::None, Answer::Farewell);
        // The game is over: no more ticks, no more keys.
        QCOMPARE(g.game.JudgeKey(Vk::Numpad0 + 1), KeyVerdict::NotJudged);
        // Even after 10 s, an ended game takes no beat and lets no mole escape.
        QCOMPARE(g.tickAfter(10).end, TickEnd::None);
        QCOMPARE(g.game.EscapedCount(), 0);
    }

    void stoppedGameTakesNoBeatsAndNoKeysButKeepsItsField()
    {
        Game g;
        g.start(settings(2));
        g.startClock();
        // A copy taken before stopping, so the symbol and cell can be checked after the stop.
        const MoleRecord first = g.game.mole(1);
        g.game.stop();
        QCOMPARE(g.game.JudgeKey(keypadKey(first.Symbol)), KeyVerdict::NotJudged);
        QCOMPARE(g.tickAfter(10).end, TickEnd::None);
        QCOMPARE(g.game.EscapedCount(), 0);
        // The stopped game's field still shows the mole's symbol in its cell.
        QCOMPARE(g.game.cellSymbol(first.Cell), first.Symbol);
        QVERIFY(g.game.cues().isEmpty());
        // The next start plays again.
        g.start(settings(1));
        QCOMPARE(g.hit(1), KeyVerdict::Hit);
    }

    void levelTwoFailsBelowMinusThree_data()
    {
        // A key code of 0 means that each wrong key is a digit no mole shows.
        QTest::addColumn<int>("vk");   // 0: a wrong digit
        QTest::addColumn<int>("wrongKeys");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<float>("score");
        // After clearing level 1 the total is 20. Four misses bring it to 16 and a level score of
        // -4, below -3, so the level fails. Three misses leave 17 and play goes on.
        QTest::newRow("-4 fails") << 0 << 4 << true << 16.0f;
        QTest::newRow("-3 does not") << 0 << 3 << false << 17.0f;
        // A single Num Lock press costs 100. The failed level leaves the total at 0, not the 20 -
        // 100 = -80 it would be without that rule.
        QTest::newRow("Num Lock fails and clears a negative score") << int(Vk::NumLock) << 1 << true << 0.0f;
    }
    void levelTwoFailsBelowMinusThree()
    {
        QFETCH(int, vk);
        QFETCH(int, wrongKeys);
        QFETCH(bool, fails);
        QFETCH(float, score);
        Game g;
        g.start(settings(1));
        g.startClock();
        g.reachLevel(2);
        for (int i = 0; i < wrongKeys; ++i)
            vk ? g.game.JudgeKey(vk) : g.miss();
        const TickResult r = g.tick();
        QCOMPARE(r.end, fails ? TickEnd::LevelFailed : TickEnd::None);
        QCOMPARE(g.game.counts().score, score);
        if (!fails)
            return;
        compareNotice(r.notice, QStringLiteral("失败通告"),
                      {QStringLiteral("对不起，第2关挑战失败。"), QStringLiteral("1、不玩了：结束当前训练。"),
                       QStringLiteral("2、重新来：继续挑战本关。"), QStringLiteral("＠＠＠＠")},
                      Answer::Retry, Answer::Quit);
        QVERIFY(!r.gameEnded());
        // A failed level starts over with a level score of 0 at the same level.
        QCOMPARE(g.game.LevelScore(), 0);
        QCOMPARE(int(g.t.state.gLevel), 2);
        QCOMPARE(g.game.LbFs(), QStringLiteral("%1分").arg(score));
    }

    void levelClearedNoticeTellsTheLevelsTime()
    {
        Game g;
        g.start(settings(1));
        g.startClock();
        // 67 s since the clock started. The mole escapes once during that gap, so the level score
        // drops to -1.
        g.tickAfter(67);   // the clock reads 1:7; the mole escapes once
        // Twenty-one hits take the level score from -1 to 20, which clears level 1.
        g.hits(21);
        const TickResult r = g.tickAfter(0.5);
        QCOMPARE(r.end, TickEnd::LevelCleared);
        compareNotice(r.notice, QStringLiteral("过关通告"),
                      {QStringLiteral("恭喜您"), QStringLiteral("顺利通过了第1关"), QStringLiteral("本关得分：20"),
                       QStringLiteral("本关用时：1分7")},
                      Answer::NextLevel, Answer::Quit);
        // Recorded as 67.0, not the 67.5 of the tick that cleared the level.
        QCOMPARE(g.game.LevelStartElapsed(), 67.0);
    }

    void nextLevelRespawnsEveryMole()
    {
        Game g;
        g.start(settings(3));
        g.startClock();
        g.hits(20);
        QCOMPARE(g.tick().end, TickEnd::LevelCleared);
        // Time passes before the next level starts. The new appearance time proves that every mole
        // was placed again at that reading.
        g.t.clock.advance(4);
        g.game.nextLevel();
        QCOMPARE(g.game.cues().toList(), QStringList(3, kSpawn));
        for (int slot = 1; slot <= 3; ++slot)
            QCOMPARE(g.game.mole(slot).ShownAt, g.t.clock.steady);
        QCOMPARE(g.game.LevelScore(), 0);
        QCOMPARE(int(g.t.state.gLevel), 2);
        QCOMPARE(g.game.LbGuan(), QStringLiteral("第2关"));
        // The total score carries into the new level even though the level score restarts at 0.
        QCOMPARE(g.game.counts().score, 20.0f);
    }

    void tenthLevelClearedIsTheAllClear()
    {
        Game g;
        g.start(settings(1));
        g.startClock();
        g.reachLevel(10);
        // Level 10 is cleared at its own target, and in level mode that ends the game.
        g.hits(LevelTarget(10));
        const TickResult r = g.tick();
        QCOMPARE(r.end, TickEnd::AllClear);
        QVERIFY(r.gameEnded());
        compareNotice(r.notice, QStringLiteral("通关公告"),
                      {QStringLiteral("您太厉害了。"), QStringLiteral("居然全部通关了。"), QString(), QString()},
                      Answer::None, Answer::Farewell);
    }

    void timeLimitModeMovesLevelsWithoutNotices()
    {
        Game g;
        // Mode 1 is the timed mode. Here clearing a level's target raises the level at the tick,
        // with no notice.
        g.start(settings(1, 1));
        g.startClock();
        g.hits(20);
        QCOMPARE(g.tick().end, TickEnd::None);
        QCOMPARE(int(g.t.state.gLevel), 2);
        QCOMPARE(g.game.LbGuan(), QStringLiteral("第2关"));
        QCOMPARE(g.game.LevelScore(), 0);
        // Down again: half level 1's target less what was lost.
        g.misses(4);
        QCOMPARE(g.tick().end, TickEnd::None);
        QCOMPARE(int(g.t.state.gLevel), 1);
        QCOMPARE(g.game.LevelScore(), 6);
        QCOMPARE(g.game.LbGuan(), QStringLiteral("第1关"));
        QCOMPARE(g.game.counts().score, 16.0f);
    }

    void timeLimitModeStopsRisingAtTheTopLevel()
    {
        Game g;
        g.start(settings(1, 1));
        g.startClock();
        // Eleven rounds: nine rises take level 1 to the top, and the last two reach the top target
        // again. Each round's check confirms that the level score goes back to 0 without the level
        // going past the top.
        for (int i = 0; i < 11; ++i) {
            g.hits(LevelTarget(g.t.state.gLevel) - g.game.LevelScore());
            QCOMPARE(g.tick().end, TickEnd::None);
        }
        QCOMPARE(int(g.t.state.gLevel), kTopLevel);
        QCOMPARE(g.game.LevelScore(), 0);
        // This matches the level-10, one-mole stay time in the stay-time table.
        QCOMPARE(g.game.StayTime(), 1020);
        g.hits(LevelTarget(kTopLevel) - 1);
        g.tick();
        // One point short of the top target still leaves a positive stay time.
        QVERIFY(g.game.StayTime() > 0);
    }

    void timeLimitEndsTheGame()
    {
        Game g;
        // A one-minute limit gives a 60-second game in timed mode.
        g.start(settings(1, 1, 0, QStringLiteral("随机"), QStringLiteral("1")));
        g.startClock();
        QCOMPARE(g.tickAfter(59.5).end, TickEnd::None);   // the mole escapes once
        // Timed mode reports progress as elapsed time over the limit: 59.5 / 60.
        QCOMPARE(g.game.progress(), 59.5 / 60);
        // The clock reaches 60 s, the full limit, and the game ends.
        const TickResult r = g.tickAfter(0.5);
        QCOMPARE(r.end, TickEnd::TimeUp);
        QVERIFY(r.gameEnded());
        compareNotice(r.notice, QStringLiteral("游戏结束"),
                      {QStringLiteral(" 难度：第1关"), QStringLiteral("得分： -1分。"), QStringLiteral("√ 0 ×0 ↓1"),
                       QStringLiteral("用时：1:0 / 1")},
                      Answer::None, Answer::Farewell);
    }

    void timeLimitOfNoTimeEndsAtTheFirstClockReading_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::newRow("0") << "0";
        QTest::newRow("not a number") << "abc";
        QTest::newRow("negative") << "-3";
    }
    // A zero, unreadable or negative minute text gives no time at all. The game runs out on the
    // fourth tick, the one that starts the clock.
    void timeLimitOfNoTimeEndsAtTheFirstClockReading()
    {
        QFETCH(QString, minutes);
        Game g;
        g.start(settings(1, 1, 0, QStringLiteral("随机"), minutes));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(g.tick().end, TickEnd::None);
        QCOMPARE(g.tick().end, TickEnd::TimeUp);
    }

    void levelModeProgressIsTheLevelsShare()
    {
        Game g;
        g.start(settings(1));
        g.startClock();
        g.hits(5);
        g.tick();
        // Level mode reports progress as the level score over the level's target: 5 / 20 = 0.25.
        QCOMPARE(g.game.progress(), 0.25);
        g.misses(6);
        g.tick();
        // Six misses take the level score to -1, and progress reads 0.0 rather than going
        // negative.
        QCOMPARE(g.game.progress(), 0.0);
    }

    void equalShownAtColoursSlotOneRedAndSlotTwoBlue()
    {
        Game g;
        // All three moles appear at one reading. With equal appearance times, the lower slot
        // counts as older.
        g.start(settings(3, 0, 0));
        QCOMPARE(g.game.cellColour(g.game.mole(1).Cell), CellColour::Red);
        QCOMPARE(g.game.cellColour(g.game.mole(2).Cell), CellColour::Blue);
        // Slot 2 anew is the newest; of the two older, the lower slot is the oldest.
        g.t.clock.advance(1);
        g.game.SpawnMole(2);
        QCOMPARE(g.game.cellColour(g.game.mole(2).Cell), CellColour::Black);
        QCOMPARE(g.game.cellColour(g.game.mole(1).Cell), CellColour::Red);
        QCOMPARE(g.game.cellColour(g.game.mole(3).Cell), CellColour::Blue);
    }

    void digitKeysHitWithNumLockOnOrOffAndOnTheMainKeyboard_data()
    {
        QTest::addColumn<int>("vk");
        QTest::newRow("keypad 7") << int(Vk::Numpad0 + 7);
        // With Num Lock off, the keypad 7 reports the Home code, and that counts as the digit 7.
        QTest::newRow("Home, keypad 7 with Num Lock off") << int(Vk::Home);
        QTest::newRow("7 on the main keyboard") << int(Vk::Digit0 + 7);
    }
    void digitKeysHitWithNumLockOnOrOffAndOnTheMainKeyboard()
    {
        QFETCH(int, vk);
        Game g;
        g.script({everythingDraw(u'7')});
        g.start(settings(1));
        // Judged during the idle ticks too: the clock has not started.
        QCOMPARE(g.game.JudgeKey(vk), KeyVerdict::Hit);
        QCOMPARE(int(g.game.counts().right), 1);
        QCOMPARE(g.game.LabZq(), QStringLiteral("√ 1"));
        QCOMPARE(g.game.LbFs(), QStringLiteral("1分"));
        QCOMPARE(g.game.LevelScore(), 1);
        QCOMPARE(g.game.keyRecord().last(), QStringLiteral("√ +1 7"));
        // A hit queues its hit cue and then the appearance cue of the replacement mole.
        QCOMPARE(g.game.cues().toList(), (QStringList{kHit, kSpawn}));
        // The replacement mole never shows the symbol just hit.
        QVERIFY(g.game.mole(1).Symbol != u'7');
    }

    void enterIsJudgedAsTheEnterSymbol_data()
    {
        QTest::addColumn<QChar>("shown");
        QTest::addColumn<bool>("hits");
        QTest::addColumn<QString>("record");
        QTest::newRow("a mole shows ┛") << QChar(u'┛') << true << "√ +1 ┛";
        // Enter is a miss when no mole shows its symbol; the record then ends with the Enter
        // symbol.
        QTest::newRow("no mole shows ┛") << QChar(u'7') << false << "× -1 ┛";
    }
    void enterIsJudgedAsTheEnterSymbol()
    {
        QFETCH(QChar, shown);
        QFETCH(bool, hits);
        QFETCH(QString, record);
        Game g;
        g.script({everythingDraw(shown)});
        g.start(settings(1));
        QCOMPARE(g.game.JudgeKey(Vk::Return), hits ? KeyVerdict::Hit : KeyVerdict::Miss);
        QCOMPARE(g.game.keyRecord().last(), record);
        if (hits)
            return;
        QCOMPARE(int(g.game.counts().wrong), 1);
        QCOMPARE(g.game.LabCw(), QStringLiteral("× 1"));
        QCOMPARE(g.game.LbFs(), QStringLiteral("-1分"));
        // A miss queues only the miss cue. It does not respawn the mole, which still shows the
        // symbol it had.
        QCOMPARE(g.game.cues().toList(), QStringList{kMiss});
        QCOMPARE(g.game.mole(1).Symbol, shown);
    }

    void numLockCostsAHundred()
    {
        Game g;
        g.start(settings(3));
        QCOMPARE(g.game.JudgeKey(Vk::NumLock), KeyVerdict::Miss);
        QCOMPARE(g.game.keyRecord().last(), QStringLiteral("× -100 num"));
        QCOMPARE(g.game.counts().score, -100.0f);
        QCOMPARE(g.game.LevelScore(), -100);
        QCOMPARE(int(g.game.counts().wrong), 1);
        QCOMPARE(g.game.LbFs(), QStringLiteral("-100分"));
        QCOMPARE(g.game.cues().toList(), QStringList{kMiss});
    }

    void keysOutsideTheTableChangeNothing_data()
    {
        QTest::addColumn<int>("vk");
        QTest::newRow("letter A") << int(Vk::A);
        QTest::newRow("Tab") << int(Vk::Tab);
        QTest::newRow("Backspace") << int(Vk::Back);
    }
    void keysOutsideTheTableChangeNothing()
    {
        QFETCH(int, vk);
        Game g;
        g.start(settings(2));
        // Taken after start, so only records added by the key press would change the count.
        const int records = int(g.game.keyRecord().size());
        QCOMPARE(g.game.JudgeKey(vk), KeyVerdict::NotJudged);
        QCOMPARE(int(g.game.keyRecord().size()), records);
        QCOMPARE(g.game.counts().score, 0.0f);
        QCOMPARE(int(g.game.counts().wrong), 0);
        QVERIFY(g.game.cues().isEmpty());
    }

    void keyRecordKeepsEveryGameOfTheWindow()
    {
        Game g;
        g.start(settings(1));
        g.game.JudgeKey(Vk::NumLock);
        g.start(settings(2));
        g.game.JudgeKey(Vk::NumLock);
        // Two starts in one window leave both games' records, so a start does not clear the key
        // record.
        QCOMPARE(g.game.keyRecord(), (QStringList{QStringLiteral("× -100 num"), QStringLiteral("× -100 num")}));
    }

    void heldTimeDoesNotCountTowardAnEscape()
    {
        Game g;
        g.start(settings(1));
        g.startClock();
        // Two seconds of real standing time pass before the hold.
        g.t.clock.advance(2);
        // Held 30 s by a pause or a notice, then on.
        g.t.clock.advance(30);
        // Takes the 30 held seconds off the escape timing. Without this, the mole would already
        // have stood 32 s.
        g.game.resume(30);
        // The mole has stood 2 + 0.5 = 2.5 s, which is short of 3000 ms.
        QCOMPARE(g.tickAfter(0.5).end, TickEnd::None);
        QCOMPARE(g.game.EscapedCount(), 0);
        g.tickAfter(0.5);   // 3.0 s of standing
        QCOMPARE(g.game.EscapedCount(), 1);
    }
};

// Runs the test class without a GUI application, which matches the windowless rules under test.
QTEST_GUILESS_MAIN(TestMoleRules)
#include "test_mole_rules.moc"
