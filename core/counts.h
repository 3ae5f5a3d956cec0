#pragma once
// Session counts are 16-bit and the score single precision, as they are recorded. A long
// session must not wrap a count round to -32768, nor run the score past what it can hold
// exactly as a whole number: every change saturates at the limits instead.
#include <QString>
#include <algorithm>
#include <cstdint>
#include <limits>

// count + delta, held within the 16-bit range.
inline void AddToCount(int16_t& count, int delta)
{
    const int v = std::clamp(int(count) + delta, int(std::numeric_limits<int16_t>::min()),
                             int(std::numeric_limits<int16_t>::max()));
    count = static_cast<int16_t>(v);
}

// The largest score a single-precision value still counts in steps of one.
inline constexpr float kScoreLimit = 16777216.0f;   // 2^24

// score + delta, held within ±kScoreLimit.
inline void AddToScore(float& score, double delta)
{
    score = static_cast<float>(std::clamp(double(score) + delta, -double(kScoreLimit), double(kScoreLimit)));
}

// What a drill counts in one session: its right and wrong entries, its score, and its time as
// its clock last showed it ("3:7"). The drill's rules own one and start it afresh; the drill
// hands it up in its session's result.
struct SessionCounts {
    int16_t right = 0;
    int16_t wrong = 0;
    float score = 0;
    QString duration;
};
