#pragma once
// The main menu's keyboard: which entry a key highlights. No widgets here.
#include <optional>

inline constexpr int kMenuEntryCount = 9;

// The entry highlighted after `virtualKey` (a Windows virtual-key code) while entry
// `current` is highlighted; nullopt for a key that does not move the highlight.
// `keypad` says whether the key came from the numeric keypad: with Num Lock off the
// keypad digits arrive as End, Down, PageDown, Left, Clear, Right, Home, Up and PageUp,
// and they still pick entries 1 to 9 directly.
std::optional<int> MenuIndexAfterKey(int current, int virtualKey, bool keypad);
