/*
 * Repoints album entries from a transferred item's old path to its new one, once the source is
 * gone and if an entry matches.
 */
#include "Services/MovedAlbumEntries.h"

#include "Database/DatabaseManager.h"

void MovedAlbumEntries::follow(const FileOperations::TransferredItem& item)
{
    const bool left = item.movedDirectly || item.sourceInTrash || item.sourceDeleted;
    if (!m_database || !left || item.source == item.destination)
        return;
    try {
        if (m_database->hasAlbumItemsAt(item.source))
            m_database->updateAlbumPaths({{item.source, item.destination}});
    } catch (const std::exception&) {
    }
}
