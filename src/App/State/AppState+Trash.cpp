/*
 * Moves files to the trash and puts them back, keeping the listing, selection, viewer, database
 * rows and undo stacks in step. A request passes its questions, runs on the file worker and comes
 * back to a finish method, which queues row changes for the database writer and files the inverse:
 * a trash files undoTrash(), a put back files another trash(). m_trashingPaths keeps a file from
 * being sent twice at once. startTrashWork() and endTrashWork() pair up around a run, and the
 * start must happen while an undo or redo is still executing, because it records the stack then.
 */
#include "App/State/AppState.h"

#include "App/AppPrompts.h"
#include "App/Texts/StepStatusTexts.h"
#include "Database/DatabaseManager.h"
#include "Platform/PosixFile.h"
#include "Services/FileOperations.h"
#include "Utilities/FileWork.h"
#include "Utilities/Localization.h"

#include <QDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

// Shared between the undo handler, the put back run and the row writer, so whichever finishes last
// releases it.
struct AppState::TrashUndo {
    // Holds just the items whose place in the trash differs from their original path; the others
    // cannot be put back.
    std::vector<FileOperations::TrashedItem> items;
    QList<AlbumItem> albumRows;
    // Filled by the row writer once the rows are deleted; read only by later
    // writer tasks, which run after it.
    std::shared_ptr<DatabaseManager::RemovedRows> imageRows;
};

