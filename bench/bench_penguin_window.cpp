// The penguin window's cost per screen frame, through the real window: one tick with eight
// penguins moving (sixteen widgets moved, texts of the penguins made anew, the status bar),
// with and without the paint it causes, and one keystroke into the entry box that completes
// a figure (the window's key preview, the box's filter, the match against eight figures,
// the counters, the key record and the penguin made anew). All far below the 16 ms of a
// frame, and the shortest tick is 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <memory>
#include <stdexcept>

#include "drills/penguin/penguin_window.h"
#include "tests/support/fakes.h"
#include "support/widget_bench.h"

namespace {

// A level-mode game of eight penguins ("0-随机" drawing its highest count) in a shown window.
struct EightPenguins {
    TestContext t;
    QWidget mainWindow;
    std::unique_ptr<PenguinWindow> w;

    EightPenguins()
    {
        w = std::make_unique<PenguinWindow>(t.ctx, &mainWindow);
        w->show();
        QApplication::processEvents();
        start();
    }
    void start()
    {
        t.random.script = {0.999f};
        w->runCommand(Command::Start);
        QApplication::processEvents();
        if (w->game().penguinCount() != 8)
            throw std::runtime_error("the game has no eight penguins");
    }
    // A key as the platform delivers it: to the focused control, past the window's preview.
    void press(Qt::Key key, const QString& text)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QWidget* target = w->focusWidget() ? w->focusWidget() : w.get();
        QApplication::sendEvent(target, &e);
    }
};

// Made in main, once the application exists, and gone before it ends.
EightPenguins* shownGame = nullptr;
EightPenguins& game() { return *shownGame; }

// The game's score back at 0, as if no penguin had escaped: the window hands out its game
// read-only, and only the benchmark reaches past that to keep the game from ending.
void keepScore(EightPenguins& g) { const_cast<PenguinGame&>(g.w->game()).counts().score = 0; }

void TickEightPenguins(benchmark::State& state)
{
    EightPenguins& g = game();
    for (auto _ : state) {
        g.t.clock.advance(0.1);
        g.w->tick();
        keepScore(g);   // escapes would otherwise end the game below -10
    }
    state.SetItemsProcessed(state.iterations());
}

// The same tick and then the paint of what moved.
void TickEightPenguinsAndPaint(benchmark::State& state)
{
    EightPenguins& g = game();
    for (auto _ : state) {
        g.t.clock.advance(0.1);
        g.w->tick();
        keepScore(g);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

// A keystroke that matches no figure: the box takes it and every figure is compared; the
// second keystroke takes it back.
void KeystrokeMiss(benchmark::State& state)
{
    EightPenguins& g = game();
    for (auto _ : state) {
        g.press(Qt::Key_9, QStringLiteral("9"));
        g.press(Qt::Key_Backspace, QStringLiteral("\b"));
    }
    state.SetItemsProcessed(2 * state.iterations());
}

// The keystroke that completes the last penguin's figure: a hit, counted, recorded, the
// penguin made anew and the box emptied.
void KeystrokeHit(benchmark::State& state)
{
    EightPenguins& g = game();
    int64_t hits = 0;
    for (auto _ : state) {
        g.w->setFigure(7, QStringLiteral("9"));
        g.press(Qt::Key_9, QStringLiteral("9"));
        if (++hits % 4096 == 0) {   // keep the key record to the size of a long game
            state.PauseTiming();
            g.w->runCommand(Command::Stop);
            g.start();
            state.ResumeTiming();
        }
    }
    if (g.w->game().keyRecord().size() < 2)
        state.SkipWithError("no keystroke was a hit");
    state.SetItemsProcessed(state.iterations());
}

}   // namespace

BENCHMARK(TickEightPenguins)->Unit(benchmark::kMicrosecond);
BENCHMARK(TickEightPenguinsAndPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(KeystrokeMiss)->Unit(benchmark::kMicrosecond);
BENCHMARK(KeystrokeHit)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    {
        EightPenguins g;
        shownGame = &g;
        benchmark::RunSpecifiedBenchmarks();
        shownGame = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
