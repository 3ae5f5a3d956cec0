#pragma once
// How fast and how surely one student types each key and each pair of keys, for the drill
// range 针对练习 that makes figures out of the student's weakest pairs. No widgets, no
// database: the stores keep StudentMeasures, the drills feed a KeystrokeTimeline.
//
// A pair is the key typed right just before → the key expected now. A figure's first key has
// no predecessor (the student's eyes move to the next figure) and is not timed; a keystroke
// after a wrong one or after a deletion has none either. A wrong keystroke counts against
// its pair and its key but is never timed.
#include <QChar>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The keys followed: the ten digits (0..9), the point and Enter (the end of a figure,
// whether typed with Enter, "+" or a blank).
inline constexpr int kTimedKeyCount = 12;
inline constexpr int kPointKey = 10;
inline constexpr int kEnterKey = 11;
inline constexpr int kKeyPairCount = kTimedKeyCount * kTimedKeyCount;

// The followed key an expected character stands for ('0'..'9', '.', and '\r', ' ', '+',
// '\n' for the end of a figure); -1 for any other.
int TimedKeyOf(QChar expected);
// "0".."9", "." and "回车".
QString TimedKeyLabel(int key);
// The key as a store names it: "0".."9", "." and "Enter"; -1 for an unknown name.
QString TimedKeyName(int key);
int TimedKeyFromName(const QString& name);

struct KeyPair {
    int from = 0;
    int to = 0;
    friend bool operator==(const KeyPair&, const KeyPair&) = default;
};
inline int PairIndex(KeyPair p) { return p.from * kTimedKeyCount + p.to; }
inline KeyPair PairAt(int index) { return {index / kTimedKeyCount, index % kTimedKeyCount}; }
// "4→7", "9→回车".
QString PairLabel(KeyPair p);

// ---- one session ----------------------------------------------------------------------

// One judged keystroke as the session keeps it in memory (never stored row by row).
struct KeystrokeSample {
    int8_t key = 0;           // the expected key
    int8_t previous = -1;     // the key typed right just before, in the same figure; -1: none
    bool right = false;
    double seconds = -1;      // since the previous keystroke; < 0 when not timed
};

class KeystrokeTimeline {
public:
    void clear();
    // A keystroke judged against `expected` at steady-clock time `now`. `figureStart`: the
    // expected character is the first of a figure. Characters that are no followed key are
    // left out and break the chain.
    void judged(QChar expected, bool right, double now, bool figureStart);
    // The chain breaks: the next keystroke has no predecessor (a deletion, a pause).
    void interrupt() { previous_ = -1; }
    const std::vector<KeystrokeSample>& samples() const { return samples_; }

private:
    std::vector<KeystrokeSample> samples_;
    int previous_ = -1;
    double previousAt_ = 0;
};

// What one session adds to a key's or a pair's measure.
struct MeasureTally {
    int32_t attempts = 0;      // judged keystrokes
    int32_t errors = 0;
    int32_t timed = 0;         // right keystrokes timed within the kept range
    double seconds = 0;        // their intervals' sum
};
struct SessionKeyTally {
    std::array<MeasureTally, kTimedKeyCount> keys{};
    std::array<MeasureTally, kKeyPairCount> pairs{};
    bool empty() const;
};

// Intervals outside this range are a hesitation or a key bounce, not typing speed.
inline constexpr double kShortestInterval = 0.040;
inline constexpr double kLongestInterval = 12.0;
SessionKeyTally TallyOf(const std::vector<KeystrokeSample>& samples);

// ---- across sessions ------------------------------------------------------------------

// A key's or a pair's smoothed figures. Each recorded session blends its mean in once
// (exponential moving average, weight kSessionWeight); the first session is taken as it is.
inline constexpr double kSessionWeight = 0.1;
struct Measure {
    std::optional<double> seconds;      // smoothed interval on right keystrokes
    std::optional<double> errorShare;   // smoothed share of wrong keystrokes, 0..1
    int64_t timed = 0;                  // timed samples over every session
    int64_t attempts = 0;               // judged keystrokes over every session
    friend bool operator==(const Measure&, const Measure&) = default;
};
void Blend(Measure& m, const MeasureTally& session);

struct StudentMeasures {
    std::array<Measure, kTimedKeyCount> keys{};
    std::array<Measure, kKeyPairCount> pairs{};
    void blend(const SessionKeyTally& session);
    friend bool operator==(const StudentMeasures&, const StudentMeasures&) = default;
};

// ---- the focus ------------------------------------------------------------------------

