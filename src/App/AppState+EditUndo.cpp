/*
 * Undoes and redoes saved edits and batch replacements by swapping files between their place and
 * the Trash. A successful swap registers its own inverse, so the same function serves undo and
 * redo, told apart by `undoing`. An edit saved as a separate copy has no original to bring back,
 * so its undo only moves the copy to the Trash. After a swap the list is reloaded with the files
 * selected, and the viewer is told to read its file again if that was swapped.
 */
#include "App/AppState.h"

#include "App/AlertTexts.h"
#include "App/AppPrompts.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Platform/PosixFile.h"
#include "Services/FileOperations.h"
#include "Utilities/Localization.h"

#include <QDir>

namespace {

using FileOperations::Error;

// Runs one file operation; its error, or none when it succeeded.
template <typename Body>
std::optional<Error> attempt(Body&& body)
{
    // Only the two exception types of FileOperations become a result; anything else passes through
    // to the caller.
    try {
        body();
        return std::nullopt;
    } catch (const FileOperations::OperationError& e) {
        return Error(e);
    } catch (const FileOperations::SystemError& e) {
        return Error(e);
    }
}

bool samePath(const QString& a, const QString& b)
{
    // Compares spelling only: "/a//b/../c" equals "/a/c", but symbolic links are not followed.
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

QString batchActionName()
{
    return Localization::text("批量处理");
}

} // namespace

void AppState::bumpViewerReloadToken()
{
    // A swap leaves the viewer's path unchanged, so the changed number is what shows that the
    // content behind it is new.
    ++m_viewerReloadToken;
    Q_EMIT viewerReloadTokenChanged();
}

bool AppState::registerEditSaveUndo(const QString& output, const std::optional<QString>& trashedOriginal,
                                    const QString& actionName)
{
    if (!m_undoManager)
        return false;
    // Without a trashed original the edit was saved as a new file, and undoing it means removing
    // that file.
    if (!trashedOriginal) {
        m_undoManager->registerUndo(this, [this, output, actionName] { undoCopySave(output, actionName); });
    } else {
        // A Trash path equal to the output means that the original's place in the Trash is not
        // known, so there is nothing to swap back.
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

// Exchanges the file at `at` with the one at `withTrashed`: the first goes to the Trash, then the
// second takes its place. On undo the second is the original, on redo the edited result; `undoing`
// only selects the texts and is flipped for the inverse step.
void AppState::swapEditedFile(const QString& at, const QString& withTrashed, const QString& actionName, bool undoing)
{
    const QString name = PosixFile::nameOf(at);
    auto fail = [&](const char* undoText, const char* redoText) {
        m_deps.prompts->reportEditUndoFailure(undoing, actionName,
                                              Localization::format(undoing ? undoText : redoText, name));
    };
    // Both files are checked before anything moves, so these early returns leave the disk as it
    // was and register no further step.
    if (!PosixFile::exists(withTrashed)) {
        fail("废纸篓里找不到“%@”的原图，可能已被清空或手动移走。当前文件保持不动。",
             "废纸篓里找不到“%@”的编辑结果，可能已被清空或手动移走。当前文件保持不动。");
        return;
    }
    if (!PosixFile::exists(at)) {
        fail("“%@”已不在原来的位置，无法撤销。", "“%@”已不在原来的位置，无法重做。");
        return;
    }

    // The file in place always leaves first, so nothing is ever overwritten.
    QString moved;
    if (const auto error = attempt([&] { moved = FileOperations::trashOrBackupToLocalTrash(at); })) {
        m_deps.prompts->reportTrashFailures({FileOperations::Failure{at, *error}});
        return;
    }
    // The same path back means the file left but its place in the Trash is unknown. Going on would
    // leave no way to roll back or to redo, so the swap stops and the list is reloaded without the
    // file.
    if (samePath(moved, at)) {
        m_deps.prompts->reportEditUndoFailure(
            undoing, actionName,
            Localization::format("“%@”已移到废纸篓，但拿不到它在废纸篓里的位置，另一份没有放回。请在废纸篓中手动处理。", name));
        reloadSelecting({at});
        return;
    }
    if (const auto error = attempt([&] { FileOperations::restoreFromTrash(withTrashed, at); })) {
        QList<FileOperations::Failure> failures{{at, *error}};
        // `at` is empty at this point, so the file just trashed is put back there. Only if that
        // fails too does the report hold two failures.
        if (const auto rollback = attempt([&] { FileOperations::restoreFromTrash(moved, at); }))
            failures.append({at, *rollback});
        m_deps.prompts->reportPutBackFailures(failures);
        // Two failures mean that the file is gone from its place and the list must show it; after
        // a working rollback the folder is as before.
        if (failures.size() > 1)
            reloadSelecting({at});
        return;
    }

    if (m_undoManager) {
        // `moved` is the Trash path of the file that just left, which is what the opposite step
        // has to bring back.
        m_undoManager->registerUndo(this, [this, at, moved, actionName, undoing] {
            swapEditedFile(at, moved, actionName, !undoing);
        });
        m_undoManager->setActionName(actionName);
    }
    reloadSelecting({at});
    if (m_viewerImage && samePath(m_viewerImage->path, at))
        bumpViewerReloadToken();
    showStatus(undoing ? Localization::format("已撤销%@：原图已放回（编辑结果在废纸篓中），Ctrl+Shift+Z 重做", actionName)
                       : Localization::format("已重做%@（原图在废纸篓中），Ctrl+Z 撤销", actionName));
}

// Declining the question keeps the undo available, while a copy that has already gone ends it with
// a status message.
void AppState::undoCopySave(const QString& copy, const QString& actionName)
{
    if (!PosixFile::exists(copy)) {
        showStatus(Localization::format("“%@”已不在原处，没有可撤销的内容", PosixFile::nameOf(copy)));
        return;
    }
    if (m_deps.prompts->confirmTrash({copy})) {
        trash(QStringList{copy}, true);
        // The Trash's put back is the redo, named after the edit.
        if (m_undoManager)
            m_undoManager->setActionName(actionName);
        return;
    }
    // Registered in a later turn, once the running undo has returned, so that the step counts as
    // an undo again and not as a redo. The manager may be gone by then, hence the second check.
    QTimer::singleShot(0, this, [this, copy, actionName] {
        if (!m_undoManager)
            return;
        m_undoManager->registerUndo(this, [this, copy, actionName] { undoCopySave(copy, actionName); });
        m_undoManager->setActionName(actionName);
    });
    showStatus(Localization::format("已取消撤销%@，可再按 Ctrl+Z 撤销", actionName));
}

// Points the albums at the new files first, even when no undo can be registered; false therefore
// does not mean that nothing was changed.
bool AppState::registerBatchReplaceUndo(const QList<ReplacedFile>& files)
{
    std::vector<DatabaseManager::PathMove> moves;
    for (const ReplacedFile& f : files)
        moves.push_back({f.original, f.output});
    try {
        // A database exception is swallowed, so the undo is still registered.
        m_deps.database->updateAlbumPaths(moves);
    } catch (const std::exception&) {
    }
    if (!m_undoManager)
        return false;
    QList<FileSwap> swaps;
    for (const ReplacedFile& f : files) {
        // Files whose place in the Trash is unknown are left out; the others can still be undone
        // together.
        if (!samePath(f.trashedOriginal, f.original))
            swaps.append({f.output, f.original, f.trashedOriginal});
    }
    if (swaps.isEmpty())
        return false;
    m_undoManager->registerUndo(this, [this, swaps] { performBatchSwap(swaps, true); });
    m_undoManager->setActionName(batchActionName());
    return true;
}

// Swaps file by file: a failure is noted and the loop goes on, so a batch can be partly undone.
// Only the swaps that worked enter the inverse step.
void AppState::performBatchSwap(const QList<FileSwap>& swaps, bool undoing)
{
    // Only undo asks, and only above the threshold: with a threshold of 20, 20 files go ahead at
    // once and 21 ask.
    if (undoing && swaps.size() > m_deps.settingsManager->bulkConfirmThreshold()) {
        const AlertTexts::Alert question = AlertTexts::batchSwapQuestion(int(swaps.size()));
        if (!m_deps.prompts->confirm(question.title, question.informative, question.buttons.value(0))) {
            // Deferred for the same reason as in undoCopySave(): the refused step has to become an
            // undo again.
            QTimer::singleShot(0, this, [this, swaps] {
                if (!m_undoManager)
                    return;
                m_undoManager->registerUndo(this, [this, swaps] { performBatchSwap(swaps, true); });
                m_undoManager->setActionName(batchActionName());
            });
            return;
        }
    }

    QStringList failures;
    int stranded = 0; // both versions now lie in the Trash
    QList<FileSwap> done;
    for (const FileSwap& swap : swaps) {
        const QString name = PosixFile::nameOf(swap.restoreTo);
        const QString removedName = PosixFile::nameOf(swap.remove);
        if (!PosixFile::exists(swap.restoreFrom)) {
            failures << (undoing ? Localization::format("“%@”：废纸篓里找不到原图，可能已被清空或手动移走", name)
                                 : Localization::format("“%@”：废纸篓里找不到处理结果，可能已被清空或手动移走", name));
            continue;
        }
        if (!PosixFile::exists(swap.remove)) {
            failures << Localization::format("“%@”已不在原来的位置", removedName);
            continue;
        }
        QString moved;
        if (const auto error = attempt([&] { moved = FileOperations::trashOrBackupToLocalTrash(swap.remove); })) {
            failures << Localization::format("“%@”无法移到废纸篓（%@）", removedName,
                                             FileOperations::errorDescription(*error));
            continue;
        }
        if (samePath(moved, swap.remove)) {
            failures << Localization::format("“%@”无法移到废纸篓", removedName);
            ++stranded;
            continue;
        }
        if (const auto error = attempt([&] { FileOperations::restoreFromTrash(swap.restoreFrom, swap.restoreTo); })) {
            const auto rollback = attempt([&] { FileOperations::restoreFromTrash(moved, swap.remove); });
            QString line = Localization::format("“%@”放不回原处（%@）", name, FileOperations::errorDescription(*error));
            // Counted as stranded only when the rollback failed as well; otherwise the removed
            // file is back in its place.
            if (rollback) {
                line += Localization::format("；“%@”也没能放回原处（%@），仍在废纸篓中", removedName,
                                             FileOperations::errorDescription(*rollback));
                ++stranded;
            }
            failures << line;
            continue;
        }
        // The inverse swap. If a.jpg was removed and a.png restored, this one removes a.png and
        // restores a.jpg from `moved`.
        done.append({swap.restoreTo, swap.remove, moved});
    }

    if (!done.isEmpty()) {
        std::vector<DatabaseManager::PathMove> moves;
        QStringList inPlace;
        for (const FileSwap& d : std::as_const(done)) {
            // In the inverse swap `restoreTo` is the path that just left and `remove` the one now
            // in place, so albums move from the former to the latter.
            moves.push_back({d.restoreTo, d.remove});
            inPlace << d.remove;
        }
        try {
            m_deps.database->updateAlbumPaths(moves);
        } catch (const std::exception&) {
        }
        if (m_undoManager) {
            m_undoManager->registerUndo(this, [this, done, undoing] { performBatchSwap(done, !undoing); });
            m_undoManager->setActionName(batchActionName());
        }
        reloadSelecting(inPlace);
        if (m_viewerImage && inPlace.contains(m_viewerImage->path))
            bumpViewerReloadToken();
        showStatus(undoing
                       ? Localization::format("已撤销批量处理：%lld 张原图已放回（处理结果在废纸篓中），Ctrl+Shift+Z 重做",
                                              done.size())
                       : Localization::format("已重做批量处理：%lld 张（原图在废纸篓中），Ctrl+Z 撤销", done.size()));
    }

    // Shown after the successful swaps are registered and reloaded, so a partial failure does not
    // hold them back.
    if (!failures.isEmpty()) {
        const AlertTexts::Alert report = AlertTexts::batchSwapFailures(undoing, failures, stranded);
        m_deps.prompts->showWarning(report.title, report.informative);
    }
}

// Leaves the paths to be selected in m_pendingSelectionPaths and then reloads. The album is tested
// first because a current folder can be set at the same time.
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
        if (QDir::cleanPath(PosixFile::parentOf(path)) == folder)
            inFolder.insert(path);
    }
    // When none of the paths lies in the shown folder, an earlier pending selection is kept; the
    // reload happens either way.
    if (!inFolder.isEmpty())
        m_pendingSelectionPaths = inFolder;
    reload();
}
