/*
 * Computes the session figures and the heat-map colour. Each one answers none or clamps its input
 * rather than divide by zero or leave its range.
 */
#include "core/kph.h"

#include <algorithm>
#include <cmath>

std::optional<double> KeystrokesPerHour(int64_t keystrokes, double workSeconds)
{
    // The negated comparison also rejects NaN. Example: 1500 keystrokes over 600 s gives
    // 1500×3600/600 = 9000.
    if (!(workSeconds > 0) || !std::isfinite(workSeconds) || keystrokes < 0)
        return std::nullopt;
    return double(keystrokes) * 3600.0 / workSeconds;
}

std::optional<double> AccuracyPercent(int64_t keystrokes, int64_t wrongKeystrokes)
{
    if (keystrokes <= 0)
        return std::nullopt;
    // Clamping keeps the result within 0..100 even when the wrong count is inconsistent.
    const int64_t wrong = std::clamp<int64_t>(wrongKeystrokes, 0, keystrokes);
    return double(keystrokes - wrong) * 100.0 / double(keystrokes);
}

std::optional<double> ErrorRate(int64_t pressed, int64_t wrong)
{
    if (pressed <= 0)
        return std::nullopt;
    return double(std::clamp<int64_t>(wrong, 0, pressed)) / double(pressed);
}

namespace {
int Mix(int from, int to, double t) { return int(std::lround(from + (to - from) * t)); }

HeatColour Blend(const HeatColour& from, const HeatColour& to, double t)
{
    return {Mix(from.red, to.red, t), Mix(from.green, to.green, t), Mix(from.blue, to.blue, t)};
}
}   // namespace

HeatColour ErrorRateColour(double rate)
{
    if (std::isnan(rate))
        rate = 0;
    rate = std::clamp(rate, 0.0, 1.0);
    // A rate of 0.25 gives t = 0.5 between green and amber, which is (157, 186, 92) after rounding
    // halves away from zero.
    if (rate <= 0.5)
        return Blend(kNoErrorsColour, kHalfErrorsColour, rate / 0.5);
    return Blend(kHalfErrorsColour, kAllErrorsColour, (rate - 0.5) / 0.5);
}
