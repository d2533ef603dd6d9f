/*
 * Checks how a key press on the grid becomes a GridKeyAction: a command, a movement, a selection,
 * or a decision to pass the key on or swallow it. GridKeyMap::decide gets the key, modifiers, text
 * and time, plus a TypeSelectBuffer that it changes only while the user types. Movements are kept
 * as items and rows, and step turns them into an index offset once the number of columns is known.
 * The helpers build expected actions so that the table stays one line per key.
 */
#include "App/Browser/GridKeyMap.h"

#include "App/Browser/TypeSelectBuffer.h"

#include <gtest/gtest.h>

namespace {

using Kind = GridKeyAction::Kind;
using C = BrowserKeyCommand::Kind;

// Builds a command that carries no text. The fields are filled by position, so a change to the
// order in GridKeyAction must be followed here and in move.
GridKeyAction command(C kind)
{
    return {Kind::Command, false, 0, 0, BrowserKeyCommand{kind, {}}};
}

GridKeyAction move(int items, int rows)
{
    return {Kind::Move, false, items, rows};
}

constexpr auto None = Qt::NoModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Alt = Qt::AltModifier;
constexpr auto Meta = Qt::MetaModifier;
constexpr auto Keypad = Qt::KeypadModifier;

} // namespace

TEST(GridKeyMap, KeysOfTheGridInTableOrder)
{
    // One press with the setting that lets Meta stand in for Ctrl, and the action it must give.
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool ctrlActsAsCommand;
        GridKeyAction action;
    };
    // Passing on and consuming are different answers: Ctrl+C is passed on because the menu handles
    // it, while Shift+Delete, which has no command here, is consumed.
    const GridKeyAction pass{Kind::PassOn};
    const GridKeyAction consume{Kind::Consume};
    const GridKeyAction activate{Kind::Activate};
    // The keypad flag makes no difference: Alt with keypad Enter gives Properties like Alt+Return.
    // Other modifiers count per key, so rows that look alike can differ: Ctrl+Up is passed on, but
    // Ctrl+Shift+Up and Ctrl+Down move. Some keys arrive with text, such as "\x01" for Ctrl+A or a
    // blank for Space, and must still not count as typing.
    const Case cases[] = {
        {"Ctrl+A", Qt::Key_A, Ctrl, QStringLiteral("\x01"), false, {Kind::SelectAll}},
        {"Ctrl+Shift+A", Qt::Key_A, Ctrl | Shift, {}, false, {Kind::SelectAll}},
        {"Alt+Return", Qt::Key_Return, Alt, {}, false, command(C::Properties)},
        {"Alt+keypad Enter", Qt::Key_Enter, Alt | Keypad, {}, false, command(C::Properties)},
        {"Return", Qt::Key_Return, None, QStringLiteral("\r"), false, activate},
        {"keypad Enter", Qt::Key_Enter, Keypad, QStringLiteral("\r"), false, activate},
        {"Shift+Return", Qt::Key_Return, Shift, {}, false, activate},
        {"Space", Qt::Key_Space, None, QStringLiteral(" "), false, activate},
        {"Ctrl+Space", Qt::Key_Space, Ctrl, {}, false, activate},
        {"Backspace", Qt::Key_Backspace, None, QStringLiteral("\b"), false, command(C::Up)},
        {"Ctrl+Backspace", Qt::Key_Backspace, Ctrl, {}, false, command(C::Trash)},
        {"Alt+Backspace", Qt::Key_Backspace, Alt, {}, false, consume},
        {"Shift+Backspace", Qt::Key_Backspace, Shift, {}, false, consume},
        {"Meta+Backspace", Qt::Key_Backspace, Meta, {}, true, consume},
        {"Delete", Qt::Key_Delete, None, {}, false, command(C::Trash)},
        {"Ctrl+Delete", Qt::Key_Delete, Ctrl, {}, false, command(C::Trash)},
        {"Shift+Delete", Qt::Key_Delete, Shift, {}, false, consume},
        {"Alt+Delete", Qt::Key_Delete, Alt, {}, false, consume},
        {"F5", Qt::Key_F5, None, {}, false, command(C::Refresh)},
        {"F2", Qt::Key_F2, None, {}, false, command(C::Rename)},
        {"Shift+F2", Qt::Key_F2, Shift, {}, false, pass},
        {"Left", Qt::Key_Left, None, {}, false, move(-1, 0)},
        {"Alt+Left", Qt::Key_Left, Alt, {}, false, command(C::Back)},
        {"Shift+Left moves like Left", Qt::Key_Left, Shift, {}, false, move(-1, 0)},
        {"Right", Qt::Key_Right, Keypad, {}, false, move(1, 0)},
        {"Alt+Right", Qt::Key_Right, Alt, {}, false, command(C::Forward)},
        {"Up", Qt::Key_Up, None, {}, false, move(0, -1)},
        {"Alt+Up", Qt::Key_Up, Alt, {}, false, command(C::Up)},
        {"Ctrl+Up is the Go menu's", Qt::Key_Up, Ctrl, {}, false, pass},
        {"Ctrl+Shift+Up moves like Up", Qt::Key_Up, Ctrl | Shift, {}, false, move(0, -1)},
        {"Ctrl+Down moves like Down", Qt::Key_Down, Ctrl, {}, false, move(0, 1)},
        {"Down", Qt::Key_Down, None, {}, false, move(0, 1)},
        {"Alt+Down", Qt::Key_Down, Alt, {}, false, move(0, 1)},
        {"Home", Qt::Key_Home, None, {}, false, {Kind::Jump, false}},
        {"Page Up", Qt::Key_PageUp, None, {}, false, {Kind::Page, false, 0, -1}},
        {"Page Down", Qt::Key_PageDown, None, {}, false, {Kind::Page, false, 0, 1}},
        {"Shift+Page Down pages like Page Down", Qt::Key_PageDown, Shift, {}, false, {Kind::Page, false, 0, 1}},
        {"End", Qt::Key_End, Ctrl, {}, false, {Kind::Jump, true}},
        {"Meta+C with the setting", Qt::Key_C, Meta, {}, true, command(C::Copy)},
        {"Meta+C without it", Qt::Key_C, Meta, {}, false, pass},
        {"Meta+Shift+Z", Qt::Key_Z, Meta | Shift, {}, true, command(C::Redo)},
        {"Meta+Q", Qt::Key_Q, Meta, {}, true, pass},
        {"Ctrl+C is the menu's", Qt::Key_C, Ctrl, {}, false, pass},
        {"Tab", Qt::Key_Tab, None, QStringLiteral("\t"), false, pass},
        {"Escape", Qt::Key_Escape, None, QStringLiteral("\x1b"), false, pass},
    };
    for (const Case& c : cases) {
        // A new buffer per row, so that text left by one key could not change the answer for the
        // next or hide which row filled it.
        TypeSelectBuffer buffer;
        EXPECT_EQ(GridKeyMap::decide({c.key, c.modifiers, c.text, 5000}, buffer, c.ctrlActsAsCommand), c.action)
            << c.name;
        EXPECT_TRUE(buffer.text().isEmpty()) << c.name; // only typing fills the buffer
    }
}

