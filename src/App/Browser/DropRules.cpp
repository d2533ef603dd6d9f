/*
 * Decides where dragged files may land and whether they are copied or moved. URLs become paths in
 * localPaths(), and readPlaces() gathers each path's real path and device into Place values.
 * decide() then works on those values alone: target() picks the folder and operation() the action,
 * and either can refuse the drop. When no places have been read yet, placeOf() and draggedPlaces()
 * substitute values made from the path text. sidebarDrop() is a separate rule for the sidebar's
 * rows.
 */
#include "App/Browser/DropRules.h"

#include "Platform/PosixFile.h"
#include "Platform/VolumeInfo.h"

#include <QDir>
#include <QUrl>

#include <algorithm>

namespace DropRules {

namespace {

bool isSameOrInside(const QString& path, const QString& item)
{
    if (path == item)
        return true;
    // Root needs its own case, since its slash is already the last character and the test below
    // looks for one after the item.
    if (item == QLatin1String("/"))
        return true;
    // The separator keeps "/a/bc" from counting as inside "/a/b". The index is in range because
    // equal paths have already returned, so a path with this prefix is longer.
    return path.startsWith(item) && path.at(item.size()) == QLatin1Char('/');
}

} // namespace

QStringList localPaths(const QList<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString host = url.host();
        // A file URL naming another host does not refer to a file on this machine.
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            continue;
        const QString path = url.path(QUrl::FullyDecoded);
        if (QDir::isAbsolutePath(path))
            out.append(QDir::cleanPath(path));
    }
    return out;
}

bool forcesCopy(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ControlModifier | Qt::AltModifier);
}

Place readFolder(const QString& path)
{
    const QString cleaned = QDir::cleanPath(path);
    return {cleaned, PosixFile::realItemPath(cleaned), VolumeInfo::deviceOf(cleaned)};
}

QList<Place> readDrag(const QStringList& paths)
{
    QList<Place> out;
    out.reserve(paths.size());
    for (const QString& p : paths)
        out.append(readFolder(p));
    return out;
}

bool canReceive(const Place& folder, const QList<Place>& dragged)
{
    // One conflicting item refuses the whole drag. Comparing real paths as well catches a folder
    // reached through a symbolic link that leads back into a dragged item.
    return std::none_of(dragged.cbegin(), dragged.cend(), [&](const Place& item) {
        return isSameOrInside(folder.path, item.path) || isSameOrInside(folder.real, item.real);
    });
}

std::optional<Target> target(const std::optional<Place>& underPointer, const std::optional<Place>& shown,
                             const QList<Place>& dragged)
{
    // canReceive() accepts an empty list, because none_of is true for it, so an empty drag has to
    // be turned away here.
    if (dragged.isEmpty())
        return std::nullopt;
    if (underPointer && canReceive(*underPointer, dragged))
        return Target{*underPointer, true};
    if (shown && canReceive(*shown, dragged))
        return Target{*shown, false};
    return std::nullopt;
}

std::optional<Operation> operation(const QList<Place>& dragged, const Place& target, bool forceCopy,
                                   Qt::DropActions sourceActions)
{
    if (dragged.isEmpty())
        return std::nullopt;
    Operation chosen = Operation::Copy;
    // Moving requires a known target device shared by every item; otherwise the choice stays Copy.
    if (!forceCopy && (sourceActions & Qt::MoveAction) && target.device) {
        const bool sameDevice = std::all_of(dragged.cbegin(), dragged.cend(),
                                            [&](const Place& item) { return item.device == target.device; });
        if (sameDevice) {
            const bool allThereAlready = std::all_of(dragged.cbegin(), dragged.cend(), [&](const Place& item) {
                return PosixFile::parentOf(item.path) == target.path
                    || PosixFile::parentOf(item.real) == target.real;
            });
            // Moving items into the folder they are already in would do nothing. If only some are
            // there, the whole drag still counts as a move, and a forced copy never reaches this
            // test.
            if (allThereAlready)
                return std::nullopt;
            chosen = Operation::Move;
        }
    }
    const Qt::DropAction needed = chosen == Operation::Move ? Qt::MoveAction : Qt::CopyAction;
    // Move was chosen only if the source offers it, so this refuses a Copy that the source does
    // not allow.
    if (!(sourceActions & needed))
        return std::nullopt;
    return chosen;
}

DragPlaces readPlaces(const QStringList& paths, const QStringList& folders)
{
    DragPlaces read;
    read.dragged = readDrag(paths);
    for (const QString& folder : folders)
        read.folders.insert(folder, readFolder(folder));
    return read;
}

Place placeOf(const QString& path, const DragPlaces* read)
{
    if (read) {
        const auto it = read->folders.constFind(path);
        if (it != read->folders.cend())
            return *it;
    }
    const QString cleaned = QDir::cleanPath(path);
    // The missing device makes operation() settle on Copy until real places are available.
    return {cleaned, cleaned, std::nullopt};
}

QList<Place> draggedPlaces(const QStringList& paths, const DragPlaces* read)
{
    // The paths argument is ignored here, so the places passed in must belong to the same drag.
    if (read)
        return read->dragged;
    QList<Place> out;
    out.reserve(paths.size());
    for (const QString& p : paths)
        out.append(placeOf(p, nullptr));
    return out;
}

Qt::DropActions sourceActions(bool fromOurViews, Qt::DropActions offered)
{
    return fromOurViews ? Qt::DropActions(Qt::CopyAction | Qt::MoveAction) : offered;
}

std::optional<Drop> decide(const std::optional<Place>& underPointer, const std::optional<Place>& shown,
                           const QList<Place>& dragged, bool forceCopy, Qt::DropActions sourceActions)
{
    const std::optional<Target> landing = target(underPointer, shown, dragged);
    if (!landing)
        return std::nullopt;
    // A refusal here is final: the shown folder is not tried after the folder under the pointer
    // has been picked.
    const std::optional<Operation> op = operation(dragged, landing->folder, forceCopy, sourceActions);
    if (!op)
        return std::nullopt;
    return Drop{*landing, *op};
}

SidebarDrop sidebarDrop(SidebarTarget target, const SidebarDrag& drag)
{
    // Local files take precedence over a pinned payload, which counts only on the pinned root and
    // from this process.
    if (drag.hasLocalFiles) {
        switch (target) {
        case SidebarTarget::FolderRow:
        case SidebarTarget::PinnedRoot:
            return SidebarDrop::Files;
        case SidebarTarget::AlbumRow:
            return SidebarDrop::AlbumFiles;
        case SidebarTarget::Refused:
            return SidebarDrop::Refused;
        }
    }
    if (drag.hasPinnedPayload && drag.fromThisProcess && target == SidebarTarget::PinnedRoot)
        return SidebarDrop::Pinned;
    return SidebarDrop::Refused;
}

} // namespace DropRules
