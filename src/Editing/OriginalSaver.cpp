#include "Editing/OriginalSaver.h"

#include "Editing/ReplacementJournal.h"
#include "Utilities/DerivedName.h"
#include "Platform/PosixFile.h"
#include "Platform/QuitSignals.h"
#include "Platform/StateDirectory.h"
#include "Services/FileOperations.h"
#include "Utilities/Localization.h"
#include "Utilities/SystemErrorText.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OriginalSaver {

namespace {

EditSaveResult trashFailed(const FileOperations::FileError& e)
{
    return EditSaveResult::failure(Localization::format("无法移动原图到废纸篓：%@", e.errorDescription()));
}

EditSaveResult placeFailed(int error)
{
    return EditSaveResult::failure(Localization::format("写入失败：%@", SystemErrorText::of(error)));
}

// The record lies in the state folder, not beside the photo: that folder
// and why it refused are what the user can mend.
EditSaveResult recordFailed(int error)
{
    return EditSaveResult::failure(Localization::format("无法在状态文件夹“%@”中记下这次替换（%@），原图未改动",
                                                        StateDirectory::path(), SystemErrorText::of(error)));
}

std::function<void(Step)>& stepHook()
{
    static std::function<void(Step)> hook;
    return hook;
}

void reach(Step step)
{
    QuitSignals::noteProgress();
    if (stepHook())
        stepHook()(step);
}

// The new name reaches the disk with the folder.
void syncFolder(const QString& folder)
{
    const int fd = ::open(PosixFile::encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void setStepHook(std::function<void(Step)> hook)
{
    stepHook() = std::move(hook);
}

EditSaveResult replaceReturningTrashedOriginal(const QString& original, const QString& desiredName,
                                               const EditedFileWriter::Encode& writer,
                                               const std::function<QString(int n)>& nameFor)
{
    const QString folder = PosixFile::parentOf(original);
    struct stat st {};
    const bool found = PosixFile::lstatPath(original, &st) == 0;
    const mode_t mode = found ? (st.st_mode & 07777) : 0644;

    // Claimed until this function returns, so no scan of the folder takes it.
    const EditedFileWriter::Temporary temporary = EditedFileWriter::writeTemporary(folder, mode, writer);
    if (temporary.error)
        return EditSaveResult::failure(*temporary.error);
    auto removeTemporary = [&] { ::unlink(PosixFile::encoded(temporary.path).constData()); };
    reach(Step::written);

    if (desiredName == PosixFile::nameOf(original)) {
        // The same name: the original goes into the Trash as a second name
        // for the same file (or a verified copy), then the new file is
        // renamed over the name. At every moment the name holds a whole
        // picture, and the Trash holds the original from before the swap.
        // The record lets the next start take the original back out of the
        // Trash if this process dies before the rename.
        if (!found) {
            removeTemporary();
            return placeFailed(errno ? errno : ENOENT);
        }
        ReplacementJournal::Entry record;
        if (const int e = ReplacementJournal::Entry::begin(original, st.st_dev, st.st_ino, record)) {
            removeTemporary();
            return recordFailed(e);
        }
        reach(Step::recorded);
        QString kept;
        int unrecorded = 0;
        try {
            kept = FileOperations::keepInTrash(original, [&](const QString& trashed) {
                unrecorded = record.keptAt(trashed);
                if (unrecorded == 0)
                    reach(Step::reserved);
                return unrecorded;
            });
        } catch (const FileOperations::FileError& e) {
            removeTemporary();
            record.finish();
            return unrecorded ? recordFailed(unrecorded) : trashFailed(e);
        }
        reach(Step::kept);
        if (::rename(PosixFile::encoded(temporary.path).constData(), PosixFile::encoded(original).constData()) != 0) {
            const int error = errno;
            FileOperations::dropKeptInTrash(kept);
            removeTemporary();
            record.finish();
            return placeFailed(error);
        }
        syncFolder(folder);
        reach(Step::replaced);
        record.finish();
        reach(Step::finished);
        return EditSaveResult::written(original, kept);
    }

    // Another name: the new file takes it first, then the original goes to
    // the Trash, so a kill between the two leaves both, never neither.
    const QFileInfo desired(desiredName);
    const EditedFileWriter::Placed placed = EditedFileWriter::placeAtFirstFreeName(temporary.path, folder, [&](int n) {
        if (nameFor)
            return nameFor(n);
        return n == 0 ? desiredName : DerivedName::candidate(desired.completeBaseName(), QString(), n, desired.suffix());
    });
    if (placed.error)
        return placeFailed(placed.error);
    // A volume without a Trash: the original is copied into the user's, then
    // removed; the record lets the next start take back a copy whose
    // original a kill left in place.
    ReplacementJournal::Entry record;
    if (found) {
        if (const int e = ReplacementJournal::Entry::begin(original, st.st_dev, st.st_ino, record)) {
            ::unlink(PosixFile::encoded(placed.path).constData());
            return recordFailed(e);
        }
    }
    reach(Step::recorded);
    QString trashed;
    int unrecorded = 0;
    try {
        trashed = FileOperations::trashOrBackupToLocalTrash(original, [&](const QString& copy) {
            unrecorded = record.keptAt(copy);
            if (unrecorded == 0)
                reach(Step::reserved);
            return unrecorded;
        });
    } catch (const FileOperations::FileError& e) {
        // Only our new file goes: the original stays as it was.
        ::unlink(PosixFile::encoded(placed.path).constData());
        record.finish();
        return unrecorded ? recordFailed(unrecorded) : trashFailed(e);
    }
    reach(Step::kept);
    record.finish();
    reach(Step::finished);
    const bool located = QDir::cleanPath(trashed) != QDir::cleanPath(original);
    return EditSaveResult::written(placed.path, located ? std::optional<QString>(trashed) : std::nullopt);
}

} // namespace OriginalSaver
