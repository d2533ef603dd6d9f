/*
 * Puts files and pictures on the clipboard, and copies or moves files with undo and redo. A paste
 * or drop is planned on the probe worker, which may hang on a dead mount; conflicts are asked on
 * the main thread and the plan is made again with the answers. The finished plan runs on the file
 * worker, and its results go to the undo step, the database and the listing. An undo checks the
 * disk, asks, then changes it, while a redo starts a new paste. The transferring flag keeps two of
 * these jobs from running together.
 */
#include "App/State/AppState.h"

#include "App/AppPrompts.h"
#include "App/DesktopServices.h"
#include "App/Pasteboard.h"
#include "App/SettingsManager.h"
#include "App/Texts/StepStatusTexts.h"
#include "Database/DatabaseManager.h"
#include "Platform/PosixFile.h"
#include "Platform/VolumeInfo.h"
#include "Services/FileOperations.h"
#include "Services/ImageLoader.h"
#include "Services/MovedAlbumEntries.h"
#include "Utilities/Async.h"
#include "Utilities/FileUrl.h"
#include "Utilities/FileWork.h"
#include "Utilities/Localization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QUrl>


using FileOperations::Failure;
using FileOperations::TransferredItem;

// One transfer from its start to its undo. It is filled in when the worker has finished; from
// finishTransfer on it is shared as const, and the undo step keeps it alive. Undo works from the
// items done, redo from the sources.
struct AppState::TransferRun {
    QStringList sources; // all of them, as the transfer was started
    QString folder;
    bool move = false;
    UndoManager::RunContext step; // the redo it repeats, if it does
    std::vector<TransferredItem> done;
    QList<Failure> failures; // planning failures, then those of the execution
};

