#pragma once
// The figures of the data-entry trade for one session, and the colour that shows a key's
// error rate on the keypad heat map. Plain arithmetic, no widgets.
//
// Speed is keystrokes per hour of work (KPH): every keystroke a drill judged, right or
// wrong, over the session clock's elapsed time, which leaves pauses and notices out. A
// student who typed 1 500 keys in 10 minutes of work, with a 5 minute pause between,
// types 9 000 KPH, not 6 000.
#include <cstdint>
#include <optional>

// Keystrokes per hour of `workSeconds`; none for a session without working time (a figure
// divided by nothing would be infinite, not fast).
std::optional<double> KeystrokesPerHour(int64_t keystrokes, double workSeconds);

// Right keystrokes as a percentage of all, 0..100; none when nothing was typed (no
// keystrokes are neither all right nor all wrong). 200 keystrokes with 5 wrong: 97.5.
std::optional<double> AccuracyPercent(int64_t keystrokes, int64_t wrongKeystrokes);

// A key's error rate, 0..1 (wrong / pressed); none for a key never pressed.
std::optional<double> ErrorRate(int64_t pressed, int64_t wrong);

struct HeatColour {
    int red = 0, green = 0, blue = 0;
    friend bool operator==(const HeatColour&, const HeatColour&) = default;
};

// The heat map's scale: 0 % errors green, 50 % amber, 100 % red, blended in a straight line
// between those stops (25 % lies half way from green to amber). Rates outside 0..1 are held
// at the ends. Rates are spread over the whole scale on purpose: the tooltip and the key's
// own percentage give the exact figure.
inline constexpr HeatColour kNoErrorsColour{59, 178, 115};     // green
inline constexpr HeatColour kHalfErrorsColour{255, 193, 69};   // amber
inline constexpr HeatColour kAllErrorsColour{214, 40, 40};     // red
// A key never pressed in the chosen sessions.
inline constexpr HeatColour kUnusedKeyColour{214, 219, 226};   // light grey
HeatColour ErrorRateColour(double rate);
