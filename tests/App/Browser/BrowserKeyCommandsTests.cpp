/*
 * Checks how a key press becomes a browser command, or none. BrowserKeyCommands::command gets the
 * key, a type-to-select buffer and the setting that makes Meta act as Ctrl; the tests look at both
 * its result and what it leaves in the buffer. The first test covers single keys, each with a
 * fresh buffer, the second covers typing over time with a shared buffer, and the last covers the
 * equality that the second relies on.
 */
#include "App/Browser/BrowserKeyCommands.h"
#include "App/Browser/TypeSelectBuffer.h"

#include <gtest/gtest.h>

namespace {

using Kind = BrowserKeyCommand::Kind;

// Drops the prefix that a type-to-select command carries, so the table can state its expectation
// as a bare kind. No command stays nullopt.
std::optional<Kind> kindOf(const std::optional<BrowserKeyCommand>& c)
{
    return c ? std::optional<Kind>(c->kind) : std::nullopt;
}

} // namespace

// Near misses stand beside the keys that work, because an extra modifier usually turns a command
// off: Alt+Left goes back, but Alt+Ctrl+Left gives nothing.
TEST(BrowserKeyCommands, KeyTable)
{
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const auto alt = Qt::AltModifier;
    const auto meta = Qt::MetaModifier;
    const auto keypad = Qt::KeypadModifier;
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // What the key would type, given apart from its code because typing is judged by it as
        // well: "a" alone selects by type, while the same text with Alt held gives no command.
        QString text;
        // Turns Meta into Ctrl for the row. Meta+C appears with it off and on, giving no command
        // and then Copy.
        bool metaAsCtrl;
        // nullopt means that the key is not the browser's and is left for others, as with Ctrl+C,
        // which the menus handle.
        std::optional<Kind> expected;
    } cases[] = {
        {"Backspace", Qt::Key_Backspace, {}, QStringLiteral("\b"), false, Kind::Up},
        {"Ctrl+Backspace", Qt::Key_Backspace, ctrl, {}, false, Kind::Trash},
        {"Alt+Backspace", Qt::Key_Backspace, alt, {}, false, std::nullopt},
        {"Shift+Backspace", Qt::Key_Backspace, shift, {}, false, std::nullopt},
        {"Delete", Qt::Key_Delete, {}, {}, false, Kind::Trash},
        {"Ctrl+Delete", Qt::Key_Delete, ctrl, {}, false, Kind::Trash},
        {"Alt+Delete", Qt::Key_Delete, alt, {}, false, std::nullopt},
        {"Shift+Delete", Qt::Key_Delete, shift, {}, false, std::nullopt},
        {"Meta+Delete", Qt::Key_Delete, meta, {}, false, std::nullopt},
        {"keypad Delete", Qt::Key_Delete, keypad, {}, false, Kind::Trash},
        {"F5", Qt::Key_F5, {}, {}, false, Kind::Refresh},
        {"Shift+F5", Qt::Key_F5, shift, {}, false, std::nullopt},
        {"F2", Qt::Key_F2, {}, {}, false, Kind::Rename},
        {"Ctrl+F2", Qt::Key_F2, ctrl, {}, false, std::nullopt},
        {"Return", Qt::Key_Return, {}, QStringLiteral("\r"), false, std::nullopt},
        {"Alt+Return", Qt::Key_Return, alt, {}, false, Kind::Properties},
        {"Alt+keypad Enter", Qt::Key_Enter, alt | keypad, {}, false, Kind::Properties},
        {"Ctrl+Alt+Return", Qt::Key_Return, ctrl | alt, {}, false, std::nullopt},
        {"Left", Qt::Key_Left, {}, {}, false, std::nullopt},
        {"Alt+Left", Qt::Key_Left, alt, {}, false, Kind::Back},
        {"Alt+Right", Qt::Key_Right, alt, {}, false, Kind::Forward},
        {"Alt+Up", Qt::Key_Up, alt, {}, false, Kind::Up},
        {"Alt+Ctrl+Left", Qt::Key_Left, alt | ctrl, {}, false, std::nullopt},
        {"Alt+Down", Qt::Key_Down, alt, {}, false, std::nullopt},
        // Meta acts as Ctrl only with the setting on.
        {"Meta+C, setting off", Qt::Key_C, meta, QStringLiteral("\x03"), false, std::nullopt},
        {"Meta+C", Qt::Key_C, meta, QStringLiteral("\x03"), true, Kind::Copy},
        {"Meta+A", Qt::Key_A, meta, {}, true, Kind::SelectAll},
        {"Meta+X", Qt::Key_X, meta, {}, true, Kind::Cut},
        {"Meta+V", Qt::Key_V, meta, {}, true, Kind::Paste},
        {"Meta+Z", Qt::Key_Z, meta, {}, true, Kind::Undo},
        {"Meta+Shift+Z", Qt::Key_Z, meta | shift, {}, true, Kind::Redo},
        {"Meta+Y", Qt::Key_Y, meta, {}, true, Kind::Redo},
        {"Meta+Shift+C", Qt::Key_C, meta | shift, {}, true, std::nullopt},
        {"Meta+Alt+C", Qt::Key_C, meta | alt, {}, true, std::nullopt},
        {"Meta+Ctrl+C", Qt::Key_C, meta | ctrl, {}, true, std::nullopt},
        {"Meta+Q", Qt::Key_Q, meta, {}, true, std::nullopt},
        // Ctrl's own letters belong to the menus.
        {"Ctrl+C", Qt::Key_C, ctrl, QStringLiteral("\x03"), true, std::nullopt},
        {"Alt+a", Qt::Key_A, alt, QStringLiteral("a"), false, std::nullopt},
        // Typing.
        {"a", Qt::Key_A, {}, QStringLiteral("a"), false, Kind::TypeSelect},
        {"Shift+A", Qt::Key_A, shift, QStringLiteral("A"), false, Kind::TypeSelect},
        {"space", Qt::Key_Space, {}, QStringLiteral(" "), false, std::nullopt},
        {"Tab", Qt::Key_Tab, {}, QStringLiteral("\t"), false, std::nullopt},
        {"Escape", Qt::Key_Escape, {}, QStringLiteral("\x1b"), false, std::nullopt},
        {"no text", Qt::Key_PageDown, {}, {}, false, std::nullopt},
        {"private-use text", Qt::Key_Home, {}, QString(QChar(0xF729)), false, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new buffer for each row keeps one row's letter from becoming part of the next row's
        // prefix.
        TypeSelectBuffer buffer;
        // The time is the same for every row, since a single key into an empty buffer has no pause
        // to measure.
        const std::optional<BrowserKeyCommand> result =
            BrowserKeyCommands::command(KeyInput{c.key, c.modifiers, c.text, 5000}, buffer, c.metaAsCtrl);
        EXPECT_EQ(kindOf(result), c.expected) << c.name;
        // Only a type-to-select command touches the buffer.
        EXPECT_EQ(buffer.text().isEmpty(), c.expected != Kind::TypeSelect) << c.name;
    }
}

