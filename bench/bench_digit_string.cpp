// How fast figures are made: a ledger page is 40 figures, a comprehensive page several
// dozen, and a penguin game makes one per penguin on every remake.
#include <QStringList>
#include <benchmark/benchmark.h>

#include "core/digit_string.h"
#include "core/random.h"
#include "core/session_state.h"

namespace {

SessionState settings(const char* range, int intDigits, int decDigits)
{
    SessionState s;
    FillKeyGroups(s);
    FillRangeNames(s);
    s.gRangeName = QString::fromUtf8(range);
    s.gIntDigits = static_cast<int16_t>(intDigits);
    s.gDecDigits = static_cast<int16_t>(decDigits);
    return s;
}

void MakeFigures(benchmark::State& state, const char* range, int intDigits, int decDigits)
{
    const SessionState s = settings(range, intDigits, decDigits);
    StdRandom rnd(42);
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeDigitString(s, rnd));
    state.SetItemsProcessed(state.iterations());
}

// One whole ledger page of 40 figures, as the drill makes it when the last cell is left.
void MakeLedgerPage(benchmark::State& state)
{
    const SessionState s = settings("随机", 0, 9);
    StdRandom rnd(42);
    for (auto _ : state) {
        QStringList page;
        page.reserve(40);
        for (int i = 0; i < 40; ++i)
            page << MakeDigitString(s, rnd);
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * 40);
}

}   // namespace

BENCHMARK_CAPTURE(MakeFigures, random_random_lengths, "随机", 0, 9);
BENCHMARK_CAPTURE(MakeFigures, random_7_2, "随机", 7, 2);
BENCHMARK_CAPTURE(MakeFigures, columns_3_2, "垂直单指", 3, 2);
BENCHMARK_CAPTURE(MakeFigures, zero_rows_random_lengths, "0+水平", 0, 9);
BENCHMARK_CAPTURE(MakeFigures, rows_one_digit, "水平", 1, 0);
BENCHMARK_CAPTURE(MakeFigures, teachers_range, "教师指定", 0, 9);
BENCHMARK(MakeLedgerPage);

BENCHMARK_MAIN();
