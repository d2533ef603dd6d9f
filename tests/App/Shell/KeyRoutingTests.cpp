/*
 * Two key questions are checked here: which key and modifier pairs a text field keeps for its own
 * editing, and which keys must not act again while held down. Both are asked with plain values and
 * answered at once, so the tables need no window, focus or event loop.
 */
#include "App/Shell/KeyRouting.h"

#include <gtest/gtest.h>

// The modifiers decide as much as the key does: Ctrl+C is kept but Ctrl+Shift+C is not, Up is kept
// but Ctrl+Up is not, and Backspace is kept with Ctrl but not with Meta.
TEST(KeyRouting, TextFieldsKeepTheirEditingKeys)
{
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const auto alt = Qt::AltModifier;
    const auto meta = Qt::MetaModifier;
    struct Case {
        const char* name;
        // An int, not a Qt::Key, so that a row can hold a bare code point such as 0x65C5, which
        // has no enumerator.
        int key;
        Qt::KeyboardModifiers modifiers;
        bool kept;
    } cases[] = {
        // Kept: what deletes or edits text must never reach a window shortcut.
        {"Delete", Qt::Key_Delete, {}, true},
        {"Backspace", Qt::Key_Backspace, {}, true},
        {"Ctrl+Backspace", Qt::Key_Backspace, ctrl, true},
        {"Ctrl+Delete", Qt::Key_Delete, ctrl, true},
        {"Shift+Delete", Qt::Key_Delete, shift, true},
        {"Ctrl+Z", Qt::Key_Z, ctrl, true},
        {"Ctrl+Shift+Z", Qt::Key_Z, ctrl | shift, true},
        {"Ctrl+Y", Qt::Key_Y, ctrl, true},
        {"Ctrl+A", Qt::Key_A, ctrl, true},
        {"Ctrl+C", Qt::Key_C, ctrl, true},
        {"Ctrl+X", Qt::Key_X, ctrl, true},
        {"Ctrl+V", Qt::Key_V, ctrl, true},
        {"Home", Qt::Key_Home, {}, true},
        {"Shift+End", Qt::Key_End, shift, true},
        {"Ctrl+Shift+Left", Qt::Key_Left, ctrl | shift, true},
        {"Right", Qt::Key_Right, {}, true},
        {"Up", Qt::Key_Up, {}, true},
        {"Return", Qt::Key_Return, {}, true},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Escape", Qt::Key_Escape, {}, true},
        {"a", Qt::Key_A, {}, true},
        {"Shift+A", Qt::Key_A, shift, true},
        {"space", Qt::Key_Space, {}, true},
        {"bracket", Qt::Key_BracketLeft, {}, true},
        {"CJK character", 0x65C5, {}, true},
        // Not kept: the window's navigation and file commands.
        {"Ctrl+[", Qt::Key_BracketLeft, ctrl, false},
        {"Ctrl+]", Qt::Key_BracketRight, ctrl, false},
        {"Ctrl+R", Qt::Key_R, ctrl, false},
        {"Ctrl+Up", Qt::Key_Up, ctrl, false},
        {"Ctrl+O", Qt::Key_O, ctrl, false},
        {"Ctrl+Shift+C", Qt::Key_C, ctrl | shift, false},
        {"Alt+Left", Qt::Key_Left, alt, false},
        {"Meta+Backspace", Qt::Key_Backspace, meta, false},
        {"Alt+a", Qt::Key_A, alt, false},
        {"F5", Qt::Key_F5, {}, false},
        {"Tab", Qt::Key_Tab, {}, false},
        {"Alt+Return", Qt::Key_Return, alt, false},
    };
    // EXPECT lets the remaining rows run after a wrong one; the name tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(KeyRouting::textFieldKeeps(c.key, c.modifiers), c.kept) << c.name;
}

TEST(KeyRouting, HeldKeysThatActOnFilesOrTheViewerDoNotRepeat)
{
    // The question takes the key without its modifiers, so Delete and Ctrl+Delete share one
    // answer.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Backspace, Qt::Key_Delete})
        EXPECT_TRUE(KeyRouting::ignoresAutoRepeat(key)) << key;
    for (int key : {Qt::Key_Left, Qt::Key_PageDown, Qt::Key_Space, Qt::Key_Plus, Qt::Key_A})
        EXPECT_FALSE(KeyRouting::ignoresAutoRepeat(key)) << key;
}
