/*
 * Turns a Qt key code and its keypad modifier into a Windows virtual-key code. Digits, letters and
 * function keys are mapped by their offset from the first key of each run. Every other key goes
 * through one switch. The keypad modifier decides between the keypad code and the main-keyboard
 * code where both exist. A shifted character is sent back to the key that carries it.
 */
#include "core/keys.h"

int VirtualKeyCode(int key, Qt::KeyboardModifiers modifiers)
{
    // Qt gives a keypad digit and a main-keyboard digit the same key code, and only this flag
    // tells them apart: Key_7 with it gives 96+7 = 103, and without it 48+7 = 55.
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (keypad ? Vk::Numpad0 : Vk::Digit0) + (key - Qt::Key_0);
    // Qt's letter codes do not depend on Shift, so Key_C gives 65+2 = 67 whether the letter is
    // typed upper or lower case.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return Vk::A + (key - Qt::Key_A);
    // Key_F5 gives 112+4 = 116, the value Vk::F5 holds.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return Vk::F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return Vk::Back;
    case Qt::Key_Tab: return Vk::Tab;
    case Qt::Key_Clear: return Vk::Clear;
    // The main Enter key and the keypad Enter both become 13, whatever the modifier.
    case Qt::Key_Return:
    case Qt::Key_Enter: return Vk::Return;
    case Qt::Key_Shift: return Vk::Shift;
    case Qt::Key_Control: return Vk::Control;
    case Qt::Key_Alt: return Vk::Menu;
    case Qt::Key_Escape: return Vk::Escape;
    case Qt::Key_Space: return Vk::Space;
    case Qt::Key_PageUp: return Vk::Prior;
    case Qt::Key_PageDown: return Vk::Next;
    case Qt::Key_End: return Vk::End;
    case Qt::Key_Home: return Vk::Home;
    case Qt::Key_Left: return Vk::Left;
    case Qt::Key_Up: return Vk::Up;
    case Qt::Key_Right: return Vk::Right;
    case Qt::Key_Down: return Vk::Down;
    case Qt::Key_Insert: return Vk::Insert;
    case Qt::Key_Delete: return Vk::Delete;
    // Keypad operators; on the main keyboard the same characters sit on other keys.
    case Qt::Key_Asterisk: return keypad ? Vk::Multiply : Vk::Digit0 + 8;
    // Off the keypad, "+" is Shift on the "=" key, so it becomes 187, the same code as Key_Equal.
    case Qt::Key_Plus: return keypad ? Vk::Add : Vk::OemPlus;
    case Qt::Key_Minus: return keypad ? Vk::Subtract : Vk::OemMinus;
    case Qt::Key_Period: return keypad ? Vk::Decimal : Vk::OemPeriod;
    case Qt::Key_Slash: return keypad ? Vk::Divide : Vk::Oem2;
    // A keypad comma becomes Decimal, the same code as the keypad point, so PadKeyForVirtualKey
    // takes it as the point key.
    case Qt::Key_Comma: return keypad ? Vk::Decimal : Vk::OemComma;   // some keypads carry a comma
    case Qt::Key_NumLock: return Vk::NumLock;
    // Shifted main-keyboard digits arrive as their characters; the key is the digit's.
    case Qt::Key_ParenRight: return Vk::Digit0;
    case Qt::Key_Exclam: return Vk::Digit0 + 1;
    case Qt::Key_At: return Vk::Digit0 + 2;
    case Qt::Key_NumberSign: return Vk::Digit0 + 3;
    case Qt::Key_Dollar: return Vk::Digit0 + 4;
    case Qt::Key_Percent: return Vk::Digit0 + 5;
    case Qt::Key_AsciiCircum: return Vk::Digit0 + 6;
    case Qt::Key_Ampersand: return Vk::Digit0 + 7;
    case Qt::Key_ParenLeft: return Vk::Digit0 + 9;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return Vk::Oem1;
    case Qt::Key_Equal: return Vk::OemPlus;
    case Qt::Key_Less: return Vk::OemComma;
    case Qt::Key_Underscore: return Vk::OemMinus;
    case Qt::Key_Greater: return Vk::OemPeriod;
    case Qt::Key_Question: return Vk::Oem2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return Vk::Oem3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return Vk::Oem4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return Vk::Oem5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return Vk::Oem6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return Vk::Oem7;
    case Qt::Key_Pause: return Vk::Pause;
    case Qt::Key_CapsLock: return Vk::Capital;
    case Qt::Key_Execute: return Vk::Execute;
    case Qt::Key_Print: return Vk::Snapshot;
    case Qt::Key_ScrollLock: return Vk::Scroll;
    // Meta and the left Super key both give LWin; only Super_R gives RWin.
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return Vk::LWin;
    case Qt::Key_Super_R: return Vk::RWin;
    case Qt::Key_Menu: return Vk::Apps;
    // No Vk value is 0, so a caller can test for 0 to find a key with no code.
    default: return 0;
    }
}
