/*
 * Runs both sides of the sidebar's drag and drop. startPinnedDrag() sends out a pinned folder's
 * path; the event handlers take in such a row or local files. dragEnterEvent() reads the payload
 * once into m_drag, which the move and drop handlers need, and both ask dropFor() what the line
 * under the pointer accepts. The drop answers the source first and leaves the actual work to the
 * next turn of the event loop.
 */
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include "App/Sidebar/PinnedFolderDrag.h"
#include "App/State/AppState.h"

#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

// Drag and drop: a pinned row dragged onto another to reorder, files dropped
// into a folder row or an album.

// ---- pinned drag ----

void SidebarView::startPinnedDrag(int line)
{
    // A copy, not a reference: exec() runs an event loop, during which the rows may be rebuilt,
    // and a reference into m_rows would then dangle.
    const SidebarRow row = m_rows[m_lines.lines()[line].index];
    auto* mime = new QMimeData;
    mime->setData(PinnedFolderDrag::mimeType, PinnedFolderDrag::encode(row.path));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QRect rect = rowRect(m_lines.lines()[line]).toAlignedRect();
    drag->setPixmap(viewport()->grab(rect));
    // Keeps the picture under the pointer where it was grabbed: a press at (50, 110) on a row
    // starting at (0, 100) gives (50, 10).
    drag->setHotSpot(m_pressPos - rect.topLeft());
    // Set before the drag runs, because dragEnterEvent() compares the payload with it while exec()
    // is still going on.
    m_pinnedDragInFlight = row.path;
    if (m_dragRunner)
        m_dragRunner(*drag);
    else
        drag->exec(Qt::MoveAction);
    m_pinnedDragInFlight.reset();
    drag->deleteLater();
}

// ---- drops ----

DropRules::SidebarDrop SidebarView::dropFor(int line, const DragInfo& drag) const
{
    using DropRules::SidebarTarget;
    SidebarTarget target = SidebarTarget::Refused;
    const SidebarRow* row = folderRow(line);
    if (row)
        target = row->isPinnedRoot() ? SidebarTarget::PinnedRoot : SidebarTarget::FolderRow;
    else if (albumOf(line))
        target = SidebarTarget::AlbumRow;
    DropRules::SidebarDrop drop = DropRules::sidebarDrop(target, drag.kind);
    // A folder never receives itself or a folder around it, as in the list.
    if (drop == DropRules::SidebarDrop::Files) {
        // `row` is null unless the line is a folder, so this dereference relies on DropRules
        // giving Files for folder targets only.
        const QString path = QDir::cleanPath(row->path);
        if (!DropRules::canReceive(DropRules::Place{path, path, std::nullopt}, drag.dragged))
            drop = DropRules::SidebarDrop::Refused;
    }
    return drop;
}

void SidebarView::setDropKey(const QString& key)
{
    if (key == m_dropKey)
        return;
    m_dropKey = key;
    viewport()->update();
}

void SidebarView::dragEnterEvent(QDragEnterEvent* event)
{
    auto info = std::make_unique<DragInfo>();
    const QMimeData* mime = event->mimeData();
    if (mime->hasUrls()) {
        for (const QUrl& url : mime->urls()) {
            // Converted one at a time so that fileUrls and dragged stay in step, entry for entry.
            const QStringList local = DropRules::localPaths({url});
            if (local.isEmpty())
                continue; // web links are dropped
            info->fileUrls.append(url);
            info->dragged.append(DropRules::Place{local.first(), local.first(), std::nullopt});
        }
    }
    info->kind.hasLocalFiles = !info->fileUrls.isEmpty();
    info->kind.hasPinnedPayload = mime->hasFormat(PinnedFolderDrag::mimeType);
    // Only our own drag may reorder: another process's drag has no source
    // here, and the payload must name the row this view is dragging.
    if (info->kind.hasPinnedPayload) {
        const std::optional<QString> payload = PinnedFolderDrag::decode(mime->data(PinnedFolderDrag::mimeType));
        info->kind.fromThisProcess = event->source() != nullptr
            || (payload && m_pinnedDragInFlight && *payload == *m_pinnedDragInFlight);
    }
    // Without a local file, or a pinned row of our own, m_drag is not replaced and the drag is
    // refused at the door.
    if (!info->kind.hasLocalFiles && !(info->kind.hasPinnedPayload && info->kind.fromThisProcess)) {
        event->ignore();
        return;
    }
    m_drag = std::move(info);
    event->acceptProposedAction();
}

void SidebarView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_drag)
        return event->ignore();
    const int line = lineAtViewport(event->position().toPoint());
    const DropRules::SidebarDrop drop = dropFor(line, *m_drag);
    if (drop == DropRules::SidebarDrop::Refused) {
        setDropKey(QString());
        event->ignore();
        return;
    }
    setDropKey(keyOf(line));
    // The proposal only chooses the cursor; the drop decides for itself.
    Qt::DropAction action = Qt::MoveAction;
    // Reordering stays a move even with the copy modifier held.
    if (drop != DropRules::SidebarDrop::Pinned && DropRules::forcesCopy(event->modifiers()))
        action = Qt::CopyAction;
    // Falls back to a copy when the source does not offer the chosen action.
    if (!(event->possibleActions() & action))
        action = Qt::CopyAction;
    event->setDropAction(action);
    event->accept();
}

void SidebarView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_drag.reset();
    setDropKey(QString());
    event->accept();
}

void SidebarView::dropEvent(QDropEvent* event)
{
    setDropKey(QString());
    // Taking m_drag leaves it null, so the drag's state is gone whichever way this function
    // returns.
    const std::unique_ptr<DragInfo> drag = std::move(m_drag);
    if (!drag)
        return event->ignore();
    const int line = lineAtViewport(event->position().toPoint());
    // Asked again for the drop's own position, since the answer given to the last move may be for
    // another row.
    const DropRules::SidebarDrop drop = dropFor(line, *drag);
    if (drop == DropRules::SidebarDrop::Refused)
        return event->ignore();

    const bool forceCopy = DropRules::forcesCopy(event->modifiers());
    // The closures hold copies of paths, URLs and the album, because `drag` and the pointers from
    // folderRow() and albumOf() may not last until they run.
    std::function<void()> handOff;
    switch (drop) {
    case DropRules::SidebarDrop::Files: {
        const QString folder = folderRow(line)->path;
        handOff = [this, urls = drag->fileUrls, folder, forceCopy] { m_state.dropFiles(urls, folder, forceCopy); };
        break;
    }
    case DropRules::SidebarDrop::AlbumFiles: {
        QStringList paths;
        for (const DropRules::Place& p : drag->dragged)
            paths.append(p.path);
        handOff = [this, album = *albumOf(line), paths] { m_state.addToAlbum(album, paths); };
        break;
    }
    case DropRules::SidebarDrop::Pinned: {
        const std::optional<QString> source =
            PinnedFolderDrag::decode(event->mimeData()->data(PinnedFolderDrag::mimeType));
        if (!source)
            return event->ignore();
        handOff = [this, source = *source, target = folderRow(line)->path] {
            m_state.movePinnedFolderOnto(source, target);
        };
        break;
    }
    case DropRules::SidebarDrop::Refused:
        break;
    }
    // Whatever the state does with the files, the source hears "copied", so
    // no other application deletes what it dragged after a reported move.
    event->setDropAction(drop == DropRules::SidebarDrop::Pinned ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    // Lets the drop event return to its source before any files are handled. With `this` as
    // context, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, std::move(handOff));
}
