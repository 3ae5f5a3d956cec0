// What one keystroke costs in the comprehensive drill's rules: judging it, the edit for the
// entry pane and the source character to recolour. It must cost the same on the last line
// of a page as on the first (nothing re-scanned), and far below a screen frame (16 ms).
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/clock.h"
#include "core/keys.h"
#include "core/random.h"
#include "core/session_state.h"
#include "drills/comprehensive/comprehensive_rules.h"

namespace {

class FixedClock final : public Clock {
public:
    double secondsSinceMidnight() const override { return 8 * 3600.0; }
    QDate today() const override { return QDate(2026, 3, 7); }
    double steadySeconds() const override { return 8 * 3600.0; }
};

struct Session {
    SessionState state;
    StdRandom random{42};
    FixedClock clock;
    ComprehensiveSheet sheet{state, random, clock};

    Session()
    {
        FillKeyGroups(state);
        FillRangeNames(state);
        state.gRangeName = QStringLiteral("随机");
        state.gIntDigits = 0;
        state.gDecDigits = 9;
        state.gTrainMinutes = 5;
        sheet.startSession();
    }
    // The key a keypad gives for the character the page asks for next.
    EntryKey nextKey(bool right) const
    {
        const QChar expected = sheet.source()[sheet.entry().size()];
        const QChar c = right ? expected : (expected == u'1' ? u'2' : u'1');
        return EntryKey{c == u' ' ? int(Vk::Space) : c == u'.' ? int(Vk::Decimal) : Vk::Numpad0 + (c.unicode() - u'0'),
                        c};
    }
    void typeRight(int count)
    {
        for (int i = 0; i < count; ++i)
            sheet.key(nextKey(true));
    }
};

const EntryKey kBackspace{Vk::Back, QChar(8)};

// One character typed and deleted again, `typedBefore` characters into the second page (0:
// its first character; 559: the last one before it is finished). Page 1 is typed first, so
// that the counts, and with them the labels' texts, are alike in both places.
void Keystroke(benchmark::State& state, int typedBefore, bool right, bool labels)
{
    Session s;
    s.typeRight(kPageCharacters + typedBefore);
    const EntryKey key = s.nextKey(right);
    for (auto _ : state) {
        EntryChange typed = s.sheet.key(key);
        benchmark::DoNotOptimize(typed);
        if (labels) {   // what the window shows after a change of the counts
            benchmark::DoNotOptimize(RightCountText(s.sheet.counts()));
            benchmark::DoNotOptimize(WrongCountText(s.sheet.counts()));
            benchmark::DoNotOptimize(AccuracyText(s.sheet.counts()));
        }
        EntryChange deleted = s.sheet.key(kBackspace);
        benchmark::DoNotOptimize(deleted);
        if (labels) {
            benchmark::DoNotOptimize(RightCountText(s.sheet.counts()));
            benchmark::DoNotOptimize(WrongCountText(s.sheet.counts()));
            benchmark::DoNotOptimize(AccuracyText(s.sheet.counts()));
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);   // keystrokes
}

// The keystroke that finishes a page: it also keeps the page and makes the next one.
void PageTurn(benchmark::State& state)
{
    Session s;
    for (auto _ : state) {
        s.typeRight(kPageCharacters - 1);
        const auto begin = std::chrono::steady_clock::now();
        EntryChange change = s.sheet.key(s.nextKey(true));
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(change);
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        if (s.sheet.pageCount() >= 500)
            s.sheet.startSession();   // keep the kept pages, and the memory, bounded
    }
}

// A whole page typed, page turn included, per keystroke.
void WholePage(benchmark::State& state)
{
    Session s;
    for (auto _ : state) {
        s.typeRight(kPageCharacters);
        if (s.sheet.pageCount() >= 500) {
            state.PauseTiming();
            s.sheet.startSession();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPageCharacters);
}

void ClockBeat(benchmark::State& state)
{
    Session s;
    s.sheet.counts().right = 250;
    s.sheet.counts().wrong = 12;
    double elapsed = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClockTick(s.sheet.counts(), s.state.gTrainMinutes, elapsed));
        elapsed = elapsed < 290 ? elapsed + 1 : 1;
    }
}

}   // namespace

BENCHMARK_CAPTURE(Keystroke, page_start_right, 0, true, false);
BENCHMARK_CAPTURE(Keystroke, page_end_right, kPageCharacters - 1, true, false);
BENCHMARK_CAPTURE(Keystroke, page_start_wrong, 0, false, false);
BENCHMARK_CAPTURE(Keystroke, page_end_wrong, kPageCharacters - 1, false, false);
BENCHMARK_CAPTURE(Keystroke, page_start_with_labels, 0, true, true);
BENCHMARK_CAPTURE(Keystroke, page_end_with_labels, kPageCharacters - 1, true, true);
BENCHMARK(PageTurn)->UseManualTime();
BENCHMARK(WholePage);
BENCHMARK(ClockBeat);

BENCHMARK_MAIN();
