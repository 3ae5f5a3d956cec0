/*
 * Turns a key press on the main menu into the entry it highlights. Keypad digits pick an entry
 * directly, and keypad keys that arrive as navigation keys with Num Lock off are mapped back to
 * their digits. Only the Up and Down keys from outside the keypad step through the list, wrapping
 * at both ends.
 */
#include "ui/main/menu_keys.h"

#include "core/keys.h"

namespace {
// The keypad digit of a keypad key pressed with Num Lock off; 0 when it is none of 1..9.
int digitWithNumLockOff(int virtualKey)
{
    switch (virtualKey) {
    case Vk::End: return 1;
    case Vk::Down: return 2;
    case Vk::Next: return 3;
    case Vk::Left: return 4;
    case Vk::Clear: return 5;
    case Vk::Right: return 6;
    case Vk::Home: return 7;
    case Vk::Up: return 8;
    case Vk::Prior: return 9;
    default: return 0;
    }
}
}   // namespace

std::optional<int> MenuIndexAfterKey(int current, int virtualKey, bool keypad, int entryCount)
{
    // Digits reach only as far as there are entries, and never past nine. With 6 entries, keypad 7
    // gives nullopt.
    const int lastDigit = entryCount < 9 ? entryCount : 9;
    if (virtualKey >= Vk::Numpad0 + 1 && virtualKey <= Vk::Numpad0 + lastDigit)
        return virtualKey - Vk::Numpad0 - 1;
    // A keypad Up or Down means digit 8 or 2 here, so it never steps the highlight.
    if (keypad) {
        const int digit = digitWithNumLockOff(virtualKey);
        if (digit > 0 && digit <= lastDigit)
            return digit - 1;
        return std::nullopt;
    }
    // Up from the first entry, or from a negative current, wraps to the last entry.
    if (virtualKey == Vk::Up)
        return current <= 0 ? entryCount - 1 : current - 1;
    if (virtualKey == Vk::Down)
        return current >= entryCount - 1 ? 0 : current + 1;
    return std::nullopt;
}
