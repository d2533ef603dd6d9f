#pragma once

#include <QString>

#include <functional>
#include <optional>

// The freedesktop.org Trash: items on the home file system go to the home
// trash ($XDG_DATA_HOME/Trash), items on other volumes to that volume's
// $topdir/.Trash/$uid or $topdir/.Trash-$uid. Each trashed item gets a
// .trashinfo record so the desktop's other Trash tools list and restore it.
// Items are only ever renamed into a trash, never copied across volumes.
class FreedesktopTrash {
public:
    struct Result {
        QString trashed; // where the item lies now; empty on failure
        int error = 0; // errno of the failure
        bool noTrashOnVolume = false; // no trash can be used on the item's volume
        bool ok() const { return error == 0 && !noTrashOnVolume; }
    };

    // `homeTrashRoot` absent: $XDG_DATA_HOME/Trash (or ~/.local/share/Trash),
    // read at each call.
    explicit FreedesktopTrash(std::optional<QString> homeTrashRoot = std::nullopt);
    virtual ~FreedesktopTrash();

    QString homeTrashRoot() const;

    // Moves the item (a link is moved as itself) into the trash of its volume.
    virtual Result moveToTrash(const QString& path);

    // Told the name an item will have in the trash once its record is made
    // and before the item is there; an errno stops the step, 0 goes on.
    using Reserved = std::function<int(const QString& trashed)>;

    // Records a file in the trash of its volume while it stays where it is:
    // a hard link under a reserved name, with its .trashinfo, both flushed.
    // `noTrashOnVolume` also when the volume has no hard links (FAT) or the
    // trash is not reachable by a link: the caller keeps a copy instead.
    virtual Result linkIntoTrash(const QString& path, const Reserved& reserved = {});

    // Drops the .trashinfo of an item that was taken back out of a trash's
    // "files" folder. Does nothing for paths outside a trash.
    void forgetTrashed(const QString& trashedPath);

    // Reserves a free name in the home trash for a copy of `original` and
    // records it there, so the copy shows up as a restorable trashed item.
    // The name is the original's, then " (2)", " (3)"… before the extension.
    // Returns the path the copy is to be written to.
    Result reserveHomeEntry(const QString& original);

private:
    struct Location {
        QString root; // the trash folder, holding "files" and "info"
        QString topdir; // empty for the home trash (absolute Path= entries)
    };

    enum class Placing { move, link };
    Result trashInto(const Location& location, const QString& path, Placing placing = Placing::move,
                     const Reserved& reserved = {});
    Result intoTrash(const QString& path, Placing placing, const Reserved& reserved = {});
    Result reserve(const Location& location, const QString& original);
    std::optional<Location> locationFor(const QString& path, int* error);
    std::optional<Location> homeLocation(int* error);

    std::optional<QString> m_homeTrashRoot;
};
