#pragma once

#include "Services/NoTrashMoveMode.h"

#include "Utilities/Cancellation.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class FreedesktopTrash;

// Every change the application makes to the user's files: Trash and put back,
// rename, new folder, free names, verified copies and copy/move transfers.
// Nothing here overwrites an existing item or deletes one for good unless a
// copy of it has just been compared equal. Items are absolute paths.
// Stateless and synchronous; callers choose the thread.
namespace FileOperations {

// Base of the errors thrown by the operations on one item.
class FileError : public std::exception {
public:
    virtual QString errorDescription() const = 0;
    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// The errors of the file operations, with their user texts.
class OperationError : public FileError {
public:
    enum class Kind {
        DestinationExists,
        MissingInTrash,
        IntoItself,
        ReplaceFailed,
        OriginalNotTrashed,
        CopyFailed,
        TransferFailed,
        VerifyFailed,
        OriginalNotRemoved,
    };

    static OperationError destinationExists(const QString& name);
    static OperationError missingInTrash(const QString& name);
    static OperationError intoItself(const QString& name);
    static OperationError replaceFailed(const QString& name);
    static OperationError originalNotTrashed(const QString& name);
    static OperationError copyFailed(const QString& reason);
    static OperationError transferFailed(const QString& name, const QString& reason,
                                         const std::optional<QString>& leftover, bool replacedInTrash);
    static OperationError verifyFailed(const QString& name);
    static OperationError originalNotRemoved(const QString& name, const QString& reason);

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    const QString& reason() const { return m_reason; }
    const std::optional<QString>& leftover() const { return m_leftover; }
    bool replacedInTrash() const { return m_replacedInTrash; }

    QString errorDescription() const override;

private:
    OperationError(Kind kind, const QString& name, const QString& reason = {})
        : m_kind(kind), m_name(name), m_reason(reason)
    {
    }

    Kind m_kind;
    QString m_name;
    QString m_reason;
    std::optional<QString> m_leftover;
    bool m_replacedInTrash = false;
};

// An error of the file system, passed on as it came: an errno value, or the
// item's volume having no Trash.
class SystemError : public FileError {
public:
    explicit SystemError(int code, bool noTrashOnVolume = false) : m_code(code), m_noTrash(noTrashOnVolume) {}