// The pause is measured from the last accepted letter, and the limit itself still extends: "b" at
// 11000 after "a" at 10000 is 1000 ms and gives "ab", while at 11010 it starts over as "b". A time
// that runs backwards also starts over, and the new letter's time then counts: "c" at 9100 follows
// "b" at 9000 and gives "bc".
TEST(BrowserKeyCommands, TypeToSelectBuildsAPrefixUntilAPause)
{
    struct Step {
        // May hold more than one UTF-16 unit: the emoji and the Extension B character take two
        // each, and "e" with its combining accent is two as well. Each must enter the prefix
        // whole.
        QString text;
        // In milliseconds, and only differences within one case matter.
        quint64 time;
        std::optional<QString> prefix; // absent: no command
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"quick typing extends", {{"a", 10000, "a"}, {"b", 10400, "ab"}}},
        {"exactly a second still extends", {{"a", 10000, "a"}, {"b", 11000, "ab"}}},
        {"just over a second starts over", {{"a", 10000, "a"}, {"b", 11010, "b"}}},
        {"a space leaves the buffer alone", {{"a", 10000, "a"}, {" ", 10100, std::nullopt}, {"b", 10200, "ab"}}},
        {"an earlier time stamp is a pause", {{"a", 10000, "a"}, {"b", 9000, "b"}, {"c", 9100, "bc"}}},
        {"capitals kept", {{"A", 10000, "A"}, {"b", 10100, "Ab"}}},
        {"composed character", {{QStringLiteral("e\u0301"), 10000, QStringLiteral("e\u0301")}}},
        {"emoji and CJK Extension B", {{QStringLiteral("\U0001F600"), 10000, QStringLiteral("\U0001F600")},
                                       {QStringLiteral("\U00020000"), 10100, QStringLiteral("\U0001F600\U00020000")}}},
        {"a control character inside", {{QStringLiteral("a\x01"), 10000, std::nullopt}}},
    };
    for (const Case& c : cases) {
        // The buffer lasts for all steps of a case, which is what lets a prefix grow, and is new
        // for the next case.
        TypeSelectBuffer buffer;
        for (const Step& s : c.steps) {
            // The key code is Key_A for every step, even when the text is "b" or an emoji, so the
            // prefix can only come from the text.
            const auto result = BrowserKeyCommands::command(KeyInput{Qt::Key_A, {}, s.text, s.time}, buffer, false);
            // The whole command is compared, prefix included. A step without a prefix must give no
            // command at all, as the space does between "a" and "b".
            if (s.prefix)
                EXPECT_EQ(result, BrowserKeyCommand::typeSelect(*s.prefix)) << c.name << " " << s.text.toStdString();
            else
                EXPECT_FALSE(result) << c.name << " " << s.text.toStdString();
        }
    }
    // Another command between letters neither extends nor resets the prefix.
    TypeSelectBuffer buffer;
    BrowserKeyCommands::command(KeyInput{Qt::Key_A, {}, QStringLiteral("a"), 10000}, buffer, false);
    // F5 is stamped 12000, later than the "b" that follows. Had it been recorded as the last time,
    // "b" at 10500 would look like a step backwards and start a new prefix.
    BrowserKeyCommands::command(KeyInput{Qt::Key_F5, {}, {}, 12000}, buffer, false);
    EXPECT_EQ(buffer.lastTime(), 10000u);
    // With the time still at 10000, "b" comes 500 ms after "a" and extends the prefix to "ab".
    EXPECT_EQ(BrowserKeyCommands::command(KeyInput{Qt::Key_B, {}, QStringLiteral("b"), 10500}, buffer, false),
              BrowserKeyCommand::typeSelect(QStringLiteral("ab")));
}

TEST(BrowserKeyCommands, CommandsCompareByKindAndPrefix)
{
    // Trash and Up carry no prefix, so here the kind alone decides.
    EXPECT_EQ(BrowserKeyCommand{Kind::Trash}, BrowserKeyCommand{Kind::Trash});
    EXPECT_NE(BrowserKeyCommand{Kind::Trash}, BrowserKeyCommand{Kind::Up});
    // Both are type-to-select commands, so only the prefix tells them apart. Without this the
    // prefix checks in the typing test would pass for any text.
    EXPECT_NE(BrowserKeyCommand::typeSelect(QStringLiteral("a")), BrowserKeyCommand::typeSelect(QStringLiteral("ab")));
}
