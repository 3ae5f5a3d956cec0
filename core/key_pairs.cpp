/*
 * Measures typing speed and accuracy per key and per pair of keys. The code then picks the pairs a
 * student or a class should practise. Each judged keystroke goes into a KeystrokeTimeline, which
 * records the key, the key before it and the interval between them. TallyOf sums a session's
 * samples, and StudentMeasures::blend folds the session means into smoothed measures. Confidence
 * compares a measured interval with the target, and RankedPairs orders pairs by it. ChooseFocus
 * and ClassWeakestPairs take the weakest pairs from that order, and the text and colour functions
 * present them.
 */
#include "core/key_pairs.h"

#include <algorithm>
#include <tuple>

int TimedKeyOf(QChar expected)
{
    const char16_t c = expected.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    switch (c) {
    case u'.': return kPointKey;
    // Several characters map to Enter: CR, LF, a blank, plus, and one further character.
    case u'\r': case u'\n': case u' ': case u'+': case 0x251B: return kEnterKey;
    default: return -1;
    }
}

QString TimedKeyLabel(int key)
{
    if (key >= 0 && key <= 9)
        return QString(QChar(u'0' + key));
    if (key == kPointKey)
        return QStringLiteral(".");
    if (key == kEnterKey)
        return QStringLiteral("回车");
    return {};
}

// Enter is named "Enter" rather than by its label, and TimedKeyFromName reverses this by comparing
// the name with every key in turn.
QString TimedKeyName(int key) { return key == kEnterKey ? QStringLiteral("Enter") : TimedKeyLabel(key); }

int TimedKeyFromName(const QString& name)
{
    for (int k = 0; k < kTimedKeyCount; ++k)
        if (name == TimedKeyName(k))
            return k;
    return -1;
}

QString PairLabel(KeyPair p) { return TimedKeyLabel(p.from) + QStringLiteral("→") + TimedKeyLabel(p.to); }

void KeystrokeTimeline::clear()
{
    samples_.clear();
    previous_ = -1;
}

void KeystrokeTimeline::judged(QChar expected, bool right, double now, bool figureStart)
{
    const int key = TimedKeyOf(expected);
    // A character that is not a timed key breaks the chain, so the next keystroke pairs with
    // nothing.
    if (key < 0) {
        previous_ = -1;
        return;
    }
    KeystrokeSample s;
    s.key = static_cast<int8_t>(key);
    // A keystroke that starts a figure gets no previous key, so no pair spans two figures.
    s.previous = static_cast<int8_t>(figureStart ? -1 : previous_);
    s.right = right;
    // The interval is taken only when both this keystroke and the one before were right; otherwise
    // seconds keeps its default.
    if (s.previous >= 0 && right)
        s.seconds = now - previousAt_;
    samples_.push_back(s);
    // After a wrong key, the next keystroke has no previous key and so goes untimed, though the
    // time of this keystroke is still kept.
    previous_ = right ? key : -1;
    previousAt_ = now;
}

bool SessionKeyTally::empty() const
{
    return std::all_of(keys.begin(), keys.end(), [](const MeasureTally& t) { return t.attempts == 0; });
}

SessionKeyTally TallyOf(const std::vector<KeystrokeSample>& samples)
{
    // Both ends are kept: a microsecond either way is the clock's arithmetic, not the student.
    constexpr double kClockSlack = 1e-6;
    SessionKeyTally t;
    const auto add = [](MeasureTally& m, const KeystrokeSample& s) {
        ++m.attempts;
        if (!s.right)
            ++m.errors;
        else if (s.seconds >= kShortestInterval - kClockSlack && s.seconds <= kLongestInterval + kClockSlack) {
            ++m.timed;
            m.seconds += s.seconds;
        }
    };
    for (const KeystrokeSample& s : samples) {
        add(t.keys[size_t(s.key)], s);
        if (s.previous >= 0)
            add(t.pairs[size_t(PairIndex({s.previous, s.key}))], s);
    }
    return t;
}

void Blend(Measure& m, const MeasureTally& session)
{
    const auto blend = [](std::optional<double>& smoothed, double value) {
        // Exponential smoothing: the first session's value is taken as it is, and each later
        // session moves the smoothed value by kSessionWeight of the gap.
        smoothed = smoothed ? *smoothed + kSessionWeight * (value - *smoothed) : value;
    };
    // A session with no timed keystrokes leaves the smoothed seconds unchanged, and one with no
    // attempts leaves the error share unchanged.
    if (session.timed > 0)
        blend(m.seconds, session.seconds / session.timed);
    if (session.attempts > 0)
        blend(m.errorShare, double(session.errors) / session.attempts);
    m.timed += session.timed;
    m.attempts += session.attempts;
}

