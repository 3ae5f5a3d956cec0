// How much of a screen frame the penguin game costs: one tick moving eight penguins (with the
// escapes and remakes that come with it), and one change of the entry box matched against
// eight figures. Both must stay far below the 16 ms of a frame.
#include <benchmark/benchmark.h>

#include "core/random.h"
#include "core/session_clock.h"
#include "core/session_state.h"
#include "drills/penguin/penguin_rules.h"

namespace {

// A level-mode game of eight penguins (as many as "0-随机" can draw), random range, digits
// and directions.
struct EightPenguins {
    SessionState s;
    StdRandom rnd{42};
    SessionClock clock;
    PenguinGame game{s, rnd};
    double now = 8 * 3600.0;

    EightPenguins()
    {
        FillKeyGroups(s);
        FillRangeNames(s);
        restart();
    }
    void restart()
    {
        do
            game.start(PenguinPanel{});
        while (game.penguinCount() != 8);
        clock.start(now);
    }
};

void TickEightPenguins(benchmark::State& state)
{
    EightPenguins g;
    for (auto _ : state) {
        g.now += 0.1;
        benchmark::DoNotOptimize(g.game.tick(g.clock.elapsed(g.now)));
        g.game.counts().score = 0;   // escapes would otherwise end the game below -10
    }
    state.SetItemsProcessed(state.iterations());
}

// A change that matches no figure: every figure is compared.
void MatchMiss(benchmark::State& state)
{
    EightPenguins g;
    const QString typed = QStringLiteral("12345.6");
    for (auto _ : state)
        benchmark::DoNotOptimize(g.game.textChanged(typed));
    state.SetItemsProcessed(state.iterations());
}

// A change that hits the last penguin: counted, recorded and remade.
void MatchHit(benchmark::State& state)
{
    EightPenguins g;
    const QString typed = QStringLiteral("12345.6");
    int64_t hits = 0;
    for (auto _ : state) {
        g.game.setFigure(7, typed);
        benchmark::DoNotOptimize(g.game.textChanged(typed));
        if (++hits % 4096 == 0) {   // keep the key record to the size of a long game
            state.PauseTiming();
            g.restart();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

}   // namespace

BENCHMARK(TickEightPenguins);
BENCHMARK(MatchMiss);
BENCHMARK(MatchHit);

BENCHMARK_MAIN();
