#pragma once
// Every keystroke a drill judged in a session, per key of the numeric keypad: how many
// were right and how many wrong. The keystroke count over the working time gives the
// data-entry trade's speed figure (keystrokes per hour); the per-key errors show where a
// student's fingers go wrong.
#include <QChar>
#include <QStringView>
#include <array>
#include <cstdint>

#include "core/key_pairs.h"

// The 17 keys of the numeric keypad, Enter among them.
enum class PadKey : uint8_t {
    NumLock, Divide, Multiply, Subtract,
    Seven, Eight, Nine, Add,
    Four, Five, Six,
    One, Two, Three, Enter,
    Zero, Point,
    Count
};
inline constexpr int kPadKeyCount = static_cast<int>(PadKey::Count);

// The keypad key that types this character ('0'..'9', '.', '+', '-', '*', '/'; the
// full-width ＋ and － and ┛ for Enter too); Count for any other.
PadKey PadKeyForSymbol(QChar c);
// The keypad key of a Windows virtual-key code, whether Num Lock is on (keypad 7 = 103) or
// off (Home = 36), or the main keyboard's digit and point keys; Count for any other.
PadKey PadKeyForVirtualKey(int vk);

struct KeyTally {
    int32_t right = 0;
    int32_t wrong = 0;
};

class KeystrokeTally {
public:
    void clear() { keys_ = {}; other_ = {}; timing_.clear(); }
    // One judged keystroke. Keys off the keypad still count towards the totals.
    void count(PadKey key, bool right);
    // Each character of `typed`, judged together (the figures of an entry).
    void countTyped(QStringView typed, bool right);

    const KeyTally& key(PadKey k) const { return keys_[static_cast<size_t>(k)]; }
    int64_t keystrokes() const;
    int64_t wrongKeystrokes() const;

    // The judged keystrokes with what came before them and when, for the student's key and
    // pair measures; a drill that times its keys feeds it beside the counts.
    KeystrokeTimeline& timing() { return timing_; }
    const KeystrokeTimeline& timing() const { return timing_; }

private:
    std::array<KeyTally, kPadKeyCount> keys_{};
    KeyTally other_{};
    KeystrokeTimeline timing_;
};

// One session's figures as they are recorded.
struct SessionStatistics {
    int64_t keystrokes = 0;
    int64_t wrongKeystrokes = 0;
    double workSeconds = 0;   // the session clock's elapsed time: pauses and notices left out
    std::array<KeyTally, kPadKeyCount> keys{};
    // What the session adds to the student's key and pair measures (kept apart from the
    // per-session rows: see store/key_measures_store.h).
    SessionKeyTally pairs{};
};
SessionStatistics StatisticsOf(const KeystrokeTally& tally, double workSeconds);
