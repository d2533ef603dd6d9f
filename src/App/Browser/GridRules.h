#pragma once

#include "App/Browser/BrowserKeyCommands.h"
#include "Models/ImageRecord.h"
#include "Models/ImageRows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

// The selection, focus and selected folders as the grid reads them from the
// state object.
struct GridBindings {
    QSet<QString> selection;       // file ids (paths)
    QSet<QString> folderSelection; // folder paths
    std::optional<QString> focusedID;
};

// Writes to the bindings, applied in field order; an absent field is left
// alone.
struct SelectionWrite {
    std::optional<QSet<QString>> selection;
    std::optional<QSet<QString>> folderSelection;
    std::optional<std::optional<QString>> focusedID;

    bool isEmpty() const { return !selection && !folderSelection && !focusedID; }
    void applyTo(GridBindings& bindings) const;
    bool operator==(const SelectionWrite&) const = default;

    // The file alone, selected and focused.
    static SelectionWrite focus(const QString& id);
    // The folder alone, selected; no focus.
    static SelectionWrite folderOnly(const QString& folder);
};

// What the thumbnail grid does with its items: folders first, then files,
// one index space. Holds the lists last applied to the grid, so lookups by id
// are O(1); every decision reads the bindings it is given and returns what to
// write or call, leaving the calls to the view.
class GridRules {
public:
    explicit GridRules(double itemWidth = 120);

    // ---- the update cycle ----
    struct Update {
        bool reloadAll = false;
        std::vector<int> reloadItems; // ascending; only when not reloadAll
        bool operator==(const Update&) const = default;
    };
    // Takes the new lists and tile width and says which cells must be made
    // again: everything when the width, the folders or the file ids (in
    // order) changed, else the files whose modification time changed.
    Update apply(QStringList folders, ImageRows images, double itemWidth);
    double itemWidth() const { return m_itemWidth; }
    int maxPixelSize() const;

    // Indexes of the shown items the bindings select, ascending; hidden ids
    // are ignored. `allFilesSelected`: the selection is every shown file
    // (select all), so the files need no lookup one by one.
    std::vector<int> selectedIndexes(const GridBindings& bindings, bool allFilesSelected = false) const;
    // The file to scroll to for this focus: a new focus among the shown
    // files, once. An absent focus forgets the last one, so focusing it
    // again scrolls again.
    std::optional<int> focusScroll(const std::optional<QString>& focusedID);

    // ---- items ----
    const QStringList& folders() const { return m_folders; }
    const ImageRows& images() const { return m_images; }
    int count() const { return int(m_folders.size() + m_images.size()); }
    bool isFolder(int index) const { return index >= 0 && index < m_folders.size(); }
    std::optional<QString> folderAt(int index) const;
    const ImageRecord* fileAt(int index) const;
    std::optional<int> indexOfFile(const QString& id) const;
    std::optional<int> indexOfFolder(const QString& folder) const;

    // ---- selection and focus ----
    // The file ids an action applies to: the selection, else the focused file
    // while no folder is selected.
    static QSet<QString> currentSelection(const GridBindings& bindings);
    // The only selected folder while no file is, else the focused file.
    std::optional<int> keyboardCursor(const GridBindings& bindings) const;
    // A plain click or a keyboard move onto `index`.
    std::optional<SelectionWrite> selectSingle(int index) const;
    // The item an arrow key moves to (absent: nothing happens).
    std::optional<int> navigationTarget(const GridBindings& bindings, int delta) const;
    // The item Page Up (`pages` -1) or Page Down (+1) moves to: as many rows
    // as a page shows, in the same column, clamped at the ends (the first
    // or last item once no whole row is left that way). Absent: nothing
    // happens.
    std::optional<int> pageTarget(const GridBindings& bindings, int pages, int columns, int rowsPerPage) const;
    // Home (item 0) and End (the last item).
    std::optional<int> jumpTarget(bool toEnd) const;
    // A user's change of the grid's selection written back: the sets that
    // differ, and the focus on the newly selected file with the highest
    // index, else on the one selected file.
    SelectionWrite writeBack(const GridBindings& bindings, const std::vector<int>& selected,
                             const std::vector<int>& newlySelected = {}) const;

