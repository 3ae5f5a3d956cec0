/*
 * Turns characters and virtual-key codes into keypad keys, and counts each judged keystroke as
 * right or wrong under its key. Keystrokes on keys off the keypad go into a separate bucket, so
 * the totals still count them. StatisticsOf copies the counts into a session's record, together
 * with the pair tally built from the timeline that the drill fed alongside.
 */
#include "core/keystroke_tally.h"

#include "core/keys.h"

PadKey PadKeyForSymbol(QChar c)
{
    switch (c.unicode()) {
    case '0': return PadKey::Zero;
    case '1': return PadKey::One;
    case '2': return PadKey::Two;
    case '3': return PadKey::Three;
    case '4': return PadKey::Four;
    case '5': return PadKey::Five;
    case '6': return PadKey::Six;
    case '7': return PadKey::Seven;
    case '8': return PadKey::Eight;
    case '9': return PadKey::Nine;
    case '.': return PadKey::Point;
    // The full-width forms count as the same key as their ASCII characters.
    case '+': case 0xFF0B: return PadKey::Add;
    case '-': case 0xFF0D: return PadKey::Subtract;
    case '*': return PadKey::Multiply;
    case '/': return PadKey::Divide;
    case '\r': case 0x251B: return PadKey::Enter;
    default: return PadKey::Count;
    }
}

PadKey PadKeyForVirtualKey(int vk)
{
    // Keypad digits with Num Lock off arrive as the navigation keys printed on them.
    static constexpr std::array<int, 10> offDigits{Vk::Insert, Vk::End,  Vk::Down,  Vk::Next, Vk::Left,
                                                   Vk::Clear,  Vk::Right, Vk::Home, Vk::Up,   Vk::Prior};
    // Each digit d matches three codes: keypad, main keyboard, and Num-Lock-off navigation. Home
    // (36) is offDigits[7], so it gives Seven.
    for (int d = 0; d <= 9; ++d)
        if (vk == Vk::Numpad0 + d || vk == Vk::Digit0 + d || vk == offDigits[static_cast<size_t>(d)])
            return PadKeyForSymbol(QChar('0' + d));
    switch (vk) {
    // Delete is the keypad point with Num Lock off.
    case Vk::Decimal: case Vk::Delete: case Vk::OemPeriod: return PadKey::Point;
    case Vk::Add: case Vk::Execute: return PadKey::Add;
    case Vk::Subtract: case Vk::OemMinus: return PadKey::Subtract;
    case Vk::Multiply: return PadKey::Multiply;
    case Vk::Divide: return PadKey::Divide;
    case Vk::Return: return PadKey::Enter;
    case Vk::NumLock: return PadKey::NumLock;
    default: return PadKey::Count;
    }
}

void KeystrokeTally::count(PadKey key, bool right)
{
    // Count, the "no key" result of both lookups, selects the bucket for keys off the keypad. Any
    // other key must be below Count to index keys_.
    KeyTally& t = key == PadKey::Count ? other_ : keys_[static_cast<size_t>(key)];
    ++(right ? t.right : t.wrong);
}

void KeystrokeTally::countTyped(QStringView typed, bool right)
{
    // Every character gets the same verdict, so a wrong entry "12.5" counts four wrong keystrokes.
    for (QChar c : typed)
        count(PadKeyForSymbol(c), right);
}

int64_t KeystrokeTally::keystrokes() const
{
    // Starting from the off-keypad bucket keeps those keystrokes in the speed figure.
    int64_t n = other_.right + other_.wrong;
    for (const KeyTally& t : keys_)
        n += t.right + t.wrong;
    return n;
}

int64_t KeystrokeTally::wrongKeystrokes() const
{
    int64_t n = other_.wrong;
    for (const KeyTally& t : keys_)
        n += t.wrong;
    return n;
}

SessionStatistics StatisticsOf(const KeystrokeTally& tally, double workSeconds)
{
    SessionStatistics s;
    s.keystrokes = tally.keystrokes();
    s.wrongKeystrokes = tally.wrongKeystrokes();
    s.workSeconds = workSeconds;
    for (int k = 0; k < kPadKeyCount; ++k)
        s.keys[size_t(k)] = tally.key(static_cast<PadKey>(k));
    // A drill that fed no timing yields an empty pair tally.
    s.pairs = TallyOf(tally.timing().samples());
    return s;
}
