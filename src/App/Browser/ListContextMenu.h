#pragma once

#include "App/Shell/MenuCommands.h"
#include "Models/ImageRecord.h"
#include "Models/ImageRows.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The list and details views' context menu as data. Every entry carries the
// ids, folders or record it acts on, taken when the menu is built, so a
// rescan while the menu is open can never redirect it to other rows.
namespace ListContextMenu {

enum class Command {
    Open, Reveal, Cut, Copy, Paste, TogglePin, Rename, Markup, Batch, Watermark,
    BatchWatermark, CompressVideo, Compare, Albums, Trash
};

struct Entry {
    bool separator = false;
    Command command = Command::Open;
    QString title;                     // empty for Albums: the album section brings its own
    bool enabled = true;               // false while the window it opens is missing
    QSet<QString> ids;                 // the files it acts on
    QSet<QString> folders;             // the folders it acts on
    std::optional<QString> folder;     // Open into a folder, TogglePin
    std::optional<ImageRecord> record; // Open of a file, Markup, Watermark

    static Entry separatorLine() { return Entry{true}; }
};

struct Inputs {
    QSet<QString> clicked;             // the clicked row, or the selection when the clicked row is selected
    QStringList folders;               // the subfolders
    ImageRows images;                  // the displayed files (shared, not copied)
    std::function<bool(const QString& folder)> isFolderPinned;
    bool hasAlbumMenu = false;
    MenuCommands::Features features;   // the panes and windows that exist
    // Paste has a folder to act on (none while an album is shown) and no
    // copy or move runs; greyed otherwise.
    bool canPaste = true;
};

// No entries for an empty click set (empty space). An entry that cannot act
// on what was clicked is left out; one whose window is missing, or an open
// that finds nothing to open, is disabled.
QList<Entry> entries(const Inputs& inputs);

} // namespace ListContextMenu
