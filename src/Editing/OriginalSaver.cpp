#include "Editing/OriginalSaver.h"

#include "Editing/DerivedName.h"
#include "Platform/PosixFile.h"
#include "Services/FileOperations.h"
#include "Utilities/Localization.h"
#include "Utilities/SystemErrorText.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace OriginalSaver {

EditSaveResult replaceReturningTrashedOriginal(const QString& original, const QString& desiredName,
                                               const EditedFileWriter::Encode& writer)
{
    const QString folder = PosixFile::parentOf(original);
    struct stat st {};
    const mode_t mode = PosixFile::lstatPath(original, &st) == 0 ? (st.st_mode & 07777) : 0644;

    const EditedFileWriter::Temporary temporary = EditedFileWriter::writeTemporary(folder, mode, writer);
    if (temporary.error)
        return EditSaveResult::failure(*temporary.error);
    auto removeTemporary = [&] { ::unlink(PosixFile::encoded(temporary.path).constData()); };

    QString trashed;
    try {
        trashed = FileOperations::trashOrBackupToLocalTrash(original);
    } catch (const FileOperations::FileError& e) {
        removeTemporary();
        return EditSaveResult::failure(Localization::format("无法移动原图到废纸篓：%@", e.errorDescription()));
    }

    const QFileInfo desired(desiredName);
    const EditedFileWriter::Placed placed = EditedFileWriter::placeAtFirstFreeName(temporary.path, folder, [&](int n) {
        return n == 0 ? desiredName : DerivedName::candidate(desired.completeBaseName(), QString(), n, desired.suffix());
    });
    if (placed.error) {
        try {
            FileOperations::restoreFromTrash(trashed, original);
        } catch (const FileOperations::FileError&) {
            // The original stays in the Trash, where the user can find it.
        }
        removeTemporary();
        return EditSaveResult::failure(Localization::format("写入失败：%@", SystemErrorText::of(placed.error)));
    }
    const bool located = QDir::cleanPath(trashed) != QDir::cleanPath(original);
    return EditSaveResult::written(placed.path, located ? std::optional<QString>(trashed) : std::nullopt);
}

} // namespace OriginalSaver
