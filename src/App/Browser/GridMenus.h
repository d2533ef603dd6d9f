#pragma once

#include "App/Browser/GridRules.h"
#include "App/Shell/MenuCommands.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The thumbnail grid's context menus as data: which entries, with which
// titles and counts, enabled or not. The view makes the actions and runs
// them by `Command`, reading the selection as it is when one is chosen.
namespace GridMenus {

enum class Command {
    Open,
    OpenFolder,
    TogglePin,
    Reveal,
    Copy,
    Cut,
    Paste,
    NewFolder,
    Batch,
    Compare,
    Trash,
    Rename,
    BatchWatermark,
    CompressVideo,
    Watermark,
    Markup,
};

struct Entry {
    enum class Kind {
        Command,
        Separator,
        // The album entries go here, after a separator, when there are any.
        AlbumItems,
    };
    Kind kind = Kind::Command;
    QString title;
    bool enabled = true;
    bool checked = false;
    std::optional<GridMenus::Command> command;

    bool operator==(const Entry&) const = default;
};

struct Menu {
    enum class Kind { File, Folder, Background };
    Kind kind = Kind::Background;
    QList<Entry> entries;
    // Made before the menu opens, so the entries act on what is seen
    // selected.
    SelectionWrite write;
    // The folder the folder entries act on (folder menu only).
    std::optional<QString> menuFolder;
};

struct Inputs {
    bool hasAlbumItems = false;
    std::function<bool(const QString& folder)> isFolderPinned;
    // The panes and windows that exist: an entry whose window is missing is
    // shown disabled, never a silent no-op.
    MenuCommands::Features features;
    // Paste and new folder have a folder to act on (none while an album is
    // shown); paste also waits for a running copy or move. Greyed otherwise.
    bool canPaste = true;
    bool canAddFolder = true;
};

// The menu for a secondary click on `index` (absent: the background). No
// menu for an index beyond the items.
std::optional<Menu> contextMenu(const GridRules& rules, const GridBindings& bindings, std::optional<int> index,
                                const Inputs& inputs);

// The file of the current selection that rename, watermark and markup act
// on, while it is shown.
const ImageRecord* singleTarget(const GridRules& rules, const GridBindings& bindings);

} // namespace GridMenus
