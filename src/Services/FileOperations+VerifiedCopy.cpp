/*
 * Copies items, compares each copy with its source, and lets an original be deleted only after
 * that comparison. The detail functions return errors as values, so callers can first clean up a
 * Trash record and then turn the value into an exception. A backup goes through a fixed order:
 * reserve a Trash entry, tell the caller its name, copy, compare, flush to disk, and only then
 * remove the original. Restoring runs the other way, by rename on one volume and by verified copy
 * across volumes. The Trash object is shared with the rest of the namespace through
 * currentTrash().
 */
#include "Services/FileOperations+Private.h"

#include "Platform/CopyEngine.h"
#include "Platform/FreedesktopTrash.h"
#include "Platform/PosixFile.h"
#include "Utilities/Localization.h"
#include "Utilities/SystemErrorText.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace FileOperations {

namespace detail {

// Write refusals keep the system's own wording inside the text, so EACCES and EROFS can still be
// told apart. ENOSPC and EDQUOT share one fixed text without it.
QString copyFailureReason(int code)
{
    switch (code) {
    case EPERM:
    case EACCES:
    case EROFS:
        return Localization::fill(Localization::text("目标位置拒绝写入（%@）", "reason"), {}, {SystemErrorText::of(code)});
    case ENOENT:
        return Localization::text("找不到要复制的项目，可能已被移动或删除", "reason");
    case EEXIST:
        return Localization::text("目标位置已有同名项目", "reason");
    case ENOSPC:
    case EDQUOT:
        return Localization::text("目标磁盘空间不足", "reason");
    default:
        return Localization::fill(Localization::text("复制时出错（%@）", "reason"), {}, {SystemErrorText::of(code)});
    }
}

CopyOutcome copyItem(const QString& source, const QString& target, const CancellationToken& token,
                     const std::function<void(qint64)>& progress, AtomicFileWriter::Naming naming,
                     const std::function<int()>& beforePlacing)
{
    CopyOutcome outcome;
    // With a `beforePlacing` hook an existing target is not refused here but goes on to the
    // engine.
    if (!beforePlacing && PosixFile::exists(target)) {
        outcome.error = OperationError::destinationExists(PosixFile::nameOf(target));
        return outcome;
    }
    const CopyEngine::Result result = CopyEngine::copy(source, target, token, progress, naming, beforePlacing);
    outcome.finalPath = result.finalPath;
    // An unset optional means nothing was left behind, so an empty path must not be stored.
    if (!result.leftover.isEmpty())
        outcome.leftover = result.leftover;
    if (result.error != 0)
        outcome.error = OperationError::copyFailed(copyFailureReason(result.error));
    return outcome;
}

QString reasonOf(const Error& error)
{
    if (const auto* op = std::get_if<OperationError>(&error); op && op->kind() == OperationError::Kind::CopyFailed)
        return op->reason();
    return errorDescription(error);
}

// Throws the concrete type, so handlers for OperationError, SystemError or their base FileError
// all work. The variant has just two alternatives: when the first does not match, std::get finds
// the second.
void rethrow(const Error& error)
{
    if (const auto* op = std::get_if<OperationError>(&error))
        throw *op;
    throw std::get<SystemError>(error);
}

} // namespace detail

namespace {

// Works from lstat data and folder listings and does not read file contents. Whatever cannot be
// examined counts as a mismatch, which keeps the original from being removed.
bool matches(const QByteArray& source, const QByteArray& copy)
{
    struct stat a, b;
    // lstat does not follow links, so a link is compared as a link and a dangling one can still
    // match.
    if (::lstat(source.constData(), &a) != 0 || ::lstat(copy.constData(), &b) != 0)
        return false;
    if ((a.st_mode & S_IFMT) != (b.st_mode & S_IFMT))
        return false;
    if (S_ISREG(a.st_mode))
        return a.st_size == b.st_size;
    if (!S_ISDIR(a.st_mode))
        return true;
    DIR* dir = ::opendir(source.constData());
    if (!dir)
        return false;
    bool result = true;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // Without the reset, a value left by an earlier call would turn a normal end into a
        // mismatch.
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                result = false;
            break;
        }
        const char* name = entry->d_name;
        if (!std::strcmp(name, ".") || !std::strcmp(name, "..") || !std::strncmp(name, "._", 2))
            continue;
        // Each level keeps its folder open while it descends, so a tree 50 folders deep holds 50
        // descriptors. A mismatch breaks out instead of returning, so that closedir still runs.
        if (!matches(source + '/' + name, copy + '/' + name)) {
            result = false;
            break;
        }
    }
    ::closedir(dir);
    return result;
}

