/*
 * Decides from a key code and its modifiers alone who takes a key press, and which held keys count
 * once. The functions keep no state and do not call one another, so a caller combines their
 * answers itself. The two that look at modifiers first reduce them to Shift, Ctrl, Alt and Meta.
 */
#include "App/Shell/KeyRouting.h"

namespace KeyRouting {

bool textFieldKeeps(int key, Qt::KeyboardModifiers modifiers)
{
    // Other flags, such as the keypad one, are dropped, so Enter on the keypad still equals
    // NoModifier below.
    const Qt::KeyboardModifiers m = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool shift = m & Qt::ShiftModifier;
    const Qt::KeyboardModifiers withoutShift = m & ~Qt::ShiftModifier;
    const bool plain = withoutShift == Qt::NoModifier;      // Shift allowed
    const bool ctrl = withoutShift == Qt::ControlModifier;  // Ctrl, Shift allowed

    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return plain || ctrl;
    case Qt::Key_Insert: // Ctrl+Insert copies, Shift+Insert pastes
        return plain || ctrl;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Ctrl+Up is the window's "up a folder".
        return plain;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return m == Qt::NoModifier;
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
        if (ctrl && !shift)
            return true;
        // Without the exact Ctrl chord the last test decides: a bare or shifted letter is typing,
        // while Ctrl+Shift+A fails because plain is false.
        break;
    case Qt::Key_Z:
        if (ctrl) // undo, and with Shift redo
            return true;
        break;
    case Qt::Key_Y:
        if (ctrl && !shift)
            return true;
        break;
    default:
        break;
    }
    // Typing: any key that stands for a character, with Shift at most.
    return plain && key >= Qt::Key_Space && key < Qt::Key_Escape;
}

bool ignoresAutoRepeat(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

bool belongsToMenus(int key, Qt::KeyboardModifiers modifiers)
{
    // The exact comparison below needs the same reduction: Ctrl+Up matches, Ctrl+Shift+Up does
    // not.
    const Qt::KeyboardModifiers m = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // 前往 › 上一级文件夹.
    return key == Qt::Key_Up && m == Qt::ControlModifier;
}

} // namespace KeyRouting
