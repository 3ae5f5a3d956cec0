// The range 针对练习 against the random range, with a simulated typist who types every pair
// at the target speed except three slow ones: how much more often the slow pairs come up,
// and after how many sessions the focus names all three. Then the costs: the measures
// updated for a 60-minute session, and a page of focus figures made.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "core/digit_string.h"
#include "core/focus_figures.h"
#include "core/key_pairs.h"
#include "core/random.h"
#include "core/session_state.h"

namespace {

constexpr int kSessions = 10;
constexpr int kFiguresPerSession = 200;   // five ledger pages
const std::vector<KeyPair> kSlowPairs{{4, 7}, {8, 0}, {6, kEnterKey}};

bool IsSlow(int from, int to)
{
    return std::find(kSlowPairs.begin(), kSlowPairs.end(), KeyPair{from, to}) != kSlowPairs.end();
}

SessionState Settings(const QString& range)
{
    SessionState s;
    FillKeyGroups(s);
    FillRangeNames(s);
    s.gRangeName = range;
    s.gIntDigits = 0;
    s.gDecDigits = 9;
    return s;
}

// One session typed by the simulated typist: every key right, each interval the target's
// (10,000 KPH: 0.36 s) within ±10 %, the slow pairs' 2.5 times as long. Returns the pairs typed
// and how many of them were slow ones.
struct Typed {
    int pairs = 0;
    int slow = 0;
};
Typed TypeSession(const SessionState& s, Random& figures, Random& hands, KeystrokeTimeline& timeline)
{
    Typed typed;
    double now = 0;
    const double target = TargetSeconds(kDefaultTargetKph);
    for (int f = 0; f < kFiguresPerSession; ++f) {
        const QString keys = MakeDigitString(s, figures) + QLatin1Char('\r');
        now += 1.0;
        int previous = -1;
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const int key = TimedKeyOf(keys[k]);
            if (k > 0) {
                ++typed.pairs;
                const bool slow = IsSlow(previous, key);
                typed.slow += slow ? 1 : 0;
                now += target * (slow ? 2.5 : 1.0) * (0.9 + 0.2 * hands.next());
            }
            timeline.judged(keys[k], true, now, k == 0);
            previous = key;
        }
    }
    return typed;
}

bool NamesAllSlowPairs(const FocusChoice& focus)
{
    return focus.pairs.size() == kSlowPairs.size() &&
           std::all_of(kSlowPairs.begin(), kSlowPairs.end(), [&](const KeyPair& p) {
               return std::find(focus.pairs.begin(), focus.pairs.end(), p) != focus.pairs.end();
           });
}

struct Course {
    double slowShare = 0;             // slow pairs among all pairs typed, over the sessions
    int sessionsUntilNamed = -1;      // recorded sessions before the focus names all three
};
Course RunCourse(const QString& range, uint32_t seed)
{
    SessionState s = Settings(range);
    StudentMeasures measures;
    StdRandom figures(seed), hands(seed + 1);
    Typed all;
    Course course;
    for (int session = 0; session < kSessions; ++session) {
        const FocusChoice focus = ChooseFocus(measures);
        if (course.sessionsUntilNamed < 0 && NamesAllSlowPairs(focus))
            course.sessionsUntilNamed = session;
        s.gFocusPairs = focus.pairs;
        KeystrokeTimeline timeline;
        const Typed typed = TypeSession(s, figures, hands, timeline);
        all.pairs += typed.pairs;
        all.slow += typed.slow;
        measures.blend(TallyOf(timeline.samples()));
    }
    if (course.sessionsUntilNamed < 0 && NamesAllSlowPairs(ChooseFocus(measures)))
        course.sessionsUntilNamed = kSessions;
    course.slowShare = double(all.slow) / all.pairs;
    return course;
}

// The two courses side by side, over several seeds; the counters are medians.
void FocusAgainstRandom(benchmark::State& state)
{
    std::vector<double> ratios, focusShares, randomShares, named;
    uint32_t seed = 1;
    for (auto _ : state) {
        const Course focus = RunCourse(kFocusRangeName, seed);
        const Course random = RunCourse(QStringLiteral("随机"), seed);
        ratios.push_back(focus.slowShare / random.slowShare);
        focusShares.push_back(focus.slowShare);
        randomShares.push_back(random.slowShare);
        named.push_back(focus.sessionsUntilNamed);
        ++seed;
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["slow_ratio"] = median(ratios);
    state.counters["slow_share_focus"] = median(focusShares);
    state.counters["slow_share_random"] = median(randomShares);
    state.counters["sessions_until_named"] = median(named);
    state.counters["courses"] = double(ratios.size());
}

// The measures updated once for a 60-minute session at 10,000 KPH: 10,000 judged keystrokes.
void UpdateMeasuresSixtyMinutes(benchmark::State& state)
{
    const SessionState s = Settings(QStringLiteral("随机"));
    StdRandom figures(3), hands(4);
    KeystrokeTimeline timeline;
    double now = 0;
    while (timeline.samples().size() < 10000) {
        const QString keys = MakeDigitString(s, figures) + QLatin1Char('\r');
        for (qsizetype k = 0; k < keys.size(); ++k) {
            now += 0.3 + 0.1 * hands.next();
            timeline.judged(keys[k], hands.next() > 0.02f, now, k == 0);
        }
    }
    StudentMeasures measures;
    for (auto _ : state) {
        measures.blend(TallyOf(timeline.samples()));
        benchmark::DoNotOptimize(ChooseFocus(measures));
    }
    state.counters["keystrokes"] = double(timeline.samples().size());
}

// A ledger page (40 figures) of each range, the focus made of three pairs.
void MakePage(benchmark::State& state, bool focus)
{
    SessionState s = Settings(focus ? kFocusRangeName : QStringLiteral("随机"));
    s.gFocusPairs = kSlowPairs;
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

BENCHMARK(FocusAgainstRandom)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateMeasuresSixtyMinutes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MakePage, focus, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MakePage, random, false)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