namespace {

// Cleaned so that the result compares equal to a cleaned folder path, whatever trailing or doubled
// slashes came in.
QString parentFolder(const QString& path)
{
    return QDir::cleanPath(PosixFile::parentOf(path));
}

// Returns 0 both for a match at the front and for no match, so a caller cannot tell the two apart;
// here it only seeds a position that is clamped later.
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

// Tasks must run one after another in the order queued: a put back reads the kept rows that the
// trash before it fills in.
void AppState::writeRows(std::function<void(DatabaseManager&)> work)
{
    // The pointer is copied out so the task does not touch this object from the writer's thread;
    // the database itself has to outlive the queued tasks.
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
    // Walking the listing rather than the ids gives the paths in listing order and drops ids that
    // are no longer listed.
    for (const ImageRecord& r : std::as_const(m_images)) {
        // A file already on its way stays listed until its run ends.
        if (ids.contains(r.path) && !m_trashingPaths.contains(r.path))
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
        // Takes the files out of the album and leaves them on disk, so no trash run starts.
        removeFromCurrentAlbum(QSet<QString>(paths.cbegin(), paths.cend()));
        break;
    case AppPrompts::AlbumDeleteChoice::MoveToTrash:
        // The album question already served as confirmation; passing true keeps trash() from
        // asking a second time.
        trash(paths, true);
        break;
    case AppPrompts::AlbumDeleteChoice::Cancel:
        break;
    }
}

void AppState::trashActiveTarget()
{
    // An open viewer wins over the selection, even when the selection holds other files.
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

// One trash or put back on the file worker: its progress and where its
// inverse is filed.
struct AppState::TrashWork {
    bool puttingBack = false;
    qsizetype total = 0;
    // Recorded at the start, because the undo or redo that began the run is over by the time the
    // result arrives.
    std::optional<UndoManager::Stack> stack; // absent: a new action
    UndoManager::RunContext run;             // the undo or redo it belongs to
    // Written by the file worker and read by the timer, hence atomic; shared separately so the
    // worker holds the counter without holding the timer.
    std::shared_ptr<std::atomic<qsizetype>> done = std::make_shared<std::atomic<qsizetype>>(0);
    std::unique_ptr<QTimer> progressTimer;
    QString shownProgress; // the progress line last shown
};

// Carries the worker's result back in one value; trashed and failed files can both be present
// after a partial run.
struct AppState::TrashOutcome {
    FileOperations::TrashResult result;
    QList<AlbumItem> albumRows; // removed with the trashed files
};

struct AppState::PutBackOutcome {
    FileOperations::PutBackResult result;
    QList<AlbumItem> albumRows; // of the restored files, added back
};

// Has to be called directly from the handler of an undo or redo, not from a later turn, or the run
// would be taken for a new action.
std::shared_ptr<AppState::TrashWork> AppState::startTrashWork(qsizetype total, bool puttingBack)
{
    auto work = std::make_shared<TrashWork>();
    work->puttingBack = puttingBack;
    work->total = total;
    if (m_undoManager && (m_undoManager->isUndoing() || m_undoManager->isRedoing()))
        work->stack = m_undoManager->stackForRegistration();
    if (m_undoManager)
        work->run = m_undoManager->running();
    // Balanced by the decrement in endTrashWork(), so each start needs exactly one end.
    ++m_trashWorkCount;
    // A short run ends before anything is said; a long one counts up.
    work->progressTimer = std::make_unique<QTimer>();
    work->progressTimer->setSingleShot(false);
    // A shared pointer in the handler would form a cycle, work to timer to handler to work, and
    // nothing would be freed. The raw one is enough, since the work owns the timer and the handler
    // goes with it.
    TrashWork* raw = work.get();
    connect(work->progressTimer.get(), &QTimer::timeout, this, [this, raw] {
        if (m_isShutDown)
            return;
        // The first tick comes after waitingStatusMilliseconds; from then on the line refreshes
        // every 100 ms.
        raw->progressTimer->setInterval(100);
        const QString done = Localization::grouped(raw->done->load()), total = Localization::grouped(raw->total);
        raw->shownProgress = raw->puttingBack ? Localization::format("正在放回原处… %@ / %@", done, total)
                                              : Localization::format("正在移到废纸篓… %@ / %@", done, total);
        showStatus(raw->shownProgress);
    });
    work->progressTimer->start(waitingStatusMilliseconds);
    return work;
}

void AppState::endTrashWork(const std::shared_ptr<TrashWork>& work)
{
    // Stopped first, so no late tick can write a progress line over the final message.
    work->progressTimer.reset();
    --m_trashWorkCount;
    // Nothing done: the progress line goes, the alert tells the rest.
    if (!work->shownProgress.isEmpty() && m_statusMessage == work->shownProgress) {
        m_statusTimer.stop();
        m_statusMessage.reset();
        Q_EMIT statusMessageChanged();
    }
}

// Files the inverse of a finished run in one of three ways: on the recorded stack, as a new
// action, or later, once a step now in progress has ended.
void AppState::fileUndoStep(const std::optional<UndoManager::Stack>& stack, std::function<void()> handler,
                            const QString& actionName)
{
    UndoManager* manager = m_undoManager;
    if (!manager)
        return;
    if (stack) {
        // The recorded stack is named explicitly because the manager may no longer be undoing or
        // redoing, and would then treat this as a new action.
        manager->registerUndo(this, std::move(handler), *stack);
    } else if (manager->isUndoing() || manager->isRedoing()) {
        // The work ended inside another step's modal question: filed now, it
        // would land on the wrong stack; it waits until that step is over.
        connect(manager, &UndoManager::changed, this,
                [this, handler = std::move(handler), actionName]() mutable {
                    // Runs the checks again from the top, so if the manager is still inside a step
                    // at this signal the handler simply waits for the next one.
                    fileUndoStep(std::nullopt, std::move(handler), actionName);
                }, Qt::SingleShotConnection);
        // Leaves before setActionName(), which would otherwise rename a step while this one is not
        // yet filed.
        return;
    } else {
        manager->registerUndo(this, std::move(handler));
    }
    manager->setActionName(actionName);
}

// Shared end of the user's requests and of a redo after a put back. The paths are marked as on
// their way, confirmed if needed, and then handed to the worker; finishTrash() unmarks them.
void AppState::trash(const QStringList& requested, bool alreadyConfirmed, const QString& actionName)
{
    QStringList paths = requested;
    // Filtered here too, because a redo comes in with a stored list and another run may have
    // started while the album question was open.
    paths.removeIf([this](const QString& p) { return m_trashingPaths.contains(p); });
    if (paths.isEmpty())
        return;
    // On their way from the question on: the keys the question gives back
    // as it closes come back before the move has begun.
    const bool wasTrashing = isTrashingFiles();
    for (const QString& p : std::as_const(paths))
        m_trashingPaths.insert(p);
    // Signalled only on the change from none to some; a second run that joins a first one stays
    // quiet.
    if (!wasTrashing)
        Q_EMIT trashingFilesChanged();
    if (!alreadyConfirmed && !m_deps.prompts->confirmTrash(paths)) {
        // Takes back just this request's marks; files of another run in progress stay marked.
        for (const QString& p : std::as_const(paths))
            m_trashingPaths.remove(p);
        if (!isTrashingFiles())
            Q_EMIT trashingFilesChanged();
        return;
    }

    // Thousands of files, or a slow disk, take a while: the window goes on
    // and the result comes back in a later turn.
    const std::shared_ptr<TrashWork> work = startTrashWork(paths.size(), false);
    // Captures copies and shared handles but not this object, since the first function runs on the
    // worker; the second receives its result and may touch the state.
    m_fileWork->run(this, [paths, database = m_deps.database, token = m_quitting, done = work->done] {
        TrashOutcome out;
        out.result = FileOperations::trash(paths, token, [&](qsizetype n) { done->store(n); });
        if (token.isCancelled() || out.result.trashed.empty())
            return out; // quitting: album rows stay, the files may come back from the Trash
        // Album rows are looked up by the path the file had before the move, not by its place in
        // the trash.
        QStringList trashedPaths;
        for (const FileOperations::TrashedItem& item : out.result.trashed)
            trashedPaths << item.original;
        // If the database throws, the files still count as trashed and albumRows stays empty, so
        // an undo restores the files without album rows.
        try {
            const std::vector<AlbumItem> rows = database->removeFromAllAlbums(trashedPaths);
            out.albumRows = QList<AlbumItem>(rows.cbegin(), rows.cend());
        } catch (const std::exception&) {
        }
        return out;
    }, [this, work, paths, actionName](const TrashOutcome& out) {
        finishTrash(work, paths, out, actionName.isEmpty() ? Localization::text("移到废纸篓") : actionName);
    });
}

void AppState::finishTrash(const std::shared_ptr<TrashWork>& work, const QStringList& paths, const TrashOutcome& out,
                           const QString& actionName)
{
    // Ends the progress before any alert opens, so the count does not go on running behind it.
    endTrashWork(work);
    for (const QString& p : paths)
        m_trashingPaths.remove(p);
    // Told once the list has lost the files, whichever way this returns.
    struct TellEnd {
        AppState* state;
        ~TellEnd()
        {
            if (!state->isTrashingFiles())
                Q_EMIT state->trashingFilesChanged();
        }
    } tellEnd{this};
    const FileOperations::TrashResult& result = out.result;
    if (!result.failed.empty())
        m_deps.prompts->reportTrashFailures(QList<FileOperations::Failure>(result.failed.cbegin(), result.failed.cend()));
    if (result.trashed.empty())
        return;

    QStringList trashedPaths;
    for (const FileOperations::TrashedItem& item : result.trashed)
        trashedPaths << item.original;
    const QSet<QString> trashedSet(trashedPaths.cbegin(), trashedPaths.cend());

    auto undo = std::make_shared<TrashUndo>();
    undo->albumRows = out.albumRows;
    for (const FileOperations::TrashedItem& item : result.trashed) {
        if (item.trashed != item.original)
            undo->items.push_back(item);
    }
    // The rows go with their export log, kept for the put back.
    undo->imageRows = std::make_shared<DatabaseManager::RemovedRows>();
    // The task fills the object that the undo also points to, so the kept rows reach a later put
    // back without a wait here. It covers every trashed file, also those that cannot be undone.
    writeRows([rows = undo->imageRows, trashedPaths](DatabaseManager& db) {
        *rows = db.deleteRecordsKeeping(trashedPaths);
    });

    const bool undoable = !undo->items.empty();
    if (undoable)
        fileUndoStep(work->stack, [this, undo] { undoTrash(undo); }, actionName);

    // The selection moves on from the first requested record, also when
    // that one could not be trashed.
    removeFromList(trashedSet, QSet<QString>(paths.cbegin(), paths.cend()));

    // Counts distinct original paths. With 5 files requested, 3 moved and 2 failed, the line
    // reports 3 and 2.
    const qsizetype moved = trashedSet.size();
    const qsizetype failed = qsizetype(result.failed.size());
    QString status;
    if (failed == 0)
        status = undoable ? Localization::format("已移到废纸篓 %lld 项，Ctrl+Z 撤销", moved)
                          : Localization::format("已移到废纸篓 %lld 项", moved);
    else
        status = undoable ? Localization::format("已移到废纸篓 %lld 项，%lld 项失败，Ctrl+Z 撤销", moved, failed)
                          : Localization::format("已移到废纸篓 %lld 项，%lld 项失败", moved, failed);
    // Failures were reported on their own; the line names the undo or redo.
    showStatus(undoable ? StepStatusTexts::after(work->run, status) : status);
}

// Works in stored row numbers, which a removal does not shift. With listed rows 0, 2, 3, 4 and the
// file at row 3 removed, gone[3] is set and the new listing is 0, 2, 4. Positions for the
// selection and the viewer are taken before the change and applied after it.
void AppState::removeFromList(const QSet<QString>& paths, const std::optional<QSet<QString>>& anchors)
{
    // The records stay where they are stored; the listing, the sorted rows and
    // the lookups lose the rows of the removed files, so removing a few files
    // of a large folder copies no record and sorts nothing again.
    const QHash<QString, qsizetype>& rowOfPath = imageRowOfPath();
    // With a path listed more than once, the lookup by path cannot name all of its rows, so the
    // listing is scanned instead.
    const bool repeats = m_imagesRepeatPaths;
    // Sized by stored records, not listed ones, because it is indexed by stored row and the
    // listing may be shorter.
    std::vector<bool> gone(size_t(m_images.storedCount()), false);
    bool any = false;
    if (!repeats) {
        for (const QString& path : paths) {
            const auto row = rowOfPath.constFind(path);
            if (row != rowOfPath.constEnd())
                any = gone[size_t(*row)] = true;
        }
    } else {
        for (qsizetype i = 0; i < m_images.size(); ++i) {
            if (paths.contains(m_images.at(i).path))
                any = gone[size_t(m_images.rowAt(i))] = true;
        }
    }
    if (!any)
        return;
    const QSet<QString>& from = anchors ? *anchors : paths;
    // Position of the first anchor as displayed before the removal. With A B C D and B, C removed
    // it is 1, where D stands afterwards; if B failed and only C went, position 1 is still B.
    int displayedIndex = 0;
    if (!repeats) {
        // Marks anchors by stored row, so the scan below tests a flag per displayed row instead of
        // hashing each path.
        std::vector<bool> anchor(gone.size(), false);
        for (const QString& path : from) {
            const auto row = rowOfPath.constFind(path);
            if (row != rowOfPath.constEnd())
                anchor[size_t(*row)] = true;
        }
        for (qsizetype i = 0; i < m_displayedImages.size(); ++i) {
            if (anchor[size_t(m_displayedImages.rowAt(i))]) {
                displayedIndex = int(i);
                break;
            }
        }
    } else {
        displayedIndex = firstIndexIn(m_displayedImages, from);
    }
    // Tested against the anchors, so a viewer showing a requested file whose trash failed is
    // handled here too.
    const bool viewerShowedRemoved = m_viewerImage && from.contains(m_viewerImage->path);
    int viewerIndex = 0;
    if (viewerShowedRemoved) {
        // Brings the page lookup up to date for the old listing, before the rows change.
        buildViewerPages();
        // The set has no order, so the smallest page is searched for; -1 means none found yet and
        // becomes 0 below.
        int first = -1;
        for (const QString& path : from) {
            const auto page = m_viewerPageOfPath.constFind(path);
            if (page != m_viewerPageOfPath.constEnd() && (first < 0 || *page < first))
                first = int(*page);
        }
        viewerIndex = std::max(first, 0);
    }

    // Removes in place and keeps the order of the rest, which is why sorted rows stay sorted.
    const auto dropGone = [&gone](QList<qsizetype>& rows) {
        rows.removeIf([&gone](qsizetype row) { return gone[size_t(row)]; });
    };
    QList<qsizetype> listed;
    listed.reserve(m_images.size());
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        if (!gone[size_t(m_images.rowAt(i))])
            listed.append(m_images.rowAt(i));
    }
    if (m_sortedRows) {
        dropGone(m_sortedRows->rows);
        dropGone(m_sortedRows->lastPicked);
    }
    if (m_imageRowOfPath) {
        if (repeats) {
            // Removing one entry per path would not be reliable with repeated paths, so the whole
            // lookup is discarded.
            m_imageRowOfPath.reset();
        } else {
            // The remaining entries stay valid because the surviving records keep their stored row
            // numbers.
            for (const QString& path : paths)
                m_imageRowOfPath->remove(path);
        }
    }
    publishImages(m_images.withRows(std::move(listed)), false);
    applyFilterAndSort();
    // Must follow the filtering, as the saved positions are meant for the shortened display list.
    mendAfterRemoval(displayedIndex, viewerShowedRemoved, viewerIndex);
}

// Picks what follows the removed files: the viewer's next page if it showed one of them, else the
// next displayed image, else nothing.
void AppState::mendAfterRemoval(int displayedIndex, bool viewerShowedRemoved, int viewerIndex)
{
    if (viewerShowedRemoved) {
        buildViewerPages();
        if (!m_viewerRows.isEmpty()) {
            // The page is clamped: saved page 4 with 4 pages left gives page 3, the last. The
            // record is copied, so it does not depend on the list while the setters run.
            const ImageRecord next =
                m_displayedImages[m_viewerRows[std::min(qsizetype(m_viewerRows.size()) - 1, qsizetype(viewerIndex))]];
            setSelection({next.path});
            setFocusedID(next.path);
            setViewerImage(next);
            return;
        }
    }
    if (!m_displayedImages.isEmpty()) {
        // Clamped the same way: removing the last of four images saves index 3, and the new last
        // index 2 is taken.
        const QString id = m_displayedImages.at(std::min(int(m_displayedImages.size()) - 1, displayedIndex)).path;
        setSelection({id});
        setFocusedID(id);
    } else {
        setSelection({});
        setFocusedID(std::nullopt);
    }
    // Reached with no page left to show, so the viewer closes after the selection has been
    // settled.
    if (viewerShowedRemoved)
        setViewerImage(std::nullopt);
}

// Puts the files back on the worker and then returns album rows for those that really came back; a
// file that failed gets none.
void AppState::undoTrash(const std::shared_ptr<const TrashUndo>& undo)
{
    // Called before the work is handed over, while the undo is still running, so that the inverse
    // lands on the stack for redo.
    const std::shared_ptr<TrashWork> work = startTrashWork(qsizetype(undo->items.size()), true);
    m_fileWork->run(this, [undo, database = m_deps.database, token = m_quitting, done = work->done] {
        PutBackOutcome out;
        out.result = FileOperations::putBack(undo->items, token, [&](qsizetype n) { done->store(n); });
        const QSet<QString> restored(out.result.restored.cbegin(), out.result.restored.cend());
        std::vector<AlbumItem> albumRows;
        for (const AlbumItem& row : undo->albumRows) {
            if (restored.contains(row.path))
                albumRows.push_back(row);
        }
        if (!albumRows.empty()) {
            try {
                database->insertAlbumItems(albumRows);
            } catch (const std::exception&) {
            }
        }
        out.albumRows = QList<AlbumItem>(albumRows.cbegin(), albumRows.cend());
        return out;
    }, [this, work, undo](const PutBackOutcome& out) { finishPutBack(work, undo, out); });
}

// Files the inverse, restores the image rows, then shows the files if the current album or folder
// contains one of them; otherwise the message says where they went.
void AppState::finishPutBack(const std::shared_ptr<TrashWork>& work, const std::shared_ptr<const TrashUndo>& undo,
                             const PutBackOutcome& out)
{
    endTrashWork(work);
    const FileOperations::PutBackResult& result = out.result;
    if (!result.failed.empty())
        m_deps.prompts->reportPutBackFailures(
            QList<FileOperations::Failure>(result.failed.cbegin(), result.failed.cend()));
    // With nothing restored there is no inverse to file and no row to bring back.
    if (result.restored.isEmpty())
        return;

    const QStringList restored = result.restored;
    // Passes false, so trashing the files again asks for confirmation first.
    fileUndoStep(work->stack, [this, restored] { trash(restored, false); }, Localization::text("移到废纸篓"));

    const QSet<QString> restoredSet(restored.cbegin(), restored.cend());
    const QList<AlbumItem>& albumRows = out.albumRows;
    // Queued after the deletion of the trash, so it finds the kept rows.
    writeRows([rows = undo->imageRows, restored](DatabaseManager& db) {
        // Restores the rows of the restored files only; a file that stayed in the trash does not
        // get its row back.
        if (rows)
            db.restoreRecords(*rows, restored);
    });

    const qsizetype count = restored.size();
    // A put back undoes a trash, or redoes a step whose undo trashed files.
    const UndoManager::Run run = work->run.run;
    const QString here = run == UndoManager::Run::Redo ? StepStatusTexts::redid(work->run.actionName)
                       : run == UndoManager::Run::Undo ? Localization::format("已放回原处 %lld 项，Ctrl+Shift+Z 重做", count)
                                                       : Localization::format("已放回原处 %lld 项", count);
    // One restored row in this album is enough to reload. The worker dealt with the album rows
    // before this turn, ahead of the reload.
    if (m_currentAlbum && m_currentAlbum->id) {
        const qint64 albumID = *m_currentAlbum->id;
        auto inAlbum = std::find_if(albumRows.cbegin(), albumRows.cend(),
                                    [albumID](const AlbumItem& row) { return row.albumID == albumID; });
        if (inAlbum != albumRows.cend()) {
            // The pending values are set before reload(), and the status is shown after it.
            m_pendingSelectionPaths = restoredSet;
            if (m_viewerImage)
                m_pendingViewerPath = inAlbum->path;
            reload();
            showStatus(here);
            return;
        }
    }
    if (m_currentFolder) {
        // Both sides are cleaned, so "/a/b/" as the current folder matches a file in "/a/b". Only
        // direct parents count: "/a/b/c/x.jpg" does not match.
        const QString folder = QDir::cleanPath(*m_currentFolder);
        auto inFolder = std::find_if(restored.cbegin(), restored.cend(),
                                     [&](const QString& path) { return parentFolder(path) == folder; });
        if (inFolder != restored.cend()) {
            m_pendingSelectionPaths = restoredSet;
            if (m_viewerImage)
                m_pendingViewerPath = *inFolder;
            reload();
            showStatus(here);
            return;
        }
    }
    // Names the folder of the first restored file, even if others went elsewhere; the list is not
    // empty, as checked above.
    const QString where = PosixFile::nameOf(parentFolder(restored.first()));
    showStatus(run == UndoManager::Run::Redo ? here
               : run == UndoManager::Run::Undo
                   ? Localization::format("已放回原处 %lld 项（位于“%@”），Ctrl+Shift+Z 重做", count, where)
                   : Localization::format("已放回原处 %lld 项（位于“%@”）", count, where));
}