void StudentMeasures::blend(const SessionKeyTally& session)
{
    for (int k = 0; k < kTimedKeyCount; ++k)
        Blend(keys[size_t(k)], session.keys[size_t(k)]);
    for (int p = 0; p < kKeyPairCount; ++p)
        Blend(pairs[size_t(p)], session.pairs[size_t(p)]);
}

double TargetKphFromText(const QString& text)
{
    bool ok = false;
    const double kph = text.trimmed().toDouble(&ok);
    // Text that does not parse, or that lies outside the allowed range, gives the default speed.
    return ok && kph >= kLowestTargetKph && kph <= kHighestTargetKph ? kph : kDefaultTargetKph;
}

std::optional<double> Confidence(const Measure& m, double targetKph)
{
    if (!m.seconds || *m.seconds <= 0 || targetKph <= 0)
        return std::nullopt;
    // This is the target interval divided by the measured one, so a key typed in half the target
    // time gives 2, and anything below 1 is slower than the target.
    return TargetSeconds(targetKph) / *m.seconds;
}

bool IsWeak(const Measure& m, double targetKph)
{
    const std::optional<double> c = Confidence(m, targetKph);
    // A measure with no error share counts as 0 errors, so it is weak only if it is slow.
    return (c && *c < 1.0) || m.errorShare.value_or(0) > kWeakErrorShare;
}

namespace {
// The pairs with at least `minimumSamples` timed keystrokes, weakest first: weak ones before
// the others, then lower confidence, then higher error share, then key order.
std::vector<int> RankedPairs(const std::array<Measure, kKeyPairCount>& pairs, double targetKph, int minimumSamples)
{
    struct Candidate {
        bool strong;
        double confidence;
        double negativeErrorShare;
        int index;
    };
    std::vector<Candidate> candidates;
    for (int p = 0; p < kKeyPairCount; ++p) {
        const Measure& pair = pairs[size_t(p)];
        const std::optional<double> c = Confidence(pair, targetKph);
        // Pairs with no timing yet, or too few timed keystrokes, are left out of the ranking.
        if (!c || pair.timed < minimumSamples)
            continue;
        // Because false sorts before true, weak pairs come first. Negating the error share puts
        // more errors first among equal confidences.
        candidates.push_back({!IsWeak(pair, targetKph), *c, -pair.errorShare.value_or(0), p});
    }
    const auto order = [](const Candidate& c) { return std::tie(c.strong, c.confidence, c.negativeErrorShare, c.index); };
    std::sort(candidates.begin(), candidates.end(),
              [&](const Candidate& a, const Candidate& b) { return order(a) < order(b); });
    std::vector<int> ranked;
    ranked.reserve(candidates.size());
    for (const Candidate& c : candidates)
        ranked.push_back(c.index);
    return ranked;
}
}   // namespace

FocusChoice ChooseFocus(const StudentMeasures& m, double targetKph, int minimumSamples)
{
    FocusChoice focus;
    const std::vector<int> ranked = RankedPairs(m.pairs, targetKph, minimumSamples);
    // The choice is all or nothing: with fewer ranked pairs than kFocusPairCount, the focus stays
    // empty.
    if (int(ranked.size()) < kFocusPairCount)
        return focus;
    for (int i = 0; i < kFocusPairCount; ++i)
        focus.pairs.push_back(PairAt(ranked[size_t(i)]));
    return focus;
}

QString PairListText(const std::vector<KeyPair>& pairs)
{
    QStringList parts;
    for (const KeyPair& p : pairs)
        parts << TimedKeyName(p.from) + QLatin1Char('-') + TimedKeyName(p.to);
    return parts.join(QLatin1Char(' '));
}

std::vector<KeyPair> PairListFromText(const QString& text)
{
    std::vector<KeyPair> pairs;
    // Parses text like "1-2 .-Enter". Parts that are not two known names, or that repeat a pair,
    // are skipped, and reading stops at kFocusPairCount pairs.
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList keys = part.split(QLatin1Char('-'));
        if (keys.size() != 2)
            continue;
        const int from = TimedKeyFromName(keys[0]);
        const int to = TimedKeyFromName(keys[1]);
        if (from < 0 || to < 0)
            continue;
        const KeyPair pair{from, to};
        if (std::find(pairs.begin(), pairs.end(), pair) != pairs.end())
            continue;
        pairs.push_back(pair);
        if (int(pairs.size()) == kFocusPairCount)
            break;
    }
    return pairs;
}

