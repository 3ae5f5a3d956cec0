// What a whack-a-mole beat and a judged key cost through the real window: the game's rules,
// the cues, the widgets that follow the moles, and (in the "Painted" runs) the repaint of
// what changed. A screen frame is 16.7 ms; both must stay far below it.
//
// The pictures come from the program folder: $KEYVORA_PROGRAM_DIR, else ../program beside
// this benchmark's folder (the build's program folder), else none at all.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <memory>

#include "core/app_context.h"
#include "core/clock.h"
#include "core/random.h"
#include "core/session_state.h"
#include "core/sound.h"
#include "drills/mole/mole_window.h"
#include "support/quiet_context.h"
#include "support/widget_bench.h"

namespace {

void sendKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::KeypadModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(window, &release);
}

int keypadKey(QChar symbol)
{
    if (symbol.isDigit())
        return Qt::Key_0 + symbol.digitValue();
    switch (symbol.unicode()) {
    case u'.': return Qt::Key_Period;
    case u'*': return Qt::Key_Asterisk;
    case u'/': return Qt::Key_Slash;
    case u'\uFF0B': return Qt::Key_Plus;
    case u'\uFF0D': return Qt::Key_Minus;
    default: return Qt::Key_Enter;
    }
}

// A level-mode game of three moles in the "水平" range (digits 1 to 9, so keypad 0 is always a
// wrong key) on the open field, its clock started, in a shown window. The score is set high so
// that escapes never end it; the key record, which grows by a line per key, is dropped now and
// then by opening the window anew outside the timing.
struct ThreeMoles {
    QuietContext q;   // cues cost nothing here: playback is asynchronous and not the window's work
    SessionState& state = q.state;
    BenchClock& clock = q.clock;
    AppContext& ctx = q.ctx;
    QWidget mainWindow;
    std::unique_ptr<MoleWindow> window;
    int calls = 0;

    ThreeMoles() { open(); }
    void open()
    {
        window.reset();
        clock.now = 8 * 3600.0;
        window = std::make_unique<MoleWindow>(ctx, &mainWindow);
        window->show();
        window->findChild<QComboBox*>(QStringLiteral("ComFw"))->setCurrentText(QStringLiteral("水平"));
        window->findChild<QComboBox*>(QStringLiteral("ComSL"))->setCurrentText(QStringLiteral("3"));
        window->findChild<QComboBox*>(QStringLiteral("ComWz"))->setCurrentText(QStringLiteral("随机"));
        sendKey(window.get(), Qt::Key_Return, Qt::NoModifier);
        sendKey(window.get(), Qt::Key_F2, Qt::NoModifier);
        for (int i = 0; i < 5; ++i)
            window->tick();
        // The score no escape brings below -10: the window hands out its game read-only, and
        // only the benchmark reaches past that to keep the game from ending.
        const_cast<MoleGame&>(window->game()).counts().score = 1e6f;
        QApplication::processEvents();
        calls = 0;
    }
    void reopenNowAndThen(benchmark::State& s)
    {
        if (++calls < 50000)
            return;
        s.PauseTiming();
        lastRecordLine = window->game().keyRecord().value(window->game().keyRecord().size() - 1);
        open();
        s.ResumeTiming();
    }
    // The key record's last line, also across a reopening.
    QString lastLine() const
    {
        const QStringList& record = window->game().keyRecord();
        return record.isEmpty() ? lastRecordLine : record.last();
    }
    QString lastRecordLine;
    // Half a second on and a beat: the clock text changes every other beat, and with three
    // moles standing 3.64 s one escapes (record line, respawn, colour hint, the image moved)
    // every two or three beats.
    void beat()
    {
        clock.now += 0.5;
        window->tick();
    }
    void hit(int slot) { sendKey(window.get(), keypadKey(window->game().mole(slot).Symbol)); }
};

void TickThreeMoles(benchmark::State& s)
{
    ThreeMoles g;
    for (auto _ : s) {
        g.beat();
        g.reopenNowAndThen(s);
    }
    if (!g.window->clockRunning())
        s.SkipWithError("the game stopped");
    s.SetItemsProcessed(s.iterations());
}

void TickThreeMolesPainted(benchmark::State& s)
{
    ThreeMoles g;
    for (auto _ : s) {
        g.beat();
        QApplication::processEvents();
        g.reopenNowAndThen(s);
    }
    s.SetItemsProcessed(s.iterations());
}

// A key that hits, from the key event on: the window's key preview, judging, score, counts,
// captions, record line, cues, the respawn and the moved mole.
void KeyHit(benchmark::State& s)
{
    ThreeMoles g;
    int slot = 0;
    for (auto _ : s) {
        slot = slot % 3 + 1;
        g.hit(slot);
        g.reopenNowAndThen(s);
    }
    if (!g.lastLine().startsWith(u'√'))
        s.SkipWithError("the key did not hit");
    s.SetItemsProcessed(s.iterations());
}

void KeyHitPainted(benchmark::State& s)
{
    ThreeMoles g;
    int slot = 0;
    for (auto _ : s) {
        slot = slot % 3 + 1;
        g.hit(slot);
        QApplication::processEvents();
        g.reopenNowAndThen(s);
    }
    s.SetItemsProcessed(s.iterations());
}

// A wrong key: counts, captions, record line and the cue.
void KeyMiss(benchmark::State& s)
{
    ThreeMoles g;
    for (auto _ : s) {
        sendKey(g.window.get(), Qt::Key_0);
        g.reopenNowAndThen(s);
    }
    s.SetItemsProcessed(s.iterations());
}

}   // namespace

BENCHMARK(TickThreeMoles);
BENCHMARK(TickThreeMolesPainted);
BENCHMARK(KeyHit);
BENCHMARK(KeyHitPainted);
BENCHMARK(KeyMiss);

KEYVORA_WIDGET_BENCHMARK_MAIN()
