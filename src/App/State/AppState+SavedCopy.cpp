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
    const std::optional<ImageRecord> record = FolderScanner::recordFor(path);
    // The folder's next listing finds it among the rest, as any file.
    if (!record || imageRowOfPath().contains(record->path))
        return false;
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
