#pragma once

#include "App/Shell/KeyInput.h"

#include <QString>

#include <optional>

class TypeSelectBuffer;

// What a key press in the grid or the list asks the browser to do.
struct BrowserKeyCommand {
    enum class Kind {
        TypeSelect, Trash, Rename, Refresh, Back, Forward, Up, Properties,
        SelectAll, Copy, Cut, Paste, Undo, Redo
    };
    Kind kind = Kind::Refresh;
    QString prefix; // TypeSelect only: the whole prefix typed so far

    static BrowserKeyCommand typeSelect(const QString& prefix) { return {Kind::TypeSelect, prefix}; }
    bool operator==(const BrowserKeyCommand& o) const
    {
        return kind == o.kind && (kind != Kind::TypeSelect || prefix == o.prefix);
    }
};

// The one key map the grid and the list share. Absent means the key is not a
// browser command and the view treats it itself (arrows, Return, …).
namespace BrowserKeyCommands {

// `ctrlActsAsCommand` is the setting that makes Meta act as Ctrl for the
// editing letters. Appends to `buffer` only when the result is TypeSelect.
std::optional<BrowserKeyCommand> command(const KeyInput& input, TypeSelectBuffer& buffer, bool ctrlActsAsCommand);

// Whether a view that decides its keys with this map takes the key of
// `command` before the window's shortcuts: every command but trash, which
// the menu's shortcut carries out on the same files.
bool claims(const BrowserKeyCommand& command);

// Whether every code point of `text` may start or extend a type-to-select
// prefix: no whitespace, no control character, nothing from the private-use
// block some platforms report special keys in.
bool isPrintable(const QString& text);

} // namespace BrowserKeyCommands
