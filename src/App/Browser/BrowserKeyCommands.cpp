#include "App/Browser/BrowserKeyCommands.h"

#include "App/Browser/TypeSelectBuffer.h"

#include <QChar>
#include <QList>

namespace BrowserKeyCommands {

namespace {

using Kind = BrowserKeyCommand::Kind;

constexpr Qt::KeyboardModifiers kRelevant = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

BrowserKeyCommand make(Kind kind)
{
    return BrowserKeyCommand{kind, {}};
}

// Keys decided here alone: a combination not listed is no command at all and
// never falls through to the letter rules below.
std::optional<std::optional<BrowserKeyCommand>> special(int key, Qt::KeyboardModifiers m)
{
    const bool none = m == Qt::NoModifier;
    const bool onlyAlt = m == Qt::AltModifier;
    auto when = [](bool condition, Kind kind) -> std::optional<BrowserKeyCommand> {
        return condition ? std::optional<BrowserKeyCommand>(make(kind)) : std::nullopt;
    };
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return when(onlyAlt, Kind::Properties);
    case Qt::Key_Backspace:
        if (none)
            return make(Kind::Up);
        return when(m == Qt::ControlModifier, Kind::Trash);
    case Qt::Key_Delete:
        return when(!(m & (Qt::ShiftModifier | Qt::MetaModifier | Qt::AltModifier)), Kind::Trash);
    case Qt::Key_F5:
        return when(none, Kind::Refresh);
    case Qt::Key_F2:
        return when(none, Kind::Rename);
    case Qt::Key_Left:
        return when(onlyAlt, Kind::Back);
    case Qt::Key_Right:
        return when(onlyAlt, Kind::Forward);
    case Qt::Key_Up:
        return when(onlyAlt, Kind::Up);
    default:
        return std::nullopt;
    }
}

// Meta standing in for Ctrl on the editing letters.
std::optional<BrowserKeyCommand> metaAsCtrl(int key, bool shift)
{
    switch (key) {
    case Qt::Key_A: return shift ? std::nullopt : std::optional(make(Kind::SelectAll));
    case Qt::Key_C: return shift ? std::nullopt : std::optional(make(Kind::Copy));
    case Qt::Key_X: return shift ? std::nullopt : std::optional(make(Kind::Cut));
    case Qt::Key_V: return shift ? std::nullopt : std::optional(make(Kind::Paste));
    case Qt::Key_Z: return make(shift ? Kind::Redo : Kind::Undo);
    case Qt::Key_Y: return shift ? std::nullopt : std::optional(make(Kind::Redo));
    default: return std::nullopt;
    }
}

} // namespace

bool isPrintable(const QString& text)
{
    if (text.isEmpty())
        return false;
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

std::optional<BrowserKeyCommand> command(const KeyInput& input, TypeSelectBuffer& buffer, bool ctrlActsAsCommand)
{
    const Qt::KeyboardModifiers m = input.modifiers & kRelevant;
    if (auto decided = special(input.key, m))
        return *decided;

    const bool meta = m & Qt::MetaModifier;
    const bool ctrl = m & Qt::ControlModifier;
    const bool alt = m & Qt::AltModifier;
    if (meta && !ctrl && !alt)
        return ctrlActsAsCommand ? metaAsCtrl(input.key, m & Qt::ShiftModifier) : std::nullopt;
    if (meta || ctrl || alt)
        return std::nullopt;

    if (!isPrintable(input.text))
        return std::nullopt;
    return BrowserKeyCommand::typeSelect(buffer.append(input.text, input.timestamp));
}

} // namespace BrowserKeyCommands