    // ---- opening ----
    struct OpenFolder {
        QString folder;
        bool operator==(const OpenFolder&) const = default;
    };
    struct OpenFile {
        ImageRecord record;
        bool operator==(const OpenFile&) const = default;
    };
    using Activation = std::variant<std::monostate, OpenFolder, OpenFile>;
    // Return, Enter, Space and "打开".
    Activation activateFocused(const GridBindings& bindings) const;
    // A double-click.
    Activation activateItem(int index) const;

    // ---- commands ----
    struct Targets {
        QSet<QString> ids;
        QSet<QString> folders;
        bool operator==(const Targets&) const = default;
    };
    // Copy and cut: files and folders; absent when both are empty.
    static std::optional<Targets> transferTargets(const GridBindings& bindings);
    // Trash: files only; absent when there is none.
    static std::optional<QSet<QString>> trashTargets(const GridBindings& bindings);
    // Rename: the one file while no folder is selected.
    static std::optional<QString> renameTarget(const GridBindings& bindings);

    // What a browser key command does in the grid.
    struct Trash {
        QSet<QString> ids;
        bool operator==(const Trash&) const = default;
    };
    struct Rename {
        QString id;
        bool operator==(const Rename&) const = default;
    };
    struct Transfer {
        Targets targets;
        bool cut = false;
        bool operator==(const Transfer&) const = default;
    };
    struct SelectAll {
        bool operator==(const SelectAll&) const = default;
    };
    struct Paste {
        bool operator==(const Paste&) const = default;
    };
    // The state object chooses the next name that starts with the prefix;
    // a folder it returns is scrolled to (indexOfFolder).
    struct TypeSelect {
        QString prefix;
        bool operator==(const TypeSelect&) const = default;
    };
    // Refresh, history, properties, undo and redo go to the browser as they are.
    struct PassOn {
        BrowserKeyCommand command;
        bool operator==(const PassOn&) const = default;
    };
    using CommandEffect = std::variant<std::monostate, Trash, Rename, Transfer, SelectAll, Paste, TypeSelect, PassOn>;
    // Trash, copy and cut with nothing to act on, and rename without exactly
    // one file, do nothing.
    static CommandEffect commandEffect(const BrowserKeyCommand& command, const GridBindings& bindings);

    // ---- dragging ----
    struct DragItem {
        QString path;
        int index = 0;
        bool operator==(const DragItem&) const = default;
    };
    // A drag from `index`: the whole selection in grid order when the item is
    // selected, else the item alone; nothing for an index out of range.
    std::vector<DragItem> dragItems(const GridBindings& bindings, int index) const;

private:
    const QHash<QString, int>& fileIndex() const;
    // Keeps what a large selection resolved to, so the set the grid wrote
    // comes back from the state object without 100,000 lookups, and the next
    // large write-back starts from it. Only while every id is shown once: a
    // repeated one shows at its first position alone.
    static constexpr qsizetype kRememberFrom = 256;
    void remember(const QSet<QString>& selection, const QSet<QString>& folders, std::vector<int> indexes) const;
    void forget() const;
    const std::vector<int>* remembered(const GridBindings& bindings) const;

    QStringList m_folders;
    ImageRows m_images;
    QHash<QString, int> m_folderIndex; // first occurrence
    mutable std::optional<QHash<QString, int>> m_fileIndex; // position in m_images, first occurrence
    double m_itemWidth;
    std::optional<QString> m_lastScrolledFocusedID;
    struct Resolved {
        QSet<QString> selection; // shared copies of the sets resolved
        QSet<QString> folders;
        std::vector<int> indexes;
    };
    mutable std::optional<Resolved> m_resolved;
};
