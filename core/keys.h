#pragma once
// Keys as the drills' rules speak of them: Windows virtual-key codes (keypad 7 = 103,
// Home = 36, Enter = 13). Qt's key and keypad modifier are mapped here, in one table.
#include <Qt>

namespace Vk {
enum : int {
    Back = 8, Tab = 9, Clear = 12, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27, Space = 32,
    Pause = 19, Capital = 20,
    Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
    Execute = 43,   // the drills' tables name it beside Enter and keypad +
    Snapshot = 44, Insert = 45, Delete = 46,
    LWin = 91, RWin = 92, Apps = 93,
    Digit0 = 48,                          // main-keyboard digits 48..57
    A = 65,                               // letters 65..90
    Numpad0 = 96,                         // keypad digits 96..105
    Multiply = 106, Add = 107, Subtract = 109, Decimal = 110, Divide = 111,
    F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117,
    NumLock = 144, Scroll = 145,
    // Main-keyboard punctuation, named by the US key that carries it.
    Oem1 = 186,          // ; :
    OemPlus = 187,       // = +
    OemComma = 188,      // , <
    OemMinus = 189,      // - _
    OemPeriod = 190,     // . >
    Oem2 = 191,          // / ?
    Oem3 = 192,          // ` ~
    Oem4 = 219,          // [ {
    Oem5 = 220,          // \ |
    Oem6 = 221,          // ] }
    Oem7 = 222,          // ' "
};
}

// The virtual-key code of a Qt key event; 0 when the key has none here. A key names the
// key, not the character: Shift+8 on the main keyboard is still 56, as "*" is typed on it.
int VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);