// The copy must be another item than the original and lie outside it, or
// removing the original would take the copy with it.
bool isSeparateCopy(const QString& item, const QString& copy)
{
    struct stat a, b;
    if (PosixFile::lstatPath(item, &a) != 0 || PosixFile::lstatPath(copy, &b) != 0)
        return false;
    // The same device and inode mean one item reached by two names, such as the same path passed
    // twice.
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return false;
    const QString realItem = PosixFile::realItemPath(item);
    const QString realCopy = PosixFile::realItemPath(copy);
    // The added slash limits the test to real children: for the item /a/b, /a/b/c is refused but
    // /a/bc passes.
    return realCopy != realItem && !realCopy.startsWith(realItem + QLatin1Char('/'));
}

// Reserves an entry in the user's own Trash, lets the caller note it, and
// copies the item there. On any failure the entry's record goes again, so
// no record points at nothing.
QString copyIntoReservedHomeEntry(FreedesktopTrash& bin, const QString& item,
                                  const std::function<int(const QString& backup)>& reserved)
{
    const auto reservedEntry = bin.reserveHomeEntry(item);
    // No name means no entry was reserved. EIO stands in when the error is 0, so the exception
    // does not carry a success code.
    if (reservedEntry.trashed.isEmpty())
        throw SystemError(reservedEntry.error ? reservedEntry.error : EIO);
    const QString backup = reservedEntry.trashed;
    // A nonzero return from the caller stops the backup. Nothing has been copied yet, so the
    // record is all there is to take back.
    if (const int e = reserved ? reserved(backup) : 0) {
        bin.forgetTrashed(backup);
        throw SystemError(e);
    }
    const auto outcome = detail::copyItem(item, backup, CancellationToken::never(), {});
    if (outcome.error) {
        // Nothing partial carries the backup's name, so its record goes too.
        bin.forgetTrashed(backup);
        detail::rethrow(*outcome.error);
    }
    return backup;
}

} // namespace

void copyItemSkippingMACL(const QString& source, const QString& target, const CancellationToken& token,
                          const std::function<void(qint64)>& progress)
{
    const auto outcome = detail::copyItem(source, target, token, progress);
    if (outcome.error)
        detail::rethrow(*outcome.error);
}

// Paths are encoded once here. Below this point matches() appends the raw bytes from readdir, so
// entry names do not pass through QString.
bool copyMatches(const QString& source, const QString& copy)
{
    return matches(PosixFile::encoded(source), PosixFile::encoded(copy));
}

void removeVerifiedOriginal(const QString& item, const QString& verifiedCopy)
{
    // Both tests are needed: an item passed as its own copy matches itself, and only the second
    // test stops it from being deleted.
    if (!copyMatches(item, verifiedCopy) || !isSeparateCopy(item, verifiedCopy))
        throw OperationError::verifyFailed(PosixFile::nameOf(verifiedCopy));
    // The copy must be on disk before the only other version goes.
    if (int e = PosixFile::syncTree(verifiedCopy))
        throw SystemError(e);
    if (int e = PosixFile::removeTree(item))
        throw SystemError(e);
}