inline constexpr double kDefaultTargetKph = 10000;
// The teacher's target speed as a setting gives it ("target_kph"): a whole or decimal number
// of keystrokes per hour from kLowestTargetKph to kHighestTargetKph; anything else (none, a
// typo, an impossible speed) gives the default.
inline constexpr double kLowestTargetKph = 1000;
inline constexpr double kHighestTargetKph = 40000;
double TargetKphFromText(const QString& text);
// A pair is judged on at least this many timed keystrokes: fewer say more about chance.
inline constexpr int kFocusMinimumSamples = 5;
inline constexpr int kFocusPairCount = 3;
// Above this share of errors a pair is weak however fast it is typed.
inline constexpr double kWeakErrorShare = 0.02;

// The interval a typist at `kph` keystrokes per hour leaves between keys.
inline double TargetSeconds(double kph) { return 3600.0 / kph; }
// Target interval ÷ smoothed interval: below 1 slower than the target. None without an interval.
std::optional<double> Confidence(const Measure& m, double targetKph);
bool IsWeak(const Measure& m, double targetKph);

struct FocusChoice {
    std::vector<KeyPair> pairs;   // the weakest first; empty when too few samples
    bool enoughSamples() const { return !pairs.empty(); }
};
// The three weakest pairs with enough samples: weak ones before the others, then lower
// confidence, then higher error share, then key order. Fewer than three such pairs: none.
FocusChoice ChooseFocus(const StudentMeasures& m, double targetKph = kDefaultTargetKph,
                        int minimumSamples = kFocusMinimumSamples);

// The drill range that practises the focus, and what its status bar says.
inline const QString kFocusRangeName = QStringLiteral("针对练习");
inline const QString kFocusFallbackText = QStringLiteral("样本不足，随机练习");
// "重点：4→7  8→0  9→回车", or kFocusFallbackText.
QString FocusText(const FocusChoice& focus);

// The range whose figures are made around the pairs a teacher chose for the whole class. The
// ledger and the comprehensive drill offer it only to a class whose teacher chose some.
inline const QString kTeacherRangeName = QStringLiteral("教师指定");
inline const QString kNoTeacherFocusText = QStringLiteral("教师未指定键对，随机练习");
// Both ranges make their figures from focus pairs.
inline bool IsFocusRange(const QString& range) { return range == kFocusRangeName || range == kTeacherRangeName; }
// The pairs as the stores keep them: "4-7 8-Enter". Reading skips what names no pair and
// repeats, and keeps at most kFocusPairCount.
QString PairListText(const std::vector<KeyPair>& pairs);
std::vector<KeyPair> PairListFromText(const QString& text);

// A class's pairs, weakest first, at most `count`: each pair pooled over the students who
// timed it at least `minimumSamples` times (the mean of their smoothed intervals and error
// shares, each student weighing the same), then ordered as ChooseFocus orders one student's.
struct ClassPair {
    KeyPair pair;
    Measure pooled;    // timed, attempts: summed over those students
    int students = 0;  // how many students it pools
};
std::vector<ClassPair> ClassWeakestPairs(const std::vector<StudentMeasures>& students,
                                         double targetKph = kDefaultTargetKph, int count = 8,
                                         int minimumSamples = kFocusMinimumSamples);
// "班级最弱的键对：4→7（把握度 0.62，错误率 3.1%，3 人）、…", or that no pair has enough samples.
QString ClassWeakestPairsText(const std::vector<ClassPair>& pairs, double targetKph = kDefaultTargetKph);

// ---- showing them ---------------------------------------------------------------------

// Confidence 0 .. kConfidenceScaleTop on a sequential scale that reads the same to
// colour-blind eyes and in grey (dark violet → blue → teal → green → yellow, as viridis):
// the darker, the further from the target. Higher confidence takes the top colour.
inline constexpr double kConfidenceScaleTop = 1.5;
struct PairColour {
    int red = 0, green = 0, blue = 0;
    friend bool operator==(const PairColour&, const PairColour&) = default;
};
PairColour ConfidenceColour(double confidence);
// What a pair's cell says in words, for a screen reader and its tooltip:
// "4→7：把握度 0.62，错误率 3.1%，计时 48 次" or "4→7：还没有计时".
QString PairDescription(KeyPair pair, const Measure& m, double targetKph = kDefaultTargetKph);
// "最弱的键对：4→7（把握度 0.62，错误率 3.1%）、…", or that there are too few samples.
QString WeakestPairsText(const StudentMeasures& m, double targetKph = kDefaultTargetKph);
