#include "core/keys.h"

int VirtualKeyCode(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (keypad ? Vk::Numpad0 : Vk::Digit0) + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return Vk::A + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return Vk::F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return Vk::Back;
    case Qt::Key_Tab: return Vk::Tab;
    case Qt::Key_Clear: return Vk::Clear;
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
    case Qt::Key_Asterisk: return keypad ? Vk::Multiply : 0;
    case Qt::Key_Plus: return keypad ? Vk::Add : 0;
    case Qt::Key_Minus: return keypad ? Vk::Subtract : 0;
    case Qt::Key_Period: return keypad ? Vk::Decimal : 0;
    case Qt::Key_Slash: return keypad ? Vk::Divide : 0;
    case Qt::Key_NumLock: return Vk::NumLock;
    default: return 0;
    }
}