namespace {

// Decoded pictures put on the clipboard keep their full size up to this side.
constexpr int kLargestCopiedPicture = 16384;

using PosixFile::exists;
using PosixFile::nameOf;
using PosixFile::parentOf;

QString actionName(bool move)
{
    return move ? Localization::text("移动") : Localization::text("复制");
}

FileOperations::Error errorOf(const FileOperations::FileError& error, const QString& name)
{
    // The concrete type has to be found before the error is copied, since a copy made through the
    // base class would lose what the derived one holds.
    if (const auto* op = dynamic_cast<const FileOperations::OperationError*>(&error))
        return *op;
    if (const auto* sys = dynamic_cast<const FileOperations::SystemError*>(&error))
        return *sys;
    return FileOperations::OperationError::missingInTrash(name);
}

// Copies `from` back to the source place of a moved item and compares the
// two; the copy it came from stays where it is.
std::optional<FileOperations::Error> copyBack(const QString& from, const QString& source)
{
    const QString name = nameOf(source);
    // Checked before copying, so a file that has since taken the source's place is not
    // overwritten.
    if (exists(source))
        return FileOperations::OperationError::destinationExists(name);
    try {
        FileOperations::copyItemSkippingMACL(from, source);
    } catch (const FileOperations::FileError& error) {
        return errorOf(error, name);
    }
    // On a mismatch the caller gets an error and performTransferUndo keeps the transferred copy,
    // so the undo does not trash it on the strength of a bad copy.
    if (!FileOperations::copyMatches(from, source))
        return FileOperations::OperationError::verifyFailed(name);
    return std::nullopt;
}

// Brings back the source of an item that was moved as a copy: from the
// Trash, from its backup in the user's Trash, or by copying the destination.
std::optional<FileOperations::Error> restoreMovedSource(const TransferredItem& item)
{
    const QString name = nameOf(item.source);
    const auto missing = FileOperations::OperationError::missingInTrash(name);
    // The original was removed outright, so the destination is what there is to copy from.
    if (item.sourceDeleted)
        return copyBack(item.destination, item.source);

    const std::optional<QString>& trashed = item.sourceInTrash;
    // A trashed path equal to the source names no separate place to bring the file back from.
    if (!trashed || *trashed == item.source)
        return missing;
    // The source itself is gone, so its parent folder stands for its volume. On the same volume
    // the file is put back from the Trash; across volumes it has to be copied.
    if (FileOperations::sameVolume(*trashed, parentOf(item.source))) {
        const FileOperations::PutBackResult result = FileOperations::putBack({{item.source, *trashed}});
        if (!result.restored.isEmpty())
            return std::nullopt;
        if (!result.failed.empty())
            return result.failed.front().error;
        return missing;
    }
    // A backup in the user's Trash, on another volume.
    if (!exists(*trashed))
        return missing;
    return copyBack(*trashed, item.source);
}

// True for each way a move can take the source away: moved directly, put in a Trash, or deleted
// after copying. A copied item has none of them.
bool leftItsSource(const TransferredItem& item)
{
    return item.movedDirectly || item.sourceInTrash || item.sourceDeleted;
}

// Album entries are best effort; the files have moved either way.
void repointMovedAlbums(DatabaseManager* database, const std::vector<DatabaseManager::PathMove>& moves)
{
    if (moves.empty())
        return;
    try {
        database->updateAlbumPaths(moves);
    } catch (const std::exception&) {
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Clipboard

int AppState::writeFilesToPasteboard(const QSet<QString>& ids, const QSet<QString>& folders, bool cut)
{
    // Paths are gathered by walking the lists, not the sets, so they come in display order,
    // folders first, and ids no longer displayed drop out.
    QStringList paths;
    for (const QString& folder : std::as_const(m_subfolders)) {
        if (folders.contains(folder))
            paths << folder;
    }
    for (const ImageRecord& record : std::as_const(m_displayedImages)) {
        if (ids.contains(record.id()))
            paths << record.path;
    }
    if (paths.isEmpty() || !m_deps.pasteboard)
        return 0;
    m_deps.pasteboard->writeFiles(paths, cut);
    return int(paths.size());
}

void AppState::cutToPasteboard(const QSet<QString>& ids, const QSet<QString>& folders)
{
    const int count = writeFilesToPasteboard(ids, folders, true);
    if (count < 1)
        return;
    // Read after the write, so it identifies this very cut. If the count is 12 now and another
    // program's copy makes it 13, pasteIntoCurrentFolder sees the difference and copies instead of
    // moving.
    m_cutChangeCount = m_deps.pasteboard->changeCount();
    showStatus(Localization::format("已剪切 %lld 项，到目标文件夹按 Ctrl+V 移动过去", count));
}

void AppState::copyToPasteboard(const QSet<QString>& ids, const QSet<QString>& folders)
{
    const int count = writeFilesToPasteboard(ids, folders, false);
    if (count < 1)
        return;
    m_cutChangeCount.reset();
    showStatus(Localization::format("已拷贝 %lld 项，到目标文件夹按 Ctrl+V 粘贴", count));
}

void AppState::revealInFinder(const QSet<QString>& ids, const QSet<QString>& folders)
{
    revealInFinder(ids, folders, {});
}

void AppState::revealInFinder(const QSet<QString>& ids, const QSet<QString>& folders,
                              const std::function<void(const QStringList& paths)>& whenNothingOpened)
{
    QStringList paths;
    for (const QString& folder : std::as_const(m_subfolders)) {
        if (folders.contains(folder))
            paths << folder;
    }
    // Walks the folder's whole listing and not the displayed images, so a file hidden by a filter
    // can still be revealed.
    for (const ImageRecord& record : std::as_const(m_images)) {
        if (ids.contains(record.id()))
            paths << record.path;
    }
    if (paths.isEmpty())
        return;
    if (!whenNothingOpened) {
        m_deps.desktop->revealInFileManager(paths);
        return;
    }
    m_deps.desktop->revealInFileManager(paths, [whenNothingOpened, paths] { whenNothingOpened(paths); });
}

void AppState::revealFiles(const QStringList& paths)
{
    if (!paths.isEmpty())
        m_deps.desktop->revealInFileManager(paths);
}

void AppState::revealFiles(const QStringList& paths, const std::function<void()>& whenNothingOpened)
{
    if (!paths.isEmpty())
        m_deps.desktop->revealInFileManager(paths, whenNothingOpened);
}

namespace {

// The picture as the clipboard takes it: a JPEG's or PNG's own bytes, any
// other image decoded. Blocking; stops decoding once `cancel` is set.
Pasteboard::Picture readPicture(const QString& path, const CancellationToken& cancel)
{
    Pasteboard::Picture picture;
    picture.path = path;
    const QString extension = QFileInfo(path).suffix().toLower();
    // The type is taken from the extension alone; the content is not looked at.
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        picture.mimeType = QStringLiteral("image/jpeg");
    else if (extension == QLatin1String("png"))
        picture.mimeType = QStringLiteral("image/png");
    if (!picture.mimeType.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            picture.data = file.readAll();
        // A read that breaks off can leave part of the bytes. They are dropped so that the decoder
        // below gets its turn and no torn picture is offered.
        if (file.error() != QFileDevice::NoError)
            picture.data.clear();
    }
    // Also reached by an empty or unreadable JPEG or PNG. If decoding fails as well, the picture
    // has neither bytes nor image and carries just its path.
    if (picture.data.isEmpty()) {
        picture.mimeType.clear();
        if (std::optional<QImage> image = ImageLoader::loadFullImage(path, kLargestCopiedPicture,
                                                                     [cancel] { return cancel.isCancelled(); }))
            picture.image = *image;
    }
    return picture;
}

} // namespace

bool AppState::sendImageToPasteboard(const ImageRecord& record)
{
    // Reads on the calling thread and cannot be cancelled; sendImageToPasteboardAsync is the way
    // that does not block.
    return writePictureToPasteboard(readPicture(record.path, CancellationToken::never()));
}

// False means nothing was started and done will not be called. After true, done hears whether the
// clipboard took the picture, unless the app shuts down first.
bool AppState::sendImageToPasteboardAsync(const ImageRecord& record, std::function<void(bool accepted)> done)
{
    if (m_isShutDown || m_isSendingImage)
        return false;
    m_isSendingImage = true;
    // The worker holds its own token, and shutdown cancels m_quitting before waiting for this
    // pool, so a long decode can end early.
    const CancellationToken cancel = m_quitting;
    Async::run(
        this, m_pictureReader.get(), [path = record.path, cancel] { return readPicture(path, cancel); },
        [this, done = std::move(done)](const Pasteboard::Picture& picture) {
            m_isSendingImage = false;
            // Nothing reaches the clipboard or the status line after a quit.
            if (m_isShutDown)
                return;
            const bool accepted = writePictureToPasteboard(picture);
            if (done)
                done(accepted);
        });
    return true;
}

bool AppState::writePictureToPasteboard(const Pasteboard::Picture& picture)
{
    // Without a pasteboard this counts as a failure and is reported like a refused write.
    const bool accepted = m_deps.pasteboard && m_deps.pasteboard->writePicture(picture);
    if (accepted) {
        // The picture has replaced the cut files, so the cut mark goes; after a failure it stays,
        // as those files may still be there.
        m_cutChangeCount.reset();
        showStatus(Localization::text("已复制图片，到聊天窗口按 Ctrl+V 粘贴"));
    } else {
        showStatus(Localization::text("复制失败"));
    }
    return accepted;
}

// ---------------------------------------------------------------------------
// Paste and drop

void AppState::pasteIntoCurrentFolder()
{
    if (!canAddToCurrentFolder())
        return;
    if (m_isTransferring) {
        showStatus(Localization::text("上一次复制 / 移动还没完成"));
        return;
    }
    const QStringList paths = m_deps.pasteboard ? m_deps.pasteboard->readFiles() : QStringList();
    if (paths.isEmpty()) {
        showStatus(Localization::text("剪贴板里没有文件"));
        return;
    }
    // A move when the clipboard still holds this app's own cut, otherwise a copy. Without a
    // pasteboard the list was empty and the method has returned, so the pointer is not null here.
    const bool move = m_cutChangeCount && *m_cutChangeCount == m_deps.pasteboard->changeCount();
    // The completion runs after this method has returned, when the object may be gone; the guarded
    // pointer turns null in that case.
    QPointer<AppState> self(this);
    paste(paths, *m_currentFolder, move, [self, move](bool transferred) {
        if (!transferred || !move || !self)
            return;
        // A cut moves once: afterwards the clipboard no longer offers the
        // items, unless something else was written there meanwhile.
        Pasteboard* pasteboard = self->m_deps.pasteboard;
        if (self->m_cutChangeCount && *self->m_cutChangeCount == pasteboard->changeCount()) {
            pasteboard->clear();
            self->m_cutChangeCount.reset();
        }
    });
}

void AppState::dropFiles(const QList<QUrl>& urls, const QString& folder, bool forceCopy)
{
    // Exact bytes only: a name that is not text, decoded lossily, can equal
    // another file's name and the drop would take that file.
    QStringList paths;
    // URLs that give no local path are skipped, and the rest of the drop goes on.
    for (const QUrl& url : urls) {
        if (const std::optional<QString> path = FileUrl::localPath(url))
            paths << *path;
    }
    if (paths.isEmpty())
        return;
    if (m_isTransferring) {
        showStatus(Localization::text("上一次复制 / 移动还没完成"));
        return;
    }

    if (forceCopy) {
        paste(paths, folder, false, {});
        return;
    }
    // A move when every item lies on the folder's volume. Asking the volumes
    // can hang on a dead mount: the answer comes from the probe worker.
    abandonProbes();
    auto waiting = std::make_shared<bool>(true);
    m_probeWaiting = waiting;
    m_probes->run(this, [paths, folder] {
        // A device that cannot be found counts as another volume, so doubt leads to a copy, which
        // leaves the sources where they are.
        const std::optional<dev_t> target = VolumeInfo::deviceOf(folder);
        return target && std::all_of(paths.cbegin(), paths.cend(),
                                     [&](const QString& p) { return VolumeInfo::deviceOf(p) == target; });
    }, [this, paths, folder, waiting](bool move) {
        *waiting = false;
        // Asked again because a transfer may have started while the probe was running.
        if (m_isTransferring) {
            showStatus(Localization::text("上一次复制 / 移动还没完成"));
            return;
        }
        if (move) {
            // Dropping items on the folder they already lie in does nothing. With a mixed drop the
            // paste goes on and the planning sorts it out.
            const QString cleanFolder = QDir::cleanPath(folder);
            const bool allThere = std::all_of(paths.cbegin(), paths.cend(),
                                              [&](const QString& p) { return parentOf(p) == cleanFolder; });
            if (allThere)
                return;
        }
        // The last argument passes on that a move was chosen because everything is on one volume,
        // which lets planPaste leave out its check for a Trash.
        paste(paths, folder, move, {}, move);
    });
    showStatusAfterDelay(waiting, Localization::format("正在查看拖入的 %lld 项…", paths.size()));
}

// State of one paste across its rounds of planning and asking. It is used on the main thread; each
// worker round gets copies of what it needs.
struct AppState::PastePlanning {
    QStringList sources;
    QString folder;
    bool move = false;
    std::function<void(bool)> completion;
    bool onFolderVolume = false;
    QHash<QPair<QString, QString>, FileOperations::ConflictChoice> answers; // by source and target
    std::optional<FileOperations::ConflictChoice> remembered;               // "apply to the rest"
    std::shared_ptr<bool> waiting;
    UndoManager::RunContext step;
};

// Result of one planning round. While question is set, the plan is not carried out: the answer
// leads to another round.
struct AppState::PasteProbe {
    FileOperations::TransferPlan plan;
    std::optional<QPair<QString, QString>> question; // the first conflict nobody answered yet
    std::optional<QString> offTrashSource;           // a moved source on a volume without a Trash
};

void AppState::paste(const QStringList& sources, const QString& folder, bool move,
                     std::function<void(bool)> completion, bool onFolderVolume)
{
    // Asked above the threshold, not at it: with a threshold of 50, the question comes from 51
    // items on. Declining ends the paste without calling completion.
    if (sources.size() > m_deps.settingsManager->bulkConfirmThreshold()
        && !m_deps.prompts->confirmBulkTransfer(int(sources.size()), move, folder))
        return;

    auto planning = std::make_shared<PastePlanning>();
    planning->sources = sources;
    planning->folder = folder;
    planning->move = move;
    planning->completion = std::move(completion);
    planning->onFolderVolume = onFolderVolume;
    // Noted now because planning ends after the redo step has returned; running() would then no
    // longer name the step that finishTransfer mentions in the status.
    if (m_undoManager)
        planning->step = m_undoManager->running();
    // Resolving real paths and looking for names taken can hang on a dead
    // mount: the planning runs on the probe worker, and the user's next
    // move abandons it.
    abandonProbes();
    planning->waiting = std::make_shared<bool>(true);
    m_probeWaiting = planning->waiting;
    planPaste(planning);
    showStatusAfterDelay(planning->waiting, move ? Localization::format("正在准备移动 %lld 项…", sources.size())
                                                 : Localization::format("正在准备复制 %lld 项…", sources.size()));
}

// Each round plans from the beginning with the answers so far. Three conflicts answered one by one
// take four rounds; the first answered for the rest as well takes two.
void AppState::planPaste(const std::shared_ptr<PastePlanning>& planning)
{
    // A check set on the object takes the place of the system's.
    const VolumeLocality isLocal = m_volumeLocality ? m_volumeLocality : VolumeLocality(VolumeInfo::isLocal);
    m_probes->run(this, [sources = planning->sources, folder = planning->folder, move = planning->move,
                         checkTrash = planning->move && !planning->onFolderVolume, answers = planning->answers,
                         remembered = planning->remembered, isLocal] {
        PasteProbe probe;
        probe.plan = FileOperations::planTransfer(
            sources, folder, move, [&](const QString& source, const QString& target) {
                // An answer given for this very pair goes before the one remembered for the rest.
                const auto answer = answers.constFind({source, target});
                if (answer != answers.cend())
                    return std::optional<FileOperations::ConflictChoice>(*answer);
                if (remembered)
                    return remembered;
                // Giving no choice leaves the conflict open. The question cannot be asked here, as
                // this runs on the worker and prompts belong to the main thread.
                probe.question = {source, target};
                return std::optional<FileOperations::ConflictChoice>();
            });
        // The volumes are looked at once no question is open, so earlier rounds spare that work.
        if (probe.question || !checkTrash)
            return probe;
        for (const FileOperations::TransferPlanItem& item : probe.plan.plan) {
            // An item counts when its volume is known not to be local and differs from the
            // destination's. An unknown answer does not count. The first hit is enough, as one
            // question covers the whole transfer.
            const std::optional<bool> local = isLocal(item.source);
            if (local && !*local && !FileOperations::sameVolume(item.source, parentOf(item.destination))) {
                probe.offTrashSource = item.source;
                break;
            }
        }
        return probe;
    }, [this, planning](const PasteProbe& probe) {
        if (probe.question) {
            const AppPrompts::ConflictAnswer answer = m_deps.prompts->askConflict(probe.question->first,
                                                                                 probe.question->second);
            // The prompt can be open for long; the flag tells whether this paste was abandoned in
            // the meantime, and then the answer is dropped without a status.
            if (answer.choice && *planning->waiting) {
                planning->answers.insert(*probe.question, *answer.choice);
                if (answer.applyToRest)
                    planning->remembered = answer.choice;
                planPaste(planning);
                return;
            }
            if (!*planning->waiting)
                return; // the user moved on while asked
            *planning->waiting = false;
            showStatus(planning->move ? Localization::text("已取消移动") : Localization::text("已取消复制"));
            return;
        }
        *planning->waiting = false;
        startPlannedTransfer(planning, probe);
    });
}

void AppState::startPlannedTransfer(const std::shared_ptr<PastePlanning>& planning, const PasteProbe& probe)
{
    AppPrompts* prompts = m_deps.prompts;
    SettingsManager* settings = m_deps.settingsManager;
    const FileOperations::TransferPlan& plan = probe.plan;
    const bool move = planning->move;
    const QString& folder = planning->folder;
    std::function<void(bool)> completion = planning->completion;
    // Planning does not hold the transferring flag, so another transfer or an undo may have begun
    // since the paste was asked for.
    if (m_isTransferring) {
        showStatus(Localization::text("上一次复制 / 移动还没完成"));
        return;
    }

    auto run = std::make_shared<TransferRun>();
    run->sources = planning->sources;
    run->folder = folder;
    run->step = planning->step;
    run->move = move;
    run->failures = QList<Failure>(plan.failed.cbegin(), plan.failed.cend());

    // Nothing to carry out: either planning failed for some items, which is reported, or there was
    // nothing to do. The false given to completion leaves a cut marked, so it can still be pasted
    // elsewhere.
    if (plan.plan.empty()) {
        if (!run->failures.isEmpty())
            prompts->reportTransferFailures(run->failures, move);
        else
            showStatus(!move                      ? Localization::text("没有需要复制的项目")
                       : run->sources.size() == 1 ? Localization::text("这个项目已经在当前文件夹里")
                                                  : Localization::text("这些项目已经在当前文件夹里"));
        if (completion)
            completion(false);
        return;
    }

    // Sources on a volume without a Trash: asked once, then remembered.
    if (probe.offTrashSource && !settings->noTrashMoveMode()) {
        // Asked before the transferring flag is raised, so cancelling has nothing to take back.
        const std::optional<NoTrashMoveMode> mode = prompts->askNoTrashMoveMode(*probe.offTrashSource);
        if (!mode) {
            showStatus(Localization::text("已取消移动"));
            if (completion)
                completion(false);
            return;
        }
        settings->setNoTrashMoveMode(mode);
    }
    // Read again after the question so the worker gets the new answer. It stays empty when no
    // choice is stored and this plan did not need one.
    const std::optional<NoTrashMoveMode> mode = settings->noTrashMoveMode();

    // Raised before the job is queued, so pastes and drops made from now on are turned away until
    // the result arrives.
    setTransferring(true);
    showStatus(move ? Localization::format("正在移动 %lld 项…", plan.plan.size())
                    : Localization::format("正在复制 %lld 项…", plan.plan.size()));
    // Plan, mode and token are passed by value, so the worker does not depend on this object or on
    // settings changed later.
    m_fileWork->run(this,
                    [items = plan.plan, move, mode, token = m_quitting, database = m_deps.database] {
                        // Lives on the worker for as long as the transfer and is told of the items
                        // through the callback, so album entries are followed there and not in
                        // finishTransfer.
                        MovedAlbumEntries albums(database);
                        return FileOperations::executeTransfer(
                            items, move, mode, token, {},
                            [&albums](const TransferredItem& item) { albums.follow(item); });
                    },
                    [this, run, completion = std::move(completion)](const FileOperations::TransferResult& result) {
                        setTransferring(false);
                        run->done = result.done;
                        run->failures.append(QList<Failure>(result.failed.cbegin(), result.failed.cend()));
                        finishTransfer(run);
                        // One finished item is enough for true: a cut of three files with one
                        // failure still counts as pasted, and the clipboard is cleared.
                        if (completion)
                            completion(!result.done.empty());
                    });
}

void AppState::setTransferring(bool transferring)
{
    if (m_isTransferring == transferring)
        return;
    m_isTransferring = transferring;
    Q_EMIT isTransferringChanged();
}

// Failures are reported first. If no item was done it ends there, with no undo step and no reload.
void AppState::finishTransfer(const std::shared_ptr<const TransferRun>& run)
{
    const bool move = run->move;
    if (!run->failures.isEmpty())
        m_deps.prompts->reportTransferFailures(run->failures, move);
    if (run->done.empty())
        return;

    registerTransferUndo(m_undoManager, run);

    // The album entries followed on the file worker.
    QStringList movedSources;
    QStringList destinations;
    qsizetype deleted = 0;
    for (const TransferredItem& item : run->done) {
        destinations << item.destination;
        if (item.sourceDeleted)
            ++deleted;
        // Copied items keep their source rows in the database; only the sources that are gone have
        // theirs deleted below.
        if (leftItsSource(item))
            movedSources << item.source;
    }
    if (!movedSources.isEmpty())
        writeRows([movedSources](DatabaseManager& db) { db.deleteRecords(movedSources); });

    // Selects the results at their destinations, which can differ from the source names after a
    // conflict.
    reloadSelecting(destinations);

    const qsizetype done = qsizetype(run->done.size());
    const qsizetype failed = run->failures.size();
    QString status;
    if (!move)
        status = failed > 0 ? Localization::format("已复制 %lld 项，%lld 项失败，Ctrl+Z 撤销", done, failed)
                            : Localization::format("已复制 %lld 项，Ctrl+Z 撤销", done);
    else if (deleted > 0)
        status = failed > 0
            ? Localization::format("已移动 %lld 项（%lld 项已从原磁盘删除原件），%lld 项失败，Ctrl+Z 撤销", done,
                                   deleted, failed)
            : Localization::format("已移动 %lld 项（%lld 项已从原磁盘删除原件），Ctrl+Z 撤销", done, deleted);
    else
        status = failed > 0 ? Localization::format("已移动 %lld 项，%lld 项失败，Ctrl+Z 撤销", done, failed)
                            : Localization::format("已移动 %lld 项，Ctrl+Z 撤销", done);
    // Failures were reported on their own; a redone transfer says so.
    showStatus(done > 0 ? StepStatusTexts::after(run->step, status) : status);
}

void AppState::registerTransferUndo(UndoManager* manager, const std::shared_ptr<const TransferRun>& run)
{
    if (!manager)
        return;
    if (manager->isUndoing() || manager->isRedoing()) {
        // The transfer ended inside another step's modal question: filed now,
        // it would land on the wrong stack.
        QPointer<UndoManager> later = manager;
        // Tries again from the event loop until the manager is idle. If the manager is destroyed
        // meanwhile, the guarded pointer is null and the next try returns at the top.
        QTimer::singleShot(0, this, [this, later, run] { registerTransferUndo(later, run); });
        return;
    }
    manager->registerUndo(this, [this, run] { undoTransfer(run); });
    manager->setActionName(actionName(run->move));
}


// ---------------------------------------------------------------------------
// Undo and redo

// What an undo of a transfer finds on disk before asking anything.
struct AppState::TransferUndoCheck {
    QSet<QString> kept;   // destinations that stay: their source place is taken again
    QStringList blocked;  // the same, in order, for the report
    QStringList copies;   // copies to go to the Trash, once confirmed
    QStringList putBack;  // where the files the copies replaced come back
};

// Gathered on the worker and reported on the main thread. An item counts as undone once: a direct
// move when it is moved back, any other when its copy reaches the Trash, so bringing back its
// source adds nothing.
struct AppState::TransferUndoOutcome {
    qsizetype undone = 0;
    QStringList blocked;
    QList<Failure> trashFailures;
    QList<Failure> putBackFailures;
    QList<Failure> restoreFailures;
};

// Items whose source was removed after a copy across volumes; a source
// place taken again blocks its item: the copy stays, nothing is replaced.
AppState::TransferUndoCheck AppState::checkTransferUndo(const std::vector<TransferredItem>& done)
{
    AppState::TransferUndoCheck check;
    for (const TransferredItem& item : done) {
        // Concerns items that were copied and then had their source removed. Direct moves are not
        // checked here; moveBack deals with them and reports its own failures.
        if ((item.sourceInTrash || item.sourceDeleted) && exists(item.source)) {
            check.blocked << item.destination;
            check.kept.insert(item.destination);
        }
    }
    for (const TransferredItem& item : done) {
        // Direct moves have no copy to trash, and a destination that no longer exists is passed
        // over.
        if (!item.movedDirectly && !check.kept.contains(item.destination) && exists(item.destination))
            check.copies << item.destination;
        // A replaced file comes back just where the copy gives up its place. An entry whose
        // trashed path equals the original has nothing to bring back.
        if (item.replaced && !check.kept.contains(item.destination) && item.replaced->trashed != item.replaced->original)
            check.putBack << item.replaced->original;
    }
    return check;
}

// The order protects the files: sources come back first, then the album entries follow, then the
// copies go to the Trash, and last the files they had replaced return to the freed places.
// Trashing before restoring could leave an item with neither its source nor its copy in place.
AppState::TransferUndoOutcome AppState::performTransferUndo(const std::vector<TransferredItem>& done,
                                                            TransferUndoCheck check, DatabaseManager* database)
{
    AppState::TransferUndoOutcome out;
    out.blocked = check.blocked;
    QSet<QString>& kept = check.kept;
    QSet<QString> restored;
    for (const TransferredItem& item : done) {
        // Skips plain copies and direct moves, which have no removed source to restore, and the
        // items blocked by the check.
        if (!(item.sourceInTrash || item.sourceDeleted) || check.blocked.contains(item.destination))
            continue;
        if (const std::optional<FileOperations::Error> error = restoreMovedSource(item)) {
            out.restoreFailures.append({item.destination, *error});
            // The copy may be the last good version, so it joins the kept ones and is spared by
            // both the trashing and the put-back below.
            kept.insert(item.destination);
        } else {
            restored.insert(item.source);
        }
    }

    std::vector<TransferredItem> direct;
    std::copy_if(done.cbegin(), done.cend(), std::back_inserter(direct),
                 [](const TransferredItem& item) { return item.movedDirectly; });
    if (!direct.empty()) {
        const FileOperations::PutBackResult back = FileOperations::moveBack(direct);
        out.putBackFailures.append(QList<Failure>(back.failed.cbegin(), back.failed.cend()));
        for (const QString& source : back.restored)
            restored.insert(source);
        out.undone += back.restored.size();
    }

    std::vector<DatabaseManager::PathMove> moves;
    // Entries are pointed back for sources that really returned. Plain copies are not among them,
    // so their album entries stay as they are.
    for (const TransferredItem& item : done) {
        if (restored.contains(item.source))
            moves.push_back({item.destination, item.source});
    }
    repointMovedAlbums(database, moves);

    QStringList toTrash;
    // The list was made before the restores; copies whose source could not be brought back have
    // joined kept since and are filtered out here.
    for (const QString& copy : std::as_const(check.copies)) {
        if (!kept.contains(copy))
            toTrash << copy;
    }
    if (!toTrash.isEmpty()) {
        const FileOperations::TrashResult trashed = FileOperations::trash(toTrash);
        out.trashFailures = QList<Failure>(trashed.failed.cbegin(), trashed.failed.cend());
        out.undone += qsizetype(trashed.trashed.size());
    }

    std::vector<FileOperations::TrashedItem> replaced;
    for (const TransferredItem& item : done) {
        // Tested again for the same reason: a kept copy still occupies the place the replaced file
        // would return to.
        if (item.replaced && !kept.contains(item.destination) && item.replaced->trashed != item.replaced->original)
            replaced.push_back(*item.replaced);
    }
    if (!replaced.empty()) {
        const FileOperations::PutBackResult back = FileOperations::putBack(replaced);
        out.putBackFailures.append(QList<Failure>(back.failed.cbegin(), back.failed.cend()));
    }
    return out;
}

// Works in two jobs with a question between them: the check on the worker, the confirmation on the
// main thread, then the changes on the worker again. The transferring flag stays up throughout, so
// no paste can start in between.
void AppState::undoTransfer(const std::shared_ptr<const TransferRun>& run)
{
    // Undoing beside a running transfer could take items it is still
    // writing: the step stays for later.
    if (deferWhileFilesChange())
        return;
    const bool move = run->move;
    // The work ends after this step returned: the inverse, or the step itself
    // when declined, is filed where registrations made now would land.
    std::optional<UndoManager::Stack> inverse;
    std::optional<UndoManager::Stack> origin;
    if (m_undoManager) {
        inverse = m_undoManager->stackForRegistration();
        // During an undo, registrations land on the redo stack, so inverse is Redo and origin is
        // Undo; in a redo it is the other way round.
        origin = *inverse == UndoManager::Stack::Redo ? UndoManager::Stack::Undo : UndoManager::Stack::Redo;
    }
    // Looking at the items, like changing them, can wait on a slow disk.
    setTransferring(true);
    m_fileWork->run(this, [run] { return checkTransferUndo(run->done); },
                    [this, run, move, inverse, origin](const TransferUndoCheck& check) {
        // Asked when copies would go to the Trash. A move within one volume has none and is undone
        // without a question.
        if (!check.copies.isEmpty() && !m_deps.prompts->confirmUndoCopy(check.copies, check.putBack)) {
            setTransferring(false);
            // The manager has already taken this step off its stack; filing it again at its origin
            // lets the same key offer it once more.
            fileUndoStep(origin, [this, run] { undoTransfer(run); }, actionName(move));
            showStatus(move ? Localization::text("已取消撤销移动，可再按 Ctrl+Z 撤销")
                            : Localization::text("已取消撤销复制，可再按 Ctrl+Z 撤销"));
            return;
        }
        // The check is copied into the job because the reference ends with this callback, before
        // the worker is done.
        m_fileWork->run(this, [run, check, database = m_deps.database] {
            return performTransferUndo(run->done, check, database);
        }, [this, run, inverse](const TransferUndoOutcome& out) { finishTransferUndo(run, out, inverse); });
    });
}

void AppState::finishTransferUndo(const std::shared_ptr<const TransferRun>& run, const TransferUndoOutcome& out,
                                  const std::optional<UndoManager::Stack>& inverse)
{
    setTransferring(false);
    const bool move = run->move;
    if (!out.trashFailures.isEmpty())
        m_deps.prompts->reportTrashFailures(out.trashFailures);
    if (!out.putBackFailures.isEmpty())
        m_deps.prompts->reportPutBackFailures(out.putBackFailures);
    if (!out.blocked.isEmpty() || !out.restoreFailures.isEmpty())
        m_deps.prompts->reportKeptCopies(out.blocked, out.restoreFailures);

    const QStringList sources = run->sources;
    const QString folder = run->folder;
    // The redo gets the original sources and folder rather than the items done, so it plans from
    // the beginning and may ask about conflicts again.
    fileUndoStep(inverse, [this, sources, folder, move] { redoTransfer(sources, folder, move); }, actionName(move));

    // After a move the files are back at their sources and are selected there; an undone copy
    // leaves nothing to select.
    reloadSelecting(move ? run->sources : QStringList());

    // The redo key is named just when the inverse went to the redo stack. Without an undo manager
    // inverse is empty, compares unequal, and the plain text is shown.
    if (out.undone < 1)
        showStatus(move ? Localization::text("没有撤销移动") : Localization::text("没有撤销复制"));
    else if (inverse == UndoManager::Stack::Redo)
        showStatus(move ? Localization::format("已撤销移动 %lld 项，Ctrl+Shift+Z 重做", out.undone)
                        : Localization::format("已撤销复制 %lld 项，Ctrl+Shift+Z 重做", out.undone));
    else
        showStatus(move ? Localization::format("已撤销移动 %lld 项", out.undone)
                        : Localization::format("已撤销复制 %lld 项", out.undone));
}

void AppState::redoTransfer(const QStringList& sources, const QString& folder, bool move)
{
    // A second transfer must not run beside the first: the step stays for later.
    if (deferWhileFilesChange())
        return;
    // Goes through the ordinary paste, so thresholds, conflicts and volumes are looked at again,
    // and finishTransfer registers a new undo for what this run really did.
    paste(sources, folder, move, {});
}
