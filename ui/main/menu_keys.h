#pragma once
// The main menu's keyboard: which entry a key highlights. No widgets here.
#include <optional>


// The entry highlighted after `virtualKey` (a Windows virtual-key code) while entry
// `current` of `entryCount` is highlighted; nullopt for a key that does not move the
// highlight. Digit n picks entry n - 1. `keypad` says whether the key came from the
// numeric keypad: with Num Lock off the keypad digits arrive as End, Down, PageDown, Left,
// Clear, Right, Home, Up and PageUp, and they still pick their entries directly.
std::optional<int> MenuIndexAfterKey(int current, int virtualKey, bool keypad, int entryCount);
