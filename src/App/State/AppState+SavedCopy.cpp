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
    QList<ImageRecord> images = m_images;
    images.append(*record);
    setImages(std::move(images));
    applyFilterAndSort();
    return true;
}