TEST(GridKeyMap, TypingBuildsAPrefixThatAPauseStartsAgain)
{
    TypeSelectBuffer buffer;
    // The buffer is captured by reference and kept between calls, which is what lets the prefix
    // grow. Key_unknown matches no entry of the table, so the text alone decides.
    auto typed = [&](const QString& text, quint64 at, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return GridKeyMap::decide({Qt::Key_unknown, m, text, at}, buffer, false);
    };
    // Times are in milliseconds. Gaps of 500 and 900 extend the prefix to "aB照", with letter case
    // kept; the gap of 1600 before "c" drops it and starts again. Shift is part of typing, but "d"
    // with Alt is passed on although it comes only 100 after "c".
    EXPECT_EQ(typed(QStringLiteral("a"), 10000).command, BrowserKeyCommand::typeSelect(QStringLiteral("a")));
    EXPECT_EQ(typed(QStringLiteral("B"), 10500, Shift).command, BrowserKeyCommand::typeSelect(QStringLiteral("aB")));
    EXPECT_EQ(typed(QStringLiteral("照"), 11400).command, BrowserKeyCommand::typeSelect(QStringLiteral("aB照")));
    EXPECT_EQ(typed(QStringLiteral("c"), 13000).command, BrowserKeyCommand::typeSelect(QStringLiteral("c")));
    EXPECT_EQ(typed(QStringLiteral("d"), 13100, Alt).kind, Kind::PassOn);
}

TEST(GridKeyMap, ArrowStepsScaleRowsByTheColumns)
{
    TypeSelectBuffer buffer;
    const GridKeyAction down = GridKeyMap::decide({Qt::Key_Down, Qt::NoModifier, {}, 0}, buffer, false);
    const GridKeyAction up = GridKeyMap::decide({Qt::Key_Up, Qt::NoModifier, {}, 0}, buffer, false);
    const GridKeyAction left = GridKeyMap::decide({Qt::Key_Left, Qt::NoModifier, {}, 0}, buffer, false);
    // The offset is items plus rows times columns: Down is 0 + 1 × 4, Up is 0 - 1 × 4, and Left
    // stays -1 however many columns there are. Zero columns count as one, so an arrow pressed
    // before the first layout still moves.
    EXPECT_EQ(down.step(4), 4);
    EXPECT_EQ(up.step(4), -4);
    EXPECT_EQ(left.step(4), -1);
    EXPECT_EQ(down.step(0), 1); // before the grid knows its columns
}
