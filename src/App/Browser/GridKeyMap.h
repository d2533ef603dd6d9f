#pragma once

#include "App/Browser/BrowserKeyCommands.h"
#include "App/Shell/KeyInput.h"

#include <algorithm>
#include <optional>

class TypeSelectBuffer;

// What a key press in the thumbnail grid does.
struct GridKeyAction {
    enum class Kind {
        PassOn,    // not the grid's: the scroll area handles it
        Consume,   // taken, and nothing happens
        SelectAll,
        Activate,  // open the cursor's folder or file
        Jump,      // Home or End
        Move,      // an arrow
        Page,      // Page Up or Down
        Command,   // a browser command
    };
    Kind kind = Kind::PassOn;
    bool toEnd = false; // Jump
    int items = 0;      // Move: items to step
    int rows = 0;       // Move: rows to step; Page: pages
    std::optional<BrowserKeyCommand> command;

    // The items an arrow moves with `columns` tiles per row.
    int step(int columns) const { return items + rows * std::max(1, columns); }
    bool operator==(const GridKeyAction&) const = default;
};

namespace GridKeyMap {

// The grid's keys while it handles keys at all; the browser's shared map
// decides the commands and type-to-select, the grid the rest.
GridKeyAction decide(const KeyInput& input, TypeSelectBuffer& buffer, bool ctrlActsAsCommand);

// Whether the grid takes the key of `action` before the window's shortcuts.
bool claims(const GridKeyAction& action);

} // namespace GridKeyMap
