#include "App/State/AppState.h"

#include "Services/FolderScanner.h"

#include <QDir>
#include <QFileInfo>

bool AppState::listSavedCopy(const QString& path)
{
    if (m_isShutDown || m_currentAlbum || !m_currentFolder)
        return false;
    if (QDir::cleanPath(QFileInfo(path).absolutePath()) != QDir::cleanPath(*m_currentFolder))
        return false;
    // One file the save has just placed in this folder: its attributes are
    // read at once, where a listing would read the whole folder again.
    std::optional<ImageRecord> record = FolderScanner::recordFor(path);
    if (!record)
        return false;
    const QHash<QString, qsizetype>& rowOfPath = imageRowOfPath();
    if (const auto found = rowOfPath.constFind(record->path); found != rowOfPath.constEnd()) {
        // Listed already: a file saved over in place (or put back by the
        // undo of that) takes its new time and size, and its sorted place,
        // now; the same version is left to the folder's next listing.
        const ImageRecord& listed = m_images.stored(*found);
        if (listed.fileSize == record->fileSize && listed.modifiedAt == record->modifiedAt)
            return false;
        // A crop changes the size in pixels too: one header, read now, so
        // the listing that follows keeps it (it keeps sizes of the same time).
        if (isImage(*record) && m_deps.pixelSizeReader) {
            if (const std::optional<QSize> size = m_deps.pixelSizeReader(record->path)) {
                record->width = size->width();
                record->height = size->height();
            }
        }
        // Moved as a rename moves it; the viewer on it learns the new time
        // and size from the sort.
        replaceListed(*found, *record);
        applyFilterAndSort();
        return true;
    }
    // Stored after the others and listed last; the lookups and the sorted
    // rows take this one row instead of being made again.
    const ImageRows images = m_images.withAdded(*record);
    const qsizetype added = images.storedCount() - 1;
    QList<qsizetype> rows = images.rows();
    rows.append(added);
    m_images = images.withRows(std::move(rows));
    if (m_imageRowOfPath)
        m_imageRowOfPath->insert(record->path, added);
    if (m_foldedNames.size() == size_t(added))
        m_foldedNames.push_back(record->filename.toCaseFolded());
    insertSortedRow(added);
    publishImages(m_images, false);
    applyFilterAndSort();
    return true;
}