    int code() const { return m_code; }
    bool isNoTrashOnVolume() const { return m_noTrash; }
    QString errorDescription() const override;

private:
    int m_code;
    bool m_noTrash;
};

using Error = std::variant<OperationError, SystemError>;
QString errorDescription(const Error& error);

// One item an operation on several items failed to handle. `path` is the
// item to be trashed, the place a put back was to return to, or a
// transfer's source.
struct Failure {
    QString path;
    Error error;
    QString description() const { return errorDescription(error); }
};

// Where an item was and where it lies now. `trashed` equal to `original`
// means the place is not known; such an item cannot be put back.
struct TrashedItem {
    QString original;
    QString trashed;
    bool operator==(const TrashedItem&) const = default;
};

struct TrashResult {
    std::vector<TrashedItem> trashed;
    std::vector<Failure> failed;
};

struct PutBackResult {
    QStringList restored;
    std::vector<Failure> failed;
};

// The Trash used by every operation here: by default the freedesktop Trash of
// the current user (from HOME and XDG_DATA_HOME). Tests point it elsewhere.
void setTrash(std::shared_ptr<FreedesktopTrash> trash);
std::shared_ptr<FreedesktopTrash> currentTrash();

// --- Trash, put back, rename, new folder, free names ---------------------

// Items done so far, told after each one.
using ItemProgress = std::function<void(qsizetype done)>;

// Never throws; tries every item, unless `token` is cancelled: then the
// items not tried yet stay where they are and are in neither list.
TrashResult trash(const QStringList& paths, const CancellationToken& token = CancellationToken::never(),
                  const ItemProgress& progress = {});
PutBackResult putBack(const std::vector<TrashedItem>& items, const CancellationToken& token = CancellationToken::never(),
                      const ItemProgress& progress = {});

// `newName` is one path component. Returns the new path; throws FileError.
QString rename(const QString& path, const QString& newName);
// Creates one folder (no intermediate ones). Returns its path; throws FileError.
QString createFolder(const QString& parent, const QString& name);

// A free path in `folder` for `name`: the name itself (with " - 副本" before
// the extension when `copySuffix`), else " (2)", " (3)"… A path in `reserved`
// counts as taken. Creates nothing.
QString uniqueURL(const QString& folder, const QString& name, bool copySuffix,
                  const QSet<QString>& reserved = {});

// True only when both items can be read and lie on the same volume.
bool sameVolume(const QString& a, const QString& b);

// --- Verified copies and the local-Trash fallback ------------------------

// Copies an item to a target that must not exist (destinationExists, before
// anything is written); throws copyFailed with a reason by error number. The
// copy is written as a hidden temporary item beside the target and takes the
// target's name only whole and flushed; a failed copy removes its temporary
// item and leaves nothing at the target.
void copyItemSkippingMACL(const QString& source, const QString& target,
                          const CancellationToken& token = CancellationToken::never(),
                          const std::function<void(qint64)>& progress = {});

// Same type and, for files, same size; folders entry by entry (entries only
// in the copy and "._" entries are not looked at). Never throws.
bool copyMatches(const QString& source, const QString& copy);

// Removes `item` for good after `copyMatches(item, verifiedCopy)`; throws
// verifyFailed when they differ, and nothing is removed.
void removeVerifiedOriginal(const QString& item, const QString& verifiedCopy);

// Backs `item` up into the user's Trash (verified), then removes it. Returns
// the backup's path.
// `reserved`, when given, hears the backup's name before it is written.
QString backupToLocalTrashThenRemove(const QString& item, const QString& verifiedCopy,
                                     const std::function<int(const QString& backup)>& reserved = {});

// Moves `item` to the Trash, or on a volume without one into a verified
// backup in the user's Trash. Returns where it lies now.
// `reserved`: as for backupToLocalTrashThenRemove, where a backup is made.
QString trashOrBackupToLocalTrash(const QString& item,
                                  const std::function<int(const QString& backup)>& reserved = {});

// Puts `item` into the Trash while it stays where it is: a hard link with
// its record in the Trash of its volume, else (no Trash there, no hard links)
// a verified copy in the user's Trash. Returns where the Trash holds it;
// throws FileError and leaves nothing in the Trash on failure. A caller then
// renames a new version over the item's name, so the name always holds a
// whole file.
// `reserved`, when given, hears the Trash's name for it before it is there.
QString keepInTrash(const QString& item, const std::function<int(const QString& trashed)>& reserved = {});

// Takes back what `keepInTrash` put into the Trash, for a replacement that
// did not happen (the item is still in its place).
void dropKeptInTrash(const QString& trashed);

// Brings back an item from where `trashOrBackupToLocalTrash` put it.
void restoreFromTrash(const QString& current, const QString& place);

// Copies a backup back to `place` and verifies it; the backup stays.
void restoreDeletedOriginal(const QString& backup, const QString& place);

// --- Copy and move transfers ----------------------------------------------

enum class ConflictChoice { Replace, Skip, KeepBoth };

// What a move does with a source on a volume without a Trash once its copy is
// in place (the stored setting). Absent mode: such sources stay where they are.
using ::NoTrashMoveMode;

struct TransferPlanItem {
    QString source;
    QString destination;
    bool replaceExisting = false;
};

struct TransferredItem {
    QString source;
    QString destination;
    bool movedDirectly = false;
    std::optional<QString> sourceInTrash;
    std::optional<TrashedItem> replaced;
    bool sourceDeleted = false;
};

struct TransferResult {
    std::vector<TransferredItem> done;
    std::vector<Failure> failed;
    bool cancelled = false; // the token stopped the run; later items were not started
};

struct TransferPlan {
    std::vector<TransferPlanItem> plan;
    std::vector<Failure> failed;
    bool cancelled = false;
};

// Asked for each name conflict with the source and the taken target; nothing
// cancels the whole plan.
using ConflictResolver = std::function<std::optional<ConflictChoice>(const QString& source, const QString& target)>;

struct TransferProgress {
    int itemIndex = 0; // plan item being carried out
    int itemCount = 0;
    qint64 bytesCopied = 0; // by this run so far
};
// Called on the thread that runs the transfer, at each item and each written chunk.
using TransferProgressCallback = std::function<void(const TransferProgress&)>;

// Reads the file system only; never throws.
TransferPlan planTransfer(const QStringList& sources, const QString& folder, bool move,
                          const ConflictResolver& resolve);

// Told each item done as soon as it is (on the transfer's thread), the same
// that `TransferResult::done` lists at the end.
using TransferItemDone = std::function<void(const TransferredItem&)>;

// Carries out a plan item by item; an item that fails never stops the others.
// Copies are placed whole (a name taken while copying moves the copy to the
// next free name, which `TransferredItem::destination` then holds); a moved
// source goes only after its copy is in place. Never throws.
TransferResult executeTransfer(const std::vector<TransferPlanItem>& plan, bool move,
                               std::optional<NoTrashMoveMode> noTrashMode,
                               const CancellationToken& token = CancellationToken::never(),
                               const TransferProgressCallback& progress = {},
                               const TransferItemDone& itemDone = {});

// Undoes direct moves. Never throws.
PutBackResult moveBack(const std::vector<TransferredItem>& items);

} // namespace FileOperations
