#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>
#include <sys/types.h>

class QUrl;

// Whether a drop of files into a folder is taken, and as copy or move. One
// rule set for the list, the grid and the sidebar. What the file system says
// about a drag is read once, off the main thread (readDrag, readFolder); the
// decisions themselves are pure and cheap enough for every pointer move.
namespace DropRules {

// The local paths of dragged URLs, cleaned, in drag order. Other schemes and
// file URLs of another host are left out.
QStringList localPaths(const QList<QUrl>& urls);

// Ctrl or Alt held: the drop copies whatever else holds.
bool forcesCopy(Qt::KeyboardModifiers modifiers);

// One item or folder as the rules see it: its cleaned path, the same with the
// folder part resolved through symbolic links, and its device (absent when
// it cannot be read).
struct Place {
    QString path;
    QString real;
    std::optional<dev_t> device;
};
// File system reads: call on a worker.
QList<Place> readDrag(const QStringList& paths);
Place readFolder(const QString& path);

// A folder may not receive items when it is one of them or lies inside one,
// by cleaned or by resolved path: the transfer would go into itself.
bool canReceive(const Place& folder, const QList<Place>& dragged);

// Where a drop lands: the folder under the pointer (a folder row or tile),
// lit, when it may receive the items; else the shown folder, unlit, when that
// may; else nowhere.
struct Target {
    Place folder;
    bool lit = false;
};
std::optional<Target> target(const std::optional<Place>& underPointer, const std::optional<Place>& shown,
                             const QList<Place>& dragged);

// The operation of a drop on `target`, absent when it is refused. Copy when
// forced; move when the source allows it and every item lies on the folder's
// device (one unreadable device makes it a copy); a move of items that all
// lie in the folder already is refused. The result must be among
// `sourceActions` (our own views allow copy and move).
enum class Operation { Copy, Move };
std::optional<Operation> operation(const QList<Place>& dragged, const Place& target, bool forceCopy,
                                   Qt::DropActions sourceActions);

// ---- a drag over the list or the grid ----

// What the file system says about a drag, read once when it enters (on a
// worker): its items and the folders it may land in, by the paths asked.
struct DragPlaces {
    QList<Place> dragged;
    QHash<QString, Place> folders;
};
DragPlaces readPlaces(const QStringList& paths, const QStringList& folders);

// The places of a drag as they stand: from `read` once it is in, until then
// the cleaned paths alone, without devices, so a drop copies.
Place placeOf(const QString& path, const DragPlaces* read);
QList<Place> draggedPlaces(const QStringList& paths, const DragPlaces* read);

// What a drag's source lets the rules choose from. Our own views start their
// drags offering copy only (no other application may move the user's files)
// and leave the choice to the rules; another source offers what it offers.
Qt::DropActions sourceActions(bool fromOurViews, Qt::DropActions offered);

// Where a drop lands and how; absent when it is refused.
struct Drop {
    Target target;
    Operation operation = Operation::Copy;
};
std::optional<Drop> decide(const std::optional<Place>& underPointer, const std::optional<Place>& shown,
                           const QList<Place>& dragged, bool forceCopy, Qt::DropActions sourceActions);

// ---- sidebar rows ----

// What a sidebar row takes: files into its folder (a folder row, a pinned
// root), files into its album (an album row), a pinned folder onto it (a
// pinned root only), or nothing ("此电脑", "新建相册…").
enum class SidebarTarget { FolderRow, PinnedRoot, AlbumRow, Refused };

// A drag as the sidebar sees it. File URLs win: a drag holding a local file
// is a file drag even when it also carries our pinned type.
struct SidebarDrag {
    bool hasLocalFiles = false;  // at least one local file URL (web links alone do not count)
    bool hasPinnedPayload = false;
    bool fromThisProcess = false; // the drop event's source is one of our widgets
};

enum class SidebarDrop { Refused, Files, AlbumFiles, Pinned };

// The pinned payload is only ours to read: a foreign drag carrying the type
// is refused.
SidebarDrop sidebarDrop(SidebarTarget target, const SidebarDrag& drag);

} // namespace DropRules
