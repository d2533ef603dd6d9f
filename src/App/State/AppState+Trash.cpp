#include "App/State/AppState.h"

#include "App/AppPrompts.h"
#include "Database/DatabaseManager.h"
#include "Platform/PosixFile.h"
#include "Services/FileOperations.h"
#include "Utilities/Localization.h"

#include <QDir>
#include <QThreadPool>

#include <algorithm>

struct AppState::TrashUndo {
    std::vector<FileOperations::TrashedItem> items;
    QList<AlbumItem> albumRows;
    // Filled by the row writer once the rows are deleted; read only by later
    // writer tasks, which run after it.
    std::shared_ptr<DatabaseManager::RemovedRows> imageRows;
};

namespace {

QString parentFolder(const QString& path)
{
    return QDir::cleanPath(PosixFile::parentOf(path));
}

template <typename List>
int firstIndexIn(const List& records, const QSet<QString>& paths)
{
    for (int i = 0; i < int(records.size()); ++i) {
        if (paths.contains(records[i].path))
            return i;
    }
    return 0;
}

} // namespace

void AppState::writeRows(std::function<void(DatabaseManager&)> work)
{
    DatabaseManager* database = m_deps.database;
    m_databaseWriter->start([database, work = std::move(work)] {
        // Row bookkeeping never undoes a file change that already happened.
        try {
            work(*database);
        } catch (const std::exception&) {
        }
    });
}

void AppState::trash(const QSet<QString>& ids)
{
    QStringList paths;
    for (const ImageRecord& r : std::as_const(m_images)) {
        if (ids.contains(r.path))
            paths << r.path;
    }
    if (paths.isEmpty())
        return;
    if (!m_currentAlbum) {
        trash(paths, false);
        return;
    }
    switch (m_deps.prompts->askAlbumDelete(paths, *m_currentAlbum)) {
    case AppPrompts::AlbumDeleteChoice::RemoveFromAlbum:
        removeFromCurrentAlbum(QSet<QString>(paths.cbegin(), paths.cend()));
        break;
    case AppPrompts::AlbumDeleteChoice::MoveToTrash:
        trash(paths, true);
        break;
    case AppPrompts::AlbumDeleteChoice::Cancel:
        break;
    }
}

void AppState::trashActiveTarget()
{
    if (m_viewerImage)
        trash(QSet<QString>{m_viewerImage->path});
    else
        trash(m_selection);
}

void AppState::trashViewerImage()
{
    if (m_viewerImage)
        trash(QSet<QString>{m_viewerImage->path});
}

void AppState::trash(const QStringList& paths, bool alreadyConfirmed)
{
    if (paths.isEmpty())
        return;
    if (!alreadyConfirmed && !m_deps.prompts->confirmTrash(paths))
        return;

    FileOperations::TrashResult result = FileOperations::trash(paths);
    if (!result.failed.empty())
        m_deps.prompts->reportTrashFailures(QList<FileOperations::Failure>(result.failed.cbegin(), result.failed.cend()));
    if (result.trashed.empty())
        return;

    QStringList trashedPaths;
    for (const FileOperations::TrashedItem& item : result.trashed)
        trashedPaths << item.original;
    const QSet<QString> trashedSet(trashedPaths.cbegin(), trashedPaths.cend());

    auto undo = std::make_shared<TrashUndo>();
    try {
        const std::vector<AlbumItem> rows = m_deps.database->removeFromAllAlbums(trashedPaths);
        undo->albumRows = QList<AlbumItem>(rows.cbegin(), rows.cend());
    } catch (const std::exception&) {
    }
    for (const FileOperations::TrashedItem& item : result.trashed) {
        if (item.trashed != item.original)
            undo->items.push_back(item);
    }
    // The rows go with their export log, kept for the put back.
    undo->imageRows = std::make_shared<DatabaseManager::RemovedRows>();
    writeRows([rows = undo->imageRows, trashedPaths](DatabaseManager& db) {
        *rows = db.deleteRecordsKeeping(trashedPaths);
    });

    const bool undoable = !undo->items.empty();
    if (m_undoManager && undoable) {
        m_undoManager->registerUndo(this, [this, undo] { undoTrash(undo); });
        m_undoManager->setActionName(Localization::text("移到废纸篓"));
    }

    // The selection moves on from the first requested record, also when
    // that one could not be trashed.
    removeFromList(trashedSet, QSet<QString>(paths.cbegin(), paths.cend()));

    const qsizetype moved = trashedSet.size();
    const qsizetype failed = qsizetype(result.failed.size());
    QString status;
    if (failed == 0)
        status = undoable ? Localization::format("已移到废纸篓 %lld 项，Ctrl+Z 撤销", moved)
                          : Localization::format("已移到废纸篓 %lld 项", moved);
    else
        status = undoable ? Localization::format("已移到废纸篓 %lld 项，%lld 项失败，Ctrl+Z 撤销", moved, failed)
                          : Localization::format("已移到废纸篓 %lld 项，%lld 项失败", moved, failed);
    showStatus(status);
}

