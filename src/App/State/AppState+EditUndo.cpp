/*
 * Takes back and repeats saved edits and batch replacements by exchanging files between their
 * place and the Trash. An exchange first moves the file in place to the Trash, then puts the other
 * one back, and at the end registers its own inverse, so undo and redo share the same code with
 * the direction flipped. A single edit is exchanged directly; a batch runs on the file worker and
 * hands its outcome to finishBatchSwap. While a batch runs, m_batchSwap is set and
 * deferWhileFilesChange turns other exchanges away. Listing, selection and viewer are refreshed
 * through reloadSelecting.
 */
#include "App/State/AppState.h"

#include "App/Texts/AlertTexts.h"
#include "App/AppPrompts.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Platform/PosixFile.h"
#include "Services/FileOperations.h"
#include "Utilities/Cancellation.h"
#include "Utilities/FileWork.h"
#include "Utilities/Localization.h"

#include <QDir>

#include <algorithm>
#include <atomic>

namespace {

using FileOperations::Error;

// Runs one file operation; its error, or none when it succeeded.
template <typename Body>
std::optional<Error> attempt(Body&& body)
{
    // Only the two FileOperations exceptions become an error value; any other exception passes
    // through to the caller.
    try {
        body();
        return std::nullopt;
    } catch (const FileOperations::OperationError& e) {
        return Error(e);
    } catch (const FileOperations::SystemError& e) {
        return Error(e);
    }
}

// Compares the spelling only: "/a/./b.jpg" equals "/a/b.jpg", but symbolic links are not resolved.
bool samePath(const QString& a, const QString& b)
{
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

QString batchActionName()
{
    return Localization::text("批量处理");
}

} // namespace

// The counter changes even when the viewed path does not, which is how new content under an old
// name can be noticed.
void AppState::bumpViewerReloadToken()
{
    ++m_viewerReloadToken;
    Q_EMIT viewerReloadTokenChanged();
}

// Without a trashed original the save made a new file, so undoing it means trashing that file;
// with one, output and original are exchanged. Returns false when no step was registered.
bool AppState::registerEditSaveUndo(const QString& output, const std::optional<QString>& trashedOriginal,
                                    const QString& actionName)
{
    if (!m_undoManager)
        return false;
    if (!trashedOriginal) {
        m_undoManager->registerUndo(this, [this, output, actionName] { undoCopySave(output, actionName); });
    } else {
        // A Trash path equal to the output names no separate original, so there is nothing to
        // exchange.
        if (samePath(*trashedOriginal, output))
            return false;
        const QString trashed = *trashedOriginal;
        m_undoManager->registerUndo(this, [this, output, trashed, actionName] {
            swapEditedFile(output, trashed, actionName, true);
        });
    }
    m_undoManager->setActionName(actionName);
    return true;
}

// Moves the file at `at` to the Trash and puts `withTrashed` in its place, in either direction.
// For example, undoing an edit of a.jpg sends the edit to T2 and brings the original back from T1;
// the redo registered then exchanges a.jpg with T2.
void AppState::swapEditedFile(const QString& at, const QString& withTrashed, const QString& actionName, bool undoing)
{
    if (deferWhileFilesChange())
        return;
    const QString name = PosixFile::nameOf(at);
    auto fail = [&](const char* undoText, const char* redoText) {
        m_deps.prompts->reportEditUndoFailure(undoing, actionName,
                                              Localization::format(undoing ? undoText : redoText, name));
    };
    // Both files are checked before either is moved, so a missing one ends the step with the disk
    // unchanged.
    if (!PosixFile::exists(withTrashed)) {
        fail(TEXT_NOOP("废纸篓里找不到“%@”的原图，可能已被清空或手动移走。当前文件保持不动。"),
             TEXT_NOOP("废纸篓里找不到“%@”的编辑结果，可能已被清空或手动移走。当前文件保持不动。"));
        return;
    }
    if (!PosixFile::exists(at)) {
        fail(TEXT_NOOP("“%@”已不在原来的位置，无法撤销。"), TEXT_NOOP("“%@”已不在原来的位置，无法重做。"));
        return;
    }

    // The file in place always leaves first, so nothing is ever overwritten.
    QString moved;
    if (const auto error = attempt([&] { moved = FileOperations::trashOrBackupToLocalTrash(at); })) {
        m_deps.prompts->reportTrashFailures({FileOperations::Failure{at, *error}});
        return;
    }
    // With no Trash location for the file that left, neither a rollback nor an inverse step could
    // find it again. The exchange stops here, and the reload shows that the file is gone.
    if (samePath(moved, at)) {
        m_deps.prompts->reportEditUndoFailure(
            undoing, actionName,
            Localization::format("“%@”已移到废纸篓，但拿不到它在废纸篓里的位置，另一份没有放回。请在废纸篓中手动处理。", name));
        reloadSelecting({at});
        return;
    }
    // If the put back fails, the file that just left is returned to its place.
    if (const auto error = attempt([&] { FileOperations::restoreFromTrash(withTrashed, at); })) {
        QList<FileOperations::Failure> failures{{at, *error}};
        if (const auto rollback = attempt([&] { FileOperations::restoreFromTrash(moved, at); }))
            failures.append({at, *rollback});
        m_deps.prompts->reportPutBackFailures(failures);
        // One failure means the rollback worked and the listing still holds. Two mean that nothing
        // was put back at `at`, so the listing must be read again.
        if (failures.size() > 1)
            reloadSelecting({at});
        return;
    }

    // The inverse uses `moved`, where the replaced file now lies; `withTrashed` has just been
    // emptied by the put back.
    if (m_undoManager) {
        m_undoManager->registerUndo(this, [this, at, moved, actionName, undoing] {
            swapEditedFile(at, moved, actionName, !undoing);
        });
        m_undoManager->setActionName(actionName);
    }
    // The file put back has its own time: it takes its sorted place now,
    // not when the listing comes in, so the viewer's place is right at once.
    listSavedCopy(at);
    reloadSelecting({at});
    // The path is the same as before the exchange, so only the token tells the viewer to read the
    // file again.
    if (m_viewerImage && samePath(m_viewerImage->path, at))
        bumpViewerReloadToken();
    showStatus(undoing ? Localization::format("已撤销%@：原图已放回（编辑结果在废纸篓中），Ctrl+Shift+Z 重做", actionName)
                       : Localization::format("已重做%@（原图在废纸篓中），Ctrl+Z 撤销", actionName));
}

void AppState::undoCopySave(const QString& copy, const QString& actionName)
{
    if (!PosixFile::exists(copy)) {
        showStatus(Localization::format("“%@”已不在原处，没有可撤销的内容", PosixFile::nameOf(copy)));
        return;
    }
    if (m_deps.prompts->confirmTrash({copy})) {
        // The Trash's put back is the redo, named after the edit.
        trash(QStringList{copy}, true, actionName);
        return;
    }
    // Registered in a later turn, once the current undo has ended: a registration made during it
    // would count as its inverse and land among the redos. The manager is checked again because it
    // may be gone by then.
    QTimer::singleShot(0, this, [this, copy, actionName] {
        if (!m_undoManager)
            return;
        m_undoManager->registerUndo(this, [this, copy, actionName] { undoCopySave(copy, actionName); });
        m_undoManager->setActionName(actionName);
    });
    showStatus(Localization::format("已取消撤销%@，可再按 Ctrl+Z 撤销", actionName));
}

// State of one batch step, held by the progress display and the completion callback. The worker
// gets only the counter, through its own shared pointer.
struct AppState::BatchSwapRun {
    bool undoing = true;
    // Derived from where a registration made during the step would land: during a redo that is
    // Undo, so the step came from Redo; otherwise the default stays.
    UndoManager::Stack origin = UndoManager::Stack::Undo; // where the step came from
    int total = 0;
    std::shared_ptr<std::atomic_int> progressed = std::make_shared<std::atomic_int>(0);
    std::unique_ptr<QTimer> progressTimer;
};

// Each exchange ends up done, failed or untouched. If the fourth of ten strands a file and the
// first three worked, there are 3 done, 1 failure and 6 untouched.
struct AppState::BatchSwapOutcome {
    QList<FileSwap> done; // the inverse of each exchange made
    QStringList failures;
    int stranded = 0;
    QList<FileSwap> untouched; // not tried: the run stopped early
};

namespace {

using PathMoves = std::vector<DatabaseManager::PathMove>;

void repointAlbums(DatabaseManager* database, const PathMoves& moves)
{
    try {
        database->updateAlbumPaths(moves);
    } catch (const std::exception&) {
        // Album entries are best effort; the files are in place either way.
    }
}

} // namespace

void AppState::followBatchReplaced(const QList<ReplacedFile>& files)
{
    PathMoves moves;
    // Keyed by the old path, so that selection and viewer can be carried to the new names after
    // the albums are updated.
    QHash<QString, QString> outputOf;
    for (const ReplacedFile& f : files) {
        moves.push_back({f.original, f.output});
        outputOf.insert(f.original, f.output);
    }
    // Queued before any undo of this batch, so it is written first. A folder
    // shows the new files through its watcher; an album is read again once
    // its entries follow them.
    m_fileWork->run(this, [database = m_deps.database, moves] { repointAlbums(database, moves); },
                    [this, outputOf] { showReplacedInAlbum(outputOf); });
}

// Albums follow the new files even when no undo can be registered. The result tells only whether
// there is a step to undo.
bool AppState::registerBatchReplaceUndo(const QList<ReplacedFile>& files, bool albumsFollowed)
{
    if (!albumsFollowed)
        followBatchReplaced(files);
    if (!m_undoManager)
        return false;
    QList<FileSwap> swaps;
    for (const ReplacedFile& f : files) {
        // A file whose original has no Trash path of its own is left out; the others of the batch
        // can still be undone.
        if (!samePath(f.trashedOriginal, f.original))
            swaps.append({f.output, f.original, f.trashedOriginal});
    }
    if (swaps.isEmpty())
        return false;
    m_undoManager->registerUndo(this, [this, swaps] { performBatchSwap(swaps, true); });
    m_undoManager->setActionName(batchActionName());
    return true;
}

void AppState::showReplacedInAlbum(const QHash<QString, QString>& outputOf)
{
    if (!m_currentAlbum)
        return;
    const QList<QString> outputList = outputOf.values();
    const QSet<QString> outputs(outputList.cbegin(), outputList.cend());
    // Outputs count as well as originals, since the list may already have been read with the new
    // names.
    const bool touched = std::any_of(m_images.cbegin(), m_images.cend(), [&](const ImageRecord& r) {
        return outputOf.contains(r.path) || outputs.contains(r.path);
    });
    if (!touched)
        return;
    // What was selected or viewed stays so under its new name.
    QStringList selected;
    // An entry the batch did not replace keeps its own path.
    for (const QString& id : std::as_const(m_selection))
        selected << outputOf.value(id, id);
    if (m_viewerImage && outputOf.contains(m_viewerImage->path))
        m_pendingViewerPath = outputOf.value(m_viewerImage->path);
    reloadSelecting(selected);
}

// Returns true when the caller must stop. The undo manager is then asked to keep the current step,
// since the caller leaves without having carried it out.
bool AppState::deferWhileFilesChange()
{
    if (!m_isTransferring && !m_batchSwap)
        return false;
    showStatus(m_isTransferring ? Localization::text("上一次复制 / 移动还没完成")
                                : Localization::text("批量处理的撤销 / 重做还没完成"));
    if (m_undoManager)
        m_undoManager->keepCurrentStep();
    return true;
}

// The exchanges of one batch step, on the file worker. A failed exchange
// leaves its files as they were and the run goes on; one that leaves a file
// out of place stops it, so that whatever went wrong cannot spread.
AppState::BatchSwapOutcome AppState::swapBatch(const QList<FileSwap>& swaps, bool undoing, DatabaseManager* database,
                                               const CancellationToken& cancel, std::atomic_int& progressed)
{
    BatchSwapOutcome out;
    for (qsizetype i = 0; i < swaps.size(); ++i) {
        // Checked only between exchanges, so one already begun is finished or rolled back before
        // the run stops.
        if (cancel.isCancelled() || out.stranded > 0) {
            out.untouched = swaps.mid(i);
            break;
        }
        progressed.store(int(i));
        const FileSwap& swap = swaps[i];
        const QString name = PosixFile::nameOf(swap.restoreTo);
        const QString removedName = PosixFile::nameOf(swap.remove);
        if (!PosixFile::exists(swap.restoreFrom)) {
            out.failures << (undoing ? Localization::format("“%@”：废纸篓里找不到原图，可能已被清空或手动移走", name)
                                     : Localization::format("“%@”：废纸篓里找不到处理结果，可能已被清空或手动移走", name));
            continue;
        }
        if (!PosixFile::exists(swap.remove)) {
            out.failures << Localization::format("“%@”已不在原来的位置", removedName);
            continue;
        }
        QString moved;
        if (const auto error = attempt([&] { moved = FileOperations::trashOrBackupToLocalTrash(swap.remove); })) {
            out.failures << Localization::format("“%@”无法移到废纸篓（%@）", removedName,
                                                 FileOperations::errorDescription(*error));
            continue;
        }
        // The file left but its Trash location is unknown, so it cannot be rolled back and counts
        // as stranded.
        if (samePath(moved, swap.remove)) {
            out.failures << Localization::format("“%@”无法移到废纸篓", removedName);
            ++out.stranded;
            continue;
        }
        // The two paths may differ, as when out.jpg replaced in.png: the original goes to
        // `restoreTo`, but a rollback must go to `remove`. If the rollback works, the failure is
        // only reported and the run continues.
        if (const auto error = attempt([&] { FileOperations::restoreFromTrash(swap.restoreFrom, swap.restoreTo); })) {
            const auto rollback = attempt([&] { FileOperations::restoreFromTrash(moved, swap.remove); });
            QString line = Localization::format("“%@”放不回原处（%@）", name, FileOperations::errorDescription(*error));
            if (rollback) {
                line = Localization::format("%@；“%@”也没能放回原处（%@），仍在废纸篓中", line, removedName,
                                            FileOperations::errorDescription(*rollback));
                ++out.stranded;
            }
            out.failures << line;
            continue;
        }
        // Stored as the inverse: after in.png is restored over out.jpg, it says to remove in.png
        // and restore out.jpg from `moved`.
        out.done.append({swap.restoreTo, swap.remove, moved});
    }
    progressed.store(int(swaps.size() - out.untouched.size()));

    PathMoves moves;
    // In an inverse, `restoreTo` is the path that was just vacated and `remove` the one just
    // filled, so albums move from the first to the second.
    for (const FileSwap& d : std::as_const(out.done))
        moves.push_back({d.restoreTo, d.remove});
    if (!moves.empty())
        repointAlbums(database, moves);
    return out;
}

void AppState::performBatchSwap(const QList<FileSwap>& swaps, bool undoing)
{
    if (deferWhileFilesChange())
        return;
    // Only an undo asks, and only above the threshold: with a threshold of 20, 20 files go ahead
    // and 21 ask.
    if (undoing && swaps.size() > m_deps.settingsManager->bulkConfirmThreshold()) {
        const AlertTexts::Alert question = AlertTexts::batchSwapQuestion(int(swaps.size()));
        if (!m_deps.prompts->confirm(question.title, question.informative, question.buttons.value(0))) {
            // Put back in a later turn for the same reason as in undoCopySave: the declined step
            // must remain an undo.
            QTimer::singleShot(0, this, [this, swaps] {
                if (!m_undoManager)
                    return;
                m_undoManager->registerUndo(this, [this, swaps] { performBatchSwap(swaps, true); });
                m_undoManager->setActionName(batchActionName());
            });
            return;
        }
    }

    auto run = std::make_shared<BatchSwapRun>();
    run->undoing = undoing;
    run->total = int(swaps.size());
    // The inverse lands where a registration made now would.
    if (m_undoManager && m_undoManager->stackForRegistration() == UndoManager::Stack::Undo)
        run->origin = UndoManager::Stack::Redo;
    // From here until finishBatchSwap, deferWhileFilesChange refuses other exchanges.
    m_batchSwap = run;

    auto showProgress = [this, run] {
        const QString done = Localization::grouped(run->progressed->load()), total = Localization::grouped(run->total);
        showStatus(run->undoing ? Localization::format("正在撤销批处理… %@ / %@", done, total)
                                : Localization::format("正在重做批处理… %@ / %@", done, total));
    };
    // Shown at once, as the first tick comes only after 100 ms.
    showProgress();
    run->progressTimer = std::make_unique<QTimer>();
    connect(run->progressTimer.get(), &QTimer::timeout, this, showProgress);
    run->progressTimer->start(100);

    m_fileWork->run(this, [swaps, undoing, database = m_deps.database, cancel = m_quitting,
                           progressed = run->progressed] {
        return swapBatch(swaps, undoing, database, cancel, *progressed);
    }, [this, run](const BatchSwapOutcome& outcome) { finishBatchSwap(run, outcome); });
}

void AppState::finishBatchSwap(const std::shared_ptr<BatchSwapRun>& run, const BatchSwapOutcome& outcome)
{
    // The timer's callback holds the run and the run owns the timer; dropping the timer here
    // breaks that cycle and stops the progress text.
    run->progressTimer.reset();
    if (m_batchSwap == run)
        m_batchSwap.reset();
    const bool undoing = run->undoing;
    const QList<FileSwap>& done = outcome.done;
    const UndoManager::Stack inverse = run->origin == UndoManager::Stack::Undo ? UndoManager::Stack::Redo
                                                                              : UndoManager::Stack::Undo;
    if (!done.isEmpty()) {
        QStringList inPlace;
        for (const FileSwap& d : done)
            inPlace << d.remove;
        if (m_undoManager) {
            // The stack is named explicitly because the undo or redo that started the run is over,
            // so its direction no longer decides where a registration lands.
            m_undoManager->registerUndo(this, [this, done, undoing] { performBatchSwap(done, !undoing); }, inverse);
            m_undoManager->setActionName(batchActionName());
        }
        // A viewer on a file that left follows the one now in its place.
        if (m_viewerImage && (m_currentAlbum || m_currentFolder)) {
            // Needed only where the name changes; a viewed file exchanged under the same name is
            // handled by the reload token below.
            for (const FileSwap& d : done) {
                if (d.restoreTo == m_viewerImage->path && d.remove != d.restoreTo)
                    m_pendingViewerPath = d.remove;
            }
        }
        reloadSelecting(inPlace);
        if (m_viewerImage && inPlace.contains(m_viewerImage->path))
            bumpViewerReloadToken();
        showStatus(undoing
                       ? Localization::format("已撤销批量处理：%lld 张原图已放回（处理结果在废纸篓中），Ctrl+Shift+Z 重做",
                                              done.size())
                       : Localization::format("已重做批量处理：%lld 张（原图在废纸篓中），Ctrl+Z 撤销", done.size()));
    } else if (m_statusMessage && m_statusMessage->startsWith(Localization::text(undoing ? "正在撤销批处理…" : "正在重做批处理…"))) {
        // Nothing was exchanged, so no result replaces the progress text. It is cleared only if it
        // is still the message shown.
        m_statusTimer.stop();
        m_statusMessage.reset();
        Q_EMIT statusMessageChanged();
    }
    // What was not tried can still be finished from where the step came.
    const QList<FileSwap>& untouched = outcome.untouched;
    // These keep their direction and return to the stack they came from. After an undo with 3
    // done, 1 stranded and 6 untouched, redo receives the 3 and undo the 6; the failed one is in
    // neither.
    if (!untouched.isEmpty() && m_undoManager) {
        m_undoManager->registerUndo(this, [this, untouched, undoing] { performBatchSwap(untouched, undoing); },
                                    run->origin);
        m_undoManager->setActionName(batchActionName());
    }

    if (!outcome.failures.isEmpty()) {
        const AlertTexts::Alert report = AlertTexts::batchSwapFailures(undoing, outcome.failures, outcome.stranded,
                                                                       int(untouched.size()));
        m_deps.prompts->showWarning(report.title, report.informative);
    }
}

// Reads the shown album or folder again with `paths` to be selected; with neither open it does
// nothing.
void AppState::reloadSelecting(const QStringList& paths)
{
    if (m_currentAlbum) {
        m_pendingSelectionPaths = QSet<QString>(paths.cbegin(), paths.cend());
        reload();
        return;
    }
    if (!m_currentFolder)
        return;
    const QString folder = QDir::cleanPath(*m_currentFolder);
    QSet<QString> inFolder;
    for (const QString& path : paths) {
        // Only direct children of the shown folder can appear in its listing, so paths in
        // subfolders or elsewhere are dropped.
        if (QDir::cleanPath(PosixFile::parentOf(path)) == folder)
            inFolder.insert(path);
    }
    // When none of the paths lies here, a selection already pending is left as it was, and the
    // folder is still read again.
    if (!inFolder.isEmpty())
        m_pendingSelectionPaths = inFolder;
    reload();
}
