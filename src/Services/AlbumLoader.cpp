#include "Services/AlbumLoader.h"

#include "Database/DatabaseManager.h"
#include "Platform/TrashPaths.h"
#include "Services/FolderScanner.h"
#include "Utilities/FolderBookmark.h"

#include <QFileInfo>
#include <QSet>

namespace AlbumLoader {

namespace {

// A record of the file at `path` when one exists there and is not a folder.
std::optional<ImageRecord> fileRecord(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    return FolderScanner::recordFor(path);
}

} // namespace

Result load(qint64 albumID, DatabaseManager& database)
{
    return load(albumID, database, RemovableMedia::current());
}

Result load(qint64 albumID, DatabaseManager& database, const RemovableMedia::Roots& media)
{
    Result result;
    std::vector<AlbumItem> items;
    try {
        items = database.albumItems(albumID);
    } catch (const std::exception&) {
        return result;
    }

    QSet<QString> seen;
    std::vector<DatabaseManager::PathMove> moves;
    auto add = [&](ImageRecord record) {
        if (seen.contains(record.path))
            return;
        seen.insert(record.path);
        result.records.push_back(std::move(record));
    };

    for (const AlbumItem& item : items) {
        if (auto record = fileRecord(item.path)) {
            add(std::move(*record));
            continue;
        }
        if (RemovableMedia::isOffline(item.path, media)) {
            ++result.offline;
            continue;
        }
        if (!item.bookmark) {
            result.missing.push_back(item);
            continue;
        }
        const std::optional<QString> located = FolderBookmark::locate(*item.bookmark);
        // A file in the Trash is gone for the album, even though it can be found.
        if (!located || TrashPaths::isInAnyTrash(*located)) {
            result.missing.push_back(item);
            continue;
        }
        std::optional<ImageRecord> record = fileRecord(*located);
        if (!record) {
            result.missing.push_back(item);
            continue;
        }
        moves.push_back({item.path, record->path});
        add(std::move(*record));
    }

    if (!moves.empty()) {
        try {
            database.updateAlbumPaths(moves);
        } catch (const std::exception&) {
            // The entries keep their old paths and are re-found the same way next time.
        }
    }
    return result;
}

} // namespace AlbumLoader
