/*
 * Copies or moves items into a folder in two steps, and moves them back. planTransfer settles a
 * target for each source, asking the resolver about conflicts; executeTransfer then carries the
 * plan out item by item, by rename where it can and otherwise by copying and then removing the
 * source. The Trash takes replaced items and moved originals, so a failed replacement can be put
 * back. Item failures are collected in the result and do not stop the run, while cancelling does.
 */
#include "Services/FileOperations+Private.h"

#include "Platform/FreedesktopTrash.h"
#include "Platform/PosixFile.h"
#include "Platform/QuitSignals.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace FileOperations {

namespace {

// A folder that already ends in "/", such as the root, gets no second slash.
QString join(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Compares with a closing slash, so /a/bc is not taken to lie in /a/b. A path counts as within
// itself.
bool isWithin(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

QString resolvedFolder(const QString& folder)
{
    PosixFile::probe(folder);
    const QString real = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; the cleaned path then stands in
    // for it, so that two missing folders do not compare equal as empty strings.
    return real.isEmpty() ? QDir::cleanPath(folder) : real;
}

} // namespace

TransferPlan planTransfer(const QStringList& sources, const QString& folder, bool move,
                          const ConflictResolver& resolve)
{
    TransferPlan result;
    const QString destination = QDir::cleanPath(folder);
    // Decided on real paths too, so a link to the source's folder or into the
    // source cannot make a folder copy itself.
    const QString realDestination = resolvedFolder(destination);
    // Targets promised earlier in this call. Nothing has been written yet, so the disk alone
    // cannot show that two sources want the same name: with /a/x and /b/x going to /c, the second
    // finds /c/x free on disk but reserved here.
    QSet<QString> reserved;

    for (const QString& rawSource : sources) {
        const QString source = QDir::cleanPath(rawSource);
        const QString name = PosixFile::nameOf(source);
        const QString sourceFolder = PosixFile::parentOf(source);
        const QString realSource = PosixFile::realItemPath(source);

        if (isWithin(destination, source) || isWithin(realDestination, realSource)) {
            result.failed.push_back({source, OperationError::intoItself(name)});
            continue;
        }
        if (sourceFolder == destination || resolvedFolder(sourceFolder) == realDestination) {
            // Moving an item to where it already lies is no work and no failure, so it is left out
            // silently. Copying it there makes a duplicate under a free name.
            if (move)
                continue;
            const QString target = uniqueURL(destination, name, true, reserved);
            reserved.insert(target);
            result.plan.push_back({source, target, false});
            continue;
        }
        const QString target = join(destination, name);
        if (!PosixFile::exists(target) && !reserved.contains(target)) {
            reserved.insert(target);
            result.plan.push_back({source, target, false});
            continue;
        }
        const auto choice = resolve ? resolve(source, target) : std::nullopt;
        // No resolver, or no answer from it, cancels the whole plan. Items planned before this
        // point are still in the result, so callers have to check `cancelled` first.
        if (!choice) {
            result.cancelled = true;
            return result;
        }
        switch (*choice) {
        case ConflictChoice::Skip:
            break;
        case ConflictChoice::Replace:
            // Replacing is meant for an item already on disk. If the target is reserved, trashing
            // it at run time would remove what an earlier source has just put there, so this one
            // gets a numbered name.
            if (!reserved.contains(target)) {
                reserved.insert(target);
                result.plan.push_back({source, target, true});
                break;
            }
            [[fallthrough]]; // an earlier source of this call goes there
        case ConflictChoice::KeepBoth: {
            const QString numbered = uniqueURL(destination, name, false, reserved);
            reserved.insert(numbered);
            result.plan.push_back({source, numbered, false});
            break;
        }
        }
    }
    return result;
}

TransferResult executeTransfer(const std::vector<TransferPlanItem>& plan, bool move,
                               std::optional<NoTrashMoveMode> noTrashMode, const CancellationToken& token,
                               const TransferProgressCallback& progress, const TransferItemDone& itemDone)
{
    TransferResult result;
    const auto bin = currentTrash();
    TransferProgress state;
    state.itemCount = int(plan.size());
    // Receives the bytes added since the last call and sums them over the whole run. Renamed items
    // add nothing, so bytesCopied covers copied data only.
    auto bytesWritten = [&](qint64 bytes) {
        state.bytesCopied += bytes;
        QuitSignals::noteProgress();
        if (progress)
            progress(state);
    };

    for (size_t index = 0; index < plan.size(); ++index) {
        if (token.isCancelled()) {
            result.cancelled = true;
            break;
        }
        const TransferPlanItem& item = plan[index];
        state.itemIndex = int(index);
        QuitSignals::noteProgress();
        if (progress)
            progress(state);
        const QString name = PosixFile::nameOf(item.source);
        const QString destinationName = PosixFile::nameOf(item.destination);
        // Asks about the parent folder because the destination itself need not exist yet.
        bool direct = move && sameVolume(item.source, PosixFile::parentOf(item.destination));

        // Trashing a folder that holds the source would take the source along.
        if (item.replaceExisting && PosixFile::exists(item.destination)
            && isWithin(PosixFile::realItemPath(item.source), PosixFile::realItemPath(item.destination))) {
            result.failed.push_back({item.source, OperationError::replaceFailed(destinationName)});
            continue;
        }
        // Replace: the item in the way goes to the Trash right before the new
        // one takes its name (for a copy, once the copy is whole), or nothing
        // happens.
        std::optional<TrashedItem> replaced;
        // Tells a refused trashing apart from a failed copy, since copyItem hands back just one
        // error for both.
        bool replaceRefused = false;
        auto trashReplaced = [&]() -> int {
            if (!PosixFile::exists(item.destination))
                return 0;
            const auto moved = bin->moveToTrash(item.destination);
            if (!moved.ok()) {
                replaceRefused = true;
                // Must not be 0, which would mean the name is free to take; EIO stands in when no
                // error code is given.
                return moved.error ? moved.error : EIO;
            }
            // Without a path in the Trash the item cannot be put back later, so `replaced` stays
            // unset.
            if (!moved.trashed.isEmpty())
                replaced = TrashedItem{item.destination, moved.trashed};
            return 0;
        };

        std::optional<Error> failure;
        std::optional<QString> leftover;
        QString destination = item.destination;
        // A rename here refuses an occupied name, so the old item has to leave first. A copy
        // instead runs trashReplaced from inside copyItem, after the data is written.
        if (direct && item.replaceExisting && trashReplaced() != 0) {
            result.failed.push_back({item.source, OperationError::replaceFailed(destinationName)});
            continue;
        }
        if (direct) {
            const int e = PosixFile::renameNoReplace(item.source, item.destination);
            if (e == 0) {
                result.done.push_back({item.source, item.destination, true, std::nullopt, replaced, false});
                if (itemDone)
                    itemDone(result.done.back());
                continue;
            }
            // Something took the name after the check or the trashing. It is not overwritten, and
            // the item fails. With EXDEV `failure` stays unset and the copy below takes over;
            // trashReplaced may then run a second time, finds nothing in the way and keeps the
            // first `replaced`.
            if (e == EEXIST)
                failure = OperationError::destinationExists(destinationName);
            else if (e != EXDEV)
                failure = SystemError(e);
            // EXDEV: one device but two mounts (a bind mount); copy instead.
            direct = false;
        }
        if (!failure) {
            // A name taken while the copy was written costs it only its name:
            // it goes in under the next free one.
            auto outcome = detail::copyItem(item.source, item.destination, token, bytesWritten,
                                            AtomicFileWriter::Naming::unique,
                                            item.replaceExisting ? std::function<int()>(trashReplaced)
                                                                 : std::function<int()>());
            if (replaceRefused) {
                result.failed.push_back({item.source, OperationError::replaceFailed(destinationName)});
                continue;
            }
            if (outcome.error) {
                failure = outcome.error;
                leftover = outcome.leftover;
            } else {
                // May differ from the planned destination because of the unique naming, so the
                // steps below use this path.
                destination = outcome.finalPath;
            }
        }

        if (failure) {
            bool replacedInTrash = false;
            // Returns the replaced item to its place after a failure. If that does not work
            // either, the error tells the user that it is still in the Trash.
            if (replaced)
                replacedInTrash = putBack({*replaced}).restored.isEmpty();
            result.failed.push_back({item.source, OperationError::transferFailed(name, detail::reasonOf(*failure),
                                                                                 leftover, replacedInTrash)});
            // A cancelled copy also arrives here as a failure, so the token decides whether the
            // run ends or goes on to the next item.
            if (token.isCancelled()) {
                result.cancelled = true;
                break;
            }
            continue;
        }

        // The source goes only now that its copy lies whole under its name.
        TransferredItem done{item.source, destination, false, std::nullopt, replaced, false};
        if (move) {
            const auto trashed = bin->moveToTrash(item.source);
            if (trashed.ok()) {
                done.sourceInTrash = trashed.trashed.isEmpty() ? item.source : trashed.trashed;
            } else if (trashed.noTrashOnVolume && noTrashMode) {
                // Only a volume without a Trash lets the source go this way.
                try {
                    if (*noTrashMode == NoTrashMoveMode::deleteOriginal) {
                        removeVerifiedOriginal(item.source, destination);
                        done.sourceDeleted = true;
                    } else {
                        done.sourceInTrash = backupToLocalTrashThenRemove(item.source, destination);
                    }
                } catch (const OperationError& e) {
                    result.failed.push_back({item.source, OperationError::originalNotRemoved(
                                                              name, detail::reasonOf(Error(e)))});
                } catch (const SystemError& e) {
                    result.failed.push_back(
                        {item.source, OperationError::originalNotRemoved(name, e.errorDescription())});
                }
            } else {
                // The copy stays where it is even when the original cannot be removed. Such an
                // item is listed in `failed` and, below, in `done` as well, so the two lists may
                // overlap.
                result.failed.push_back({item.source, OperationError::originalNotTrashed(name)});
            }
        }
        result.done.push_back(done);
        if (itemDone)
            itemDone(done);
    }
    return result;
}

// Renames items from their destination to the source path they came from. One failure does not
// stop the rest, and `restored` lists the original paths.
PutBackResult moveBack(const std::vector<TransferredItem>& items)
{
    PutBackResult result;
    for (const TransferredItem& item : items) {
        const QString name = PosixFile::nameOf(item.source);
        if (PosixFile::exists(item.source)) {
            result.failed.push_back({item.source, OperationError::destinationExists(name)});
            continue;
        }
        // An item may still appear at the source path after the check above; the rename then gives
        // EEXIST instead of overwriting it.
        const int e = PosixFile::renameNoReplace(item.destination, item.source);
        if (e == 0)
            result.restored << item.source;
        else if (e == EEXIST)
            result.failed.push_back({item.source, OperationError::destinationExists(name)});
        else
            result.failed.push_back({item.source, SystemError(e)});
    }
    return result;
}

} // namespace FileOperations