std::vector<ClassPair> ClassWeakestPairs(const std::vector<StudentMeasures>& students, double targetKph, int count,
                                         int minimumSamples)
{
    // Each qualifying student counts once: a pair's seconds and error share become the mean of
    // those students' smoothed values, while timed and attempts are summed.
    std::array<Measure, kKeyPairCount> pooled{};
    std::array<double, kKeyPairCount> secondsSum{}, errorSum{};
    std::array<int, kKeyPairCount> counted{};
    for (const StudentMeasures& s : students)
        for (int p = 0; p < kKeyPairCount; ++p) {
            const Measure& m = s.pairs[size_t(p)];
            if (!m.seconds || m.timed < minimumSamples)
                continue;
            secondsSum[size_t(p)] += *m.seconds;
            errorSum[size_t(p)] += m.errorShare.value_or(0);
            pooled[size_t(p)].timed += m.timed;
            pooled[size_t(p)].attempts += m.attempts;
            ++counted[size_t(p)];
        }
    for (int p = 0; p < kKeyPairCount; ++p)
        if (counted[size_t(p)] > 0) {
            pooled[size_t(p)].seconds = secondsSum[size_t(p)] / counted[size_t(p)];
            pooled[size_t(p)].errorShare = errorSum[size_t(p)] / counted[size_t(p)];
        }
    std::vector<ClassPair> weakest;
    // The per-student sample filter has already been applied above, so the pooled ranking asks for
    // just one timed keystroke.
    for (const int p : RankedPairs(pooled, targetKph, 1)) {
        if (int(weakest.size()) >= count)
            break;
        weakest.push_back({PairAt(p), pooled[size_t(p)], counted[size_t(p)]});
    }
    return weakest;
}

QString FocusText(const FocusChoice& focus)
{
    if (!focus.enoughSamples())
        return kFocusFallbackText;
    QStringList pairs;
    for (const KeyPair& p : focus.pairs)
        pairs << PairLabel(p);
    return QStringLiteral("重点：") + pairs.join(QStringLiteral("  "));
}

PairColour ConfidenceColour(double confidence)
{
    // Five stops of the viridis scale, blended linearly between them.
    static constexpr std::array<PairColour, 5> stops{
        {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}}};
    // Maps the confidence to a position t from 0 to 4 along the stops. At 0.6 of the scale top, t
    // is 2.4, so i is 2 and f is 0.4. Red is then 33 + 61 × 0.4 ≈ 57.4, which rounds to 57.
    const double t = std::clamp(confidence / kConfidenceScaleTop, 0.0, 1.0) * (stops.size() - 1);
    // Capping i at 3 makes the top of the scale blend stops 3 and 4 with f = 1, rather than
    // reading past the last stop.
    const size_t i = std::min(size_t(t), stops.size() - 2);
    const double f = t - double(i);
    const auto mix = [f](int a, int b) { return int(a + (b - a) * f + 0.5); };
    return {mix(stops[i].red, stops[i + 1].red), mix(stops[i].green, stops[i + 1].green),
            mix(stops[i].blue, stops[i + 1].blue)};
}

namespace {
QString Percent(double share) { return QString::number(share * 100.0, 'f', 1) + QLatin1Char('%'); }
QString Figures(const Measure& m, double targetKph)
{
    // A measure with no confidence is shown as 0.00.
    return QStringLiteral("把握度 %1，错误率 %2")
        .arg(QString::number(Confidence(m, targetKph).value_or(0), 'f', 2), Percent(m.errorShare.value_or(0)));
}
}   // namespace

QString PairDescription(KeyPair pair, const Measure& m, double targetKph)
{
    if (!Confidence(m, targetKph))
        return PairLabel(pair) + QStringLiteral("：还没有计时");
    return PairLabel(pair) + QStringLiteral("：") + Figures(m, targetKph) +
           QStringLiteral("，计时 %1 次").arg(m.timed);
}

QString WeakestPairsText(const StudentMeasures& m, double targetKph)
{
    const FocusChoice focus = ChooseFocus(m, targetKph);
    if (!focus.enoughSamples())
        return QStringLiteral("最弱的键对：样本不足（每个键对至少计时 %1 次、至少 %2 个键对）")
            .arg(kFocusMinimumSamples)
            .arg(kFocusPairCount);
    QStringList named;
    for (const KeyPair& p : focus.pairs)
        named << PairLabel(p) + QStringLiteral("（") + Figures(m.pairs[size_t(PairIndex(p))], targetKph) +
                     QStringLiteral("）");
    return QStringLiteral("最弱的键对：") + named.join(QStringLiteral("、"));
}

QString ClassWeakestPairsText(const std::vector<ClassPair>& pairs, double targetKph)
{
    // The list is empty when no student has enough samples on any pair.
    if (pairs.empty())
        return QStringLiteral("班级最弱的键对：样本不足（每个键对至少要有一名学生计时 %1 次）").arg(kFocusMinimumSamples);
    QStringList named;
    for (const ClassPair& p : pairs)
        named << PairLabel(p.pair) + QStringLiteral("（") + Figures(p.pooled, targetKph) +
                     QStringLiteral("，%1 人）").arg(p.students);
    return QStringLiteral("班级最弱的键对：") + named.join(QStringLiteral("、"));
}
