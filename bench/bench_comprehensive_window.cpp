// What one keystroke costs in the comprehensive drill window, through the real entry pane:
// the key event passes the window's key preview and the pane's guard, the sheet judges it,
// the pane takes the one edit, the one source character is recoloured, the count labels
// change, and the window repaints what changed. It must cost the same on the last line of a
// page as on the first (nothing re-scanned, nothing re-coloured), and far below a screen
// frame (16 ms).
//
// Runs headless (offscreen) unless QT_QPA_PLATFORM says otherwise. The pictures are those of
// KEYVORA_PROGRAM_DIR when it is set; without them the panes cost the same.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextEdit>
#include <chrono>
#include <memory>

#include "core/app_context.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "core/random.h"
#include "core/session_state.h"
#include "core/sound.h"
#include "drills/comprehensive/comprehensive_rules.h"
#include "drills/comprehensive/comprehensive_window.h"
#include "support/quiet_context.h"
#include "support/resident_memory.h"
#include "support/widget_bench.h"
#include "tests/support/drill_names.h"

namespace {

// A shown window with a running session, typed into as the keypad would.
struct Session {
    QuietContext q;
    SessionState& state = q.state;
    AppContext& ctx = q.ctx;
    QWidget mainWindow;
    std::unique_ptr<ComprehensiveWindow> window;
    QTextEdit* entry = nullptr;

    Session()
    {
        state.gModuleName = DrillName::Comprehensive;
        window = std::make_unique<ComprehensiveWindow>(ctx, &mainWindow);
        window->show();
        QApplication::processEvents();
        press(window.get(), Qt::Key_Return, Qt::NoModifier, {});   // settings OK
        press(window.get(), Qt::Key_F2, Qt::NoModifier, {});       // Start
        entry = window->findChild<QTextEdit*>(QStringLiteral("Rtx2"));
        QApplication::processEvents();
    }

    // One key through the application, as the platform delivers it to the focused pane,
    // then whatever it changed painted.
    static void press(QWidget* to, int key, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(to, &up);
        QApplication::processEvents();
    }
    QChar expected() const { return window->sheet().source().at(window->sheet().entry().size()); }
    void typeKey(QChar c)
    {
        if (c == u' ')
            press(entry, Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
        else if (c == u'.')
            press(entry, Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
        else
            press(entry, Qt::Key_0 + (c.unicode() - u'0'), Qt::KeypadModifier, QString(c));
    }
    void typeRight(int count)
    {
        for (int i = 0; i < count; ++i)
            typeKey(expected());
    }
    void backspace() { press(entry, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")); }
};

void perKeystroke(benchmark::State& state, int64_t keystrokes)
{
    state.SetItemsProcessed(keystrokes);
    // Seconds per keystroke, printed with its prefix (u for microseconds).
    state.counters["per_key"] =
        benchmark::Counter(double(keystrokes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One character typed and taken back again, `typedBefore` characters into the second page
// (0: its first character; 558: the last but one, so that the key does not finish the page).
// Page 1 is typed first, so that the counts, and the labels' texts, are alike in both places.
// A key costs more the fuller its line is (the line is laid out and painted again), never
// the further down the page it is: 78, the end of the first line, costs what 558, the end
// of the last line, costs.
void Keystroke(benchmark::State& state, int typedBefore, bool right)
{
    Session s;
    s.typeRight(kPageCharacters + typedBefore);
    const QChar expected = s.expected();
    const QChar c = right ? expected : (expected == u'1' ? u'2' : u'1');
    for (auto _ : state) {
        s.typeKey(c);
        s.backspace();
    }
    perKeystroke(state, state.iterations() * 2);
}

// A whole page typed through the pane, its page turn included, per keystroke.
void WholePage(benchmark::State& state)
{
    Session s;
    for (auto _ : state)
        s.typeRight(kPageCharacters);
    perKeystroke(state, state.iterations() * kPageCharacters);
}

// The keystroke that finishes a page: the page is kept, the next one made and both panes
// filled afresh.
void PageTurn(benchmark::State& state)
{
    Session s;
    for (auto _ : state) {
        s.typeRight(kPageCharacters - 1);
        const auto begin = std::chrono::steady_clock::now();
        s.typeKey(s.expected());
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
}

// Memory over a long session: every page a session makes is kept for review, so what the
// process holds grows with the pages typed; it must grow by little more than their text.
void LongSession(benchmark::State& state)
{
    const int pages = int(state.range(0));
    for (auto _ : state) {
        Session s;
        const double before = ResidentMiB();
        s.typeRight(pages * kPageCharacters);
        state.counters["pages"] = pages;
        state.counters["rss_MiB"] = ResidentMiB();
        state.counters["rss_growth_MiB"] = ResidentMiB() - before;
    }
}

}   // namespace

BENCHMARK(LongSession)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Keystroke, page_start_right, 0, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, first_line_end_right, kLineCharacters - 2, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, page_end_right, kPageCharacters - 2, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, page_start_wrong, 0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, first_line_end_wrong, kLineCharacters - 2, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, page_end_wrong, kPageCharacters - 2, false)->Unit(benchmark::kMicrosecond);
BENCHMARK(WholePage)->Unit(benchmark::kMillisecond);
BENCHMARK(PageTurn)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

KEYVORA_WIDGET_BENCHMARK_MAIN()
