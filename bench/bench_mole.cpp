// How much of a screen frame the whack-a-mole game costs: one 500 ms tick with three moles on
// the field, and one judged key (a hit with its respawn, or a wrong key). Both must stay far
// below the 16 ms of a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/clock.h"
#include "core/keys.h"
#include "core/random.h"
#include "core/session_clock.h"
#include "core/session_state.h"
#include "drills/mole/mole_rules.h"

namespace {

class BenchClock final : public Clock {
public:
    double now = 8 * 3600.0;
    double secondsSinceMidnight() const override { return now; }
    QDate today() const override { return QDate(2026, 3, 7); }
    // The benchmarks move one reading on; the day never turns.
    double steadySeconds() const override { return now; }
};

int KeypadKey(QChar symbol)
{
    if (symbol.isDigit())
        return Vk::Numpad0 + symbol.digitValue();
    switch (symbol.unicode()) {
    case u'.': return Vk::Decimal;
    case u'*': return Vk::Multiply;
    case u'/': return Vk::Divide;
    case u'\uFF0B': return Vk::Add;
    case u'\uFF0D': return Vk::Subtract;
    default: return Vk::Return;
    }
}

// A level-mode game of three moles in the "水平" range (digits 1 to 9, so keypad 0 is always
// a wrong key) on the open field, its clock started. The score is set high so that escapes
// never end it; the key record, which grows by a line per key, is dropped now and then by
// making the window's game anew outside the timing.
struct ThreeMoles {
    SessionState s;
    StdRandom rnd{42};
    BenchClock clock;
    SessionClock sessionClock;
    std::unique_ptr<MoleGame> game;
    int calls = 0;

    ThreeMoles() { restart(); }
    void restart()
    {
        game = std::make_unique<MoleGame>(s, rnd, clock);
        MoleSettings settings;
        settings.rangeName = QStringLiteral("水平");
        settings.countText = QStringLiteral("3");
        settings.placement = 1;
        game->start(settings);
        for (int i = 0; i < 5; ++i)
            tick();
        game->counts().score = 1e6f;
        calls = 0;
    }
    // A beat as the frame gives it: the session clock's reading, started when the game asks.
    TickResult tick()
    {
        const TickResult r = game->tick(sessionClock.elapsed(clock.steadySeconds()));
        if (r.clockStartsAt)
            sessionClock.start(*r.clockStartsAt);
        return r;
    }
    void restartNowAndThen(benchmark::State& state)
    {
        if (++calls < 65536)
            return;
        state.PauseTiming();
        restart();
        state.ResumeTiming();
    }
};

// A tick as most ticks are: no mole has stood its time, and the clock shows the same second.
void TickThreeMolesQuiet(benchmark::State& state)
{
    ThreeMoles g;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.tick());
    state.SetItemsProcessed(state.iterations());
}

// Ticks half a second apart with nobody playing: the clock text changes every other tick and
// a mole escapes (record line, respawn, colour hint) about every third.
void TickThreeMolesPlaying(benchmark::State& state)
{
    ThreeMoles g;
    for (auto _ : state) {
        g.clock.now += 0.5;
        if (g.clock.now >= 86000)
            g.clock.now = 8 * 3600.0;
        benchmark::DoNotOptimize(g.tick());
        g.restartNowAndThen(state);
    }
    state.SetItemsProcessed(state.iterations());
}

// A key that hits: score, counts, captions, record line, cues and the respawn.
void JudgeKeyHit(benchmark::State& state)
{
    ThreeMoles g;
    int slot = 0;
    for (auto _ : state) {
        slot = slot % 3 + 1;
        benchmark::DoNotOptimize(g.game->JudgeKey(KeypadKey(g.game->mole(slot).Symbol)));
        g.restartNowAndThen(state);
    }
    state.SetItemsProcessed(state.iterations());
}

// A wrong key: counts, captions, record line and the cue.
void JudgeKeyMiss(benchmark::State& state)
{
    ThreeMoles g;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.game->JudgeKey(Vk::Numpad0));
        g.restartNowAndThen(state);
    }
    state.SetItemsProcessed(state.iterations());
}

// A key the game does not judge (a letter).
void JudgeKeyNotJudged(benchmark::State& state)
{
    ThreeMoles g;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.game->JudgeKey(Vk::A));
    state.SetItemsProcessed(state.iterations());
}

}   // namespace

BENCHMARK(TickThreeMolesQuiet);
BENCHMARK(TickThreeMolesPlaying);
BENCHMARK(JudgeKeyHit);
BENCHMARK(JudgeKeyMiss);
BENCHMARK(JudgeKeyNotJudged);

BENCHMARK_MAIN();
