/*
 * Turns one key press into at most one browser command. command() masks the modifiers, then tries
 * the special() table, the Meta letters and finally printable text, in that order. A key that
 * special() owns ends the search even when its combination means nothing. No state is kept here
 * between presses; the typed prefix lives in the caller's TypeSelectBuffer.
 */
#include "App/Browser/BrowserKeyCommands.h"

#include "App/Browser/TypeSelectBuffer.h"

#include <QChar>
#include <QList>

namespace BrowserKeyCommands {

namespace {

using KeyCommandKind = BrowserKeyCommand::Kind;

// Other flags are masked out because special() compares modifiers for equality. Keypad Enter
// arrives with Qt::KeypadModifier, and unmasked it would make Alt+Enter there differ from
// Qt::AltModifier.
constexpr Qt::KeyboardModifiers kRelevant = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

BrowserKeyCommand make(KeyCommandKind kind)
{
    return BrowserKeyCommand{kind, {}};
}

// Keys decided here alone: a combination not listed is no command at all and
// never falls through to the letter rules below.
std::optional<std::optional<BrowserKeyCommand>> special(int key, Qt::KeyboardModifiers m)
{
    const bool none = m == Qt::NoModifier;
    const bool onlyAlt = m == Qt::AltModifier;
    auto when = [](bool condition, KeyCommandKind kind) -> std::optional<BrowserKeyCommand> {
        return condition ? std::optional<BrowserKeyCommand>(make(kind)) : std::nullopt;
    };
    // The outer optional says whether the key belongs to this table, the inner one whether the
    // combination is a command. Plain Return gives an engaged outer value around an empty inner
    // one; a letter reaches the default and leaves the outer one empty.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return when(onlyAlt, KeyCommandKind::Properties);
    case Qt::Key_Backspace:
        if (none)
            return make(KeyCommandKind::Up);
        return when(m == Qt::ControlModifier, KeyCommandKind::Trash);
    case Qt::Key_Delete:
        // Rules out modifiers instead of testing equality, so Delete and Ctrl+Delete both trash,
        // while Shift+Delete is no command.
        return when(!(m & (Qt::ShiftModifier | Qt::MetaModifier | Qt::AltModifier)), KeyCommandKind::Trash);
    case Qt::Key_F5:
        return when(none, KeyCommandKind::Refresh);
    case Qt::Key_F2:
        return when(none, KeyCommandKind::Rename);
    case Qt::Key_Left:
        return when(onlyAlt, KeyCommandKind::Back);
    case Qt::Key_Right:
        return when(onlyAlt, KeyCommandKind::Forward);
    case Qt::Key_Up:
        return when(onlyAlt, KeyCommandKind::Up);
    default:
        return std::nullopt;
    }
}

// Meta standing in for Ctrl on the editing letters.
std::optional<BrowserKeyCommand> metaAsCtrl(int key, bool shift)
{
    switch (key) {
    case Qt::Key_A: return shift ? std::nullopt : std::optional(make(KeyCommandKind::SelectAll));
    case Qt::Key_C: return shift ? std::nullopt : std::optional(make(KeyCommandKind::Copy));
    case Qt::Key_X: return shift ? std::nullopt : std::optional(make(KeyCommandKind::Cut));
    case Qt::Key_V: return shift ? std::nullopt : std::optional(make(KeyCommandKind::Paste));
    case Qt::Key_Z: return make(shift ? KeyCommandKind::Redo : KeyCommandKind::Undo);
    case Qt::Key_Y: return shift ? std::nullopt : std::optional(make(KeyCommandKind::Redo));
    default: return std::nullopt;
    }
}

} // namespace

bool isPrintable(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Walks code points, not UTF-16 units, so a surrogate pair is judged as one character. One
    // rejected code point rejects the whole text.
    for (const char32_t u : text.toUcs4()) {
        if (u >= 0xF700 && u <= 0xF8FF)
            return false;
        if (QChar::isSpace(u) || QChar::category(u) == QChar::Other_Control)
            return false;
        // A lone surrogate is no character at all.
        if (QChar::category(u) == QChar::Other_Surrogate)
            return false;
    }
    return true;
}

bool claims(const BrowserKeyCommand& command)
{
    return command.kind != KeyCommandKind::Trash;
}

std::optional<BrowserKeyCommand> command(const KeyInput& input, TypeSelectBuffer& buffer, bool ctrlActsAsCommand)
{
    const Qt::KeyboardModifiers m = input.modifiers & kRelevant;
    if (auto decided = special(input.key, m))
        return *decided;

    const bool meta = m & Qt::MetaModifier;
    const bool ctrl = m & Qt::ControlModifier;
    const bool alt = m & Qt::AltModifier;
    // Shift is not tested here, because metaAsCtrl() needs it to tell Undo from Redo on Z. With
    // the setting off, Meta combinations end here without a command.
    if (meta && !ctrl && !alt)
        return ctrlActsAsCommand ? metaAsCtrl(input.key, m & Qt::ShiftModifier) : std::nullopt;
    if (meta || ctrl || alt)
        return std::nullopt;

    if (!isPrintable(input.text))
        return std::nullopt;
    return BrowserKeyCommand::typeSelect(buffer.append(input.text, input.timestamp));
}

} // namespace BrowserKeyCommands