void AppState::removeFromList(const QSet<QString>& paths, const std::optional<QSet<QString>>& anchors)
{
    const bool any = std::any_of(m_images.cbegin(), m_images.cend(),
                                 [&](const ImageRecord& r) { return paths.contains(r.path); });
    if (!any)
        return;
    const QSet<QString>& from = anchors ? *anchors : paths;
    const int displayedIndex = firstIndexIn(m_displayedImages, from);
    const bool viewerShowedRemoved = m_viewerImage && from.contains(m_viewerImage->path);
    const int viewerIndex = firstIndexIn(viewerItems(), from);
    QList<ImageRecord> kept;
    for (const ImageRecord& r : std::as_const(m_images)) {
        if (!paths.contains(r.path))
            kept.append(r);
    }
    setImages(std::move(kept));
    applyFilterAndSort();
    mendAfterRemoval(displayedIndex, viewerShowedRemoved, viewerIndex);
}

void AppState::mendAfterRemoval(int displayedIndex, bool viewerShowedRemoved, int viewerIndex)
{
    const QList<ImageRecord> pages = viewerItems();
    if (viewerShowedRemoved && !pages.isEmpty()) {
        const ImageRecord next = pages[std::min(int(pages.size()) - 1, viewerIndex)];
        setSelection({next.path});
        setFocusedID(next.path);
        setViewerImage(next);
        return;
    }
    if (!m_displayedImages.isEmpty()) {
        const QString id = m_displayedImages[std::min(int(m_displayedImages.size()) - 1, displayedIndex)].path;
        setSelection({id});
        setFocusedID(id);
    } else {
        setSelection({});
        setFocusedID(std::nullopt);
    }
    if (viewerShowedRemoved)
        setViewerImage(std::nullopt);
}

void AppState::undoTrash(const std::shared_ptr<const TrashUndo>& undo)
{
    const FileOperations::PutBackResult result = FileOperations::putBack(undo->items);
    if (!result.failed.empty())
        m_deps.prompts->reportPutBackFailures(
            QList<FileOperations::Failure>(result.failed.cbegin(), result.failed.cend()));
    if (result.restored.isEmpty())
        return;

    const QStringList restored = result.restored;
    if (m_undoManager) {
        m_undoManager->registerUndo(this, [this, restored] { trash(restored, false); });
        m_undoManager->setActionName(Localization::text("移到废纸篓"));
    }

    const QSet<QString> restoredSet(restored.cbegin(), restored.cend());
    std::vector<AlbumItem> albumRows;
    for (const AlbumItem& row : undo->albumRows) {
        if (restoredSet.contains(row.path))
            albumRows.push_back(row);
    }
    if (!albumRows.empty()) {
        try {
            m_deps.database->insertAlbumItems(albumRows);
        } catch (const std::exception&) {
        }
    }
    // Queued after the deletion of the trash, so it finds the kept rows.
    writeRows([rows = undo->imageRows, restored](DatabaseManager& db) {
        if (rows)
            db.restoreRecords(*rows, restored);
    });

    const qsizetype count = restored.size();
    if (m_currentAlbum && m_currentAlbum->id) {
        const qint64 albumID = *m_currentAlbum->id;
        auto inAlbum = std::find_if(albumRows.cbegin(), albumRows.cend(),
                                    [albumID](const AlbumItem& row) { return row.albumID == albumID; });
        if (inAlbum != albumRows.cend()) {
            m_pendingSelectionPaths = restoredSet;
            if (m_viewerImage)
                m_pendingViewerPath = inAlbum->path;
            reload();
            showStatus(Localization::format("已放回原处 %lld 项", count));
            return;
        }
    }
    if (m_currentFolder) {
        const QString folder = QDir::cleanPath(*m_currentFolder);
        auto inFolder = std::find_if(restored.cbegin(), restored.cend(),
                                     [&](const QString& path) { return parentFolder(path) == folder; });
        if (inFolder != restored.cend()) {
            m_pendingSelectionPaths = restoredSet;
            if (m_viewerImage)
                m_pendingViewerPath = *inFolder;
            reload();
            showStatus(Localization::format("已放回原处 %lld 项", count));
            return;
        }
    }
    showStatus(Localization::format("已放回原处 %lld 项（位于“%@”）", count,
                                    PosixFile::nameOf(parentFolder(restored.first()))));
}