QString backupToLocalTrashThenRemove(const QString& item, const QString& verifiedCopy,
                                     const std::function<int(const QString& backup)>& reserved)
{
    // `verifiedCopy` only gates the start. The backup is made from `item`, and removal is judged
    // against that backup. If the removal throws, the backup and its record stay in the Trash.
    if (!copyMatches(item, verifiedCopy))
        throw OperationError::verifyFailed(PosixFile::nameOf(verifiedCopy));
    const QString backup = copyIntoReservedHomeEntry(*currentTrash(), item, reserved);
    removeVerifiedOriginal(item, backup);
    return backup;
}

QString trashOrBackupToLocalTrash(const QString& item, const std::function<int(const QString& backup)>& reserved)
{
    const auto moved = currentTrash()->moveToTrash(item);
    // An empty place means the item was moved but its new path is unknown. Returning `item` itself
    // marks that, and restoreFromTrash reports such a pair as missing.
    if (moved.ok())
        return moved.trashed.isEmpty() ? item : moved.trashed;
    // The item serves as its own verified copy, so the first comparison is with itself. The one
    // that counts is made later, against the backup.
    if (moved.noTrashOnVolume)
        return backupToLocalTrashThenRemove(item, item, reserved);
    throw SystemError(moved.error);
}

QString keepInTrash(const QString& item, const std::function<int(const QString& trashed)>& reserved)
{
    const auto bin = currentTrash();
    const auto linked = bin->linkIntoTrash(item, reserved);
    if (linked.ok() && !linked.trashed.isEmpty())
        return linked.trashed;
    // Only a missing Trash on the volume leads on to the copy. Other failures end here, as does a
    // success without a name, which becomes EIO.
    if (!linked.noTrashOnVolume)
        throw SystemError(linked.error ? linked.error : EIO);
    // No link can reach a Trash: a verified copy in the user's own.
    const QString backup = copyIntoReservedHomeEntry(*bin, item, reserved);
    // The sync result is kept rather than thrown at once, so that a flush error and a mismatch
    // share the cleanup below. The flush error is the one reported if both occur.
    const int synced = PosixFile::syncTree(backup);
    if (!copyMatches(item, backup) || synced != 0) {
        // Our own copy, never the only version of anything.
        PosixFile::removeTree(backup);
        bin->forgetTrashed(backup);
        if (synced != 0)
            throw SystemError(synced);
        throw OperationError::verifyFailed(PosixFile::nameOf(backup));
    }
    return backup;
}

// The record is dropped only after the content is gone, so whatever could not be removed keeps its
// record. A failure is not reported.
void dropKeptInTrash(const QString& trashed)
{
    // The item still lies where it was: only the Trash's own link or copy
    // and its record go.
    if (PosixFile::removeTree(trashed) == 0)
        currentTrash()->forgetTrashed(trashed);
}

void restoreFromTrash(const QString& current, const QString& place)
{
    if (QDir::cleanPath(current) == QDir::cleanPath(place) || !PosixFile::exists(current))
        throw OperationError::missingInTrash(PosixFile::nameOf(place));
    // Asks about the parent folder because `place` itself should not exist yet. A rename cannot
    // cross volumes, so the item is copied back there and the one in the Trash stays.
    if (!sameVolume(current, PosixFile::parentOf(place))) {
        restoreDeletedOriginal(current, place);
        return;
    }
    // putBack reports through lists instead of throwing, so its single failure is turned back into
    // an exception here.
    const PutBackResult result = putBack({TrashedItem{place, current}});
    if (!result.restored.isEmpty())
        return;
    if (!result.failed.empty())
        detail::rethrow(result.failed.front().error);
    throw OperationError::missingInTrash(PosixFile::nameOf(place));
}

void restoreDeletedOriginal(const QString& backup, const QString& place)
{
    if (PosixFile::exists(place))
        throw OperationError::destinationExists(PosixFile::nameOf(place));
    copyItemSkippingMACL(backup, place);
    // The backup goes first because the comparison walks its first argument: an entry missing from
    // `place` is found, an extra one is not.
    if (!copyMatches(backup, place))
        throw OperationError::verifyFailed(PosixFile::nameOf(place));
}

} // namespace FileOperations
