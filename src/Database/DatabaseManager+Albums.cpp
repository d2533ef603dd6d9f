/*
 * Stores albums and their items, running its SQL in lambdas handed to read or write. Items belong
 * to an album by album_id and name their picture by path, so methods that take only a path reach
 * across albums. Inserting and removing by path return the items affected, which lets a caller see
 * what really changed. Path moves also cover everything below a moved folder.
 */
#include "Database/DatabaseManager.h"

#include "Database/SqlHelpers.h"
#include "Services/FolderScanner.h"

namespace {

std::vector<AlbumItem> decodeItems(const std::vector<QVariantMap>& rows)
{
    std::vector<AlbumItem> items;
    items.reserve(rows.size());
    // A row that does not decode is skipped, so the result can be shorter than the input.
    for (const QVariantMap& row : rows) {
        if (auto item = AlbumItem::decode(row))
            items.push_back(std::move(*item));
    }
    return items;
}

QString withTrailingSlash(const QString& path)
{
    // The slash ends the folder name, so that "/p/a" does not match "/p/ab/x.jpg" as a prefix.
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

std::vector<Album> DatabaseManager::fetchAlbums()
{
    return read([](SqliteConnection& db) {
        std::vector<Album> albums;
        for (const QVariantMap& row : db.fetchAll(QStringLiteral("SELECT * FROM albums ORDER BY sort_index, id"))) {
            if (auto album = Album::decode(row))
                albums.push_back(std::move(*album));
        }
        return albums;
    });
}

Album DatabaseManager::createAlbum(const QString& name)
{
    return write([&](SqliteConnection& db) {
        // Counting from the highest index rather than the number of albums avoids a duplicate
        // after deletions: indexes 0, 1 and 4 give 5.
        const auto maxIndex = db.fetchValue(QStringLiteral("SELECT MAX(sort_index) FROM albums"));
        Album album;
        album.name = name;
        album.createdAt = FolderScanner::currentTime();
        album.sortIndex = maxIndex ? maxIndex->toLongLong() + 1 : 0;
        db.execute(QStringLiteral("INSERT INTO albums (id, name, created_at, sort_index) VALUES (?, ?, ?, ?)"),
                   {QVariant(), album.name, album.createdAt, album.sortIndex});
        // Read straight after the insert, because another insert on this connection would replace
        // the value.
        album.id = db.lastInsertRowId();
        return album;
    });
}

void DatabaseManager::renameAlbum(qint64 id, const QString& name)
{
    write([&](SqliteConnection& db) {
        db.execute(QStringLiteral("UPDATE albums SET name = ? WHERE id = ?"), {name, id});
    });
}

void DatabaseManager::deleteAlbum(qint64 id)
{
    write([&](SqliteConnection& db) {
        // Items go before their album, so no item row is left naming an album that is gone.
        db.execute(QStringLiteral("DELETE FROM album_items WHERE album_id = ?"), {id});
        db.execute(QStringLiteral("DELETE FROM albums WHERE id = ?"), {id});
    });
}

std::vector<AlbumItem> DatabaseManager::albumItems(qint64 albumID)
{
    return read([&](SqliteConnection& db) {
        return decodeItems(
            db.fetchAll(QStringLiteral("SELECT * FROM album_items WHERE album_id = ? ORDER BY added_at"), {albumID}));
    });
}

std::vector<AlbumItem> DatabaseManager::albumItems(qint64 albumID, const QStringList& paths)
{
    if (paths.isEmpty())
        return {};
    return read([&](SqliteConnection& db) {
        std::vector<AlbumItem> items;
        // SQLite limits the bound values of one statement, so a long list is queried in parts. The
        // album id is bound again for each part. The query sets no order, so callers can't rely on
        // one.
        Sql::forEachChunk(paths, [&](const QStringList& chunk) {
            QVariantList arguments{albumID};
            arguments << Sql::toVariants(chunk);
            const auto found = decodeItems(db.fetchAll(
                QStringLiteral("SELECT * FROM album_items WHERE album_id = ? AND path IN (%1)")
                    .arg(Sql::placeholders(chunk.size())),
                arguments));
            items.insert(items.end(), found.begin(), found.end());
        });
        return items;
    });
}

std::vector<AlbumItem> DatabaseManager::insertAlbumItems(const std::vector<AlbumItem>& items)
{
    return write([&](SqliteConnection& db) {
        std::vector<AlbumItem> added;
        for (const AlbumItem& item : items) {
            // A row that conflicts with a uniqueness constraint is ignored instead of failing the
            // batch. It changes no rows and is therefore left out of the result. A missing
            // bookmark is stored as NULL.
            const int changed = db.execute(
                QStringLiteral("INSERT OR IGNORE INTO album_items (album_id, path, bookmark, added_at) "
                               "VALUES (?, ?, ?, ?)"),
                {item.albumID, item.path, item.bookmark ? QVariant(*item.bookmark) : QVariant(), item.addedAt});
            if (changed > 0)
                added.push_back(item);
        }
        return added;
    });
}

void DatabaseManager::deleteAlbumItems(const std::vector<AlbumItem>& items)
{
    write([&](SqliteConnection& db) {
        for (const AlbumItem& item : items) {
            // Album and path alone pick the row; the item's other fields are not compared, and the
            // same path in other albums stays.
            db.execute(QStringLiteral("DELETE FROM album_items WHERE album_id = ? AND path = ?"),
                       {item.albumID, item.path});
        }
    });
}

std::vector<AlbumItem> DatabaseManager::removeFromAllAlbums(const QStringList& paths)
{
    if (paths.isEmpty())
        return {};
    return write([&](SqliteConnection& db) {
        std::vector<AlbumItem> removed;
        Sql::forEachChunk(paths, [&](const QStringList& chunk) {
            const QString list = Sql::placeholders(chunk.size());
            const QVariantList arguments = Sql::toVariants(chunk);
            // The rows must be read before the delete, or there would be nothing left to return.
            // Both statements use the same chunk.
            const auto found =
                decodeItems(db.fetchAll(QStringLiteral("SELECT * FROM album_items WHERE path IN (%1)").arg(list), arguments));
            db.execute(QStringLiteral("DELETE FROM album_items WHERE path IN (%1)").arg(list), arguments);
            removed.insert(removed.end(), found.begin(), found.end());
        });
        return removed;
    });
}

bool DatabaseManager::hasAlbumItemsAt(const QString& path)
{
    const QString prefix = withTrailingSlash(path);
    return read([&](SqliteConnection& db) {
        // Matches the path itself or anything below it. Comparing with substr avoids LIKE, which
        // would read % and _ in a file name as wildcards. The length is in code points: an emoji
        // is one character here but two units in a QString.
        return !db.fetchAll(QStringLiteral("SELECT 1 FROM album_items WHERE path = ? OR substr(path, 1, ?) = ? LIMIT 1"),
                            {path, qint64(prefix.toUcs4().size()), prefix})
                    .empty();
    });
}

void DatabaseManager::updateAlbumPaths(const std::vector<PathMove>& moves)
{
    std::vector<PathMove> effective;
    for (const PathMove& move : moves) {
        // A move onto itself must not reach movePath, whose delete would find the path as its own
        // duplicate and remove it from every album.
        if (move.from != move.to)
            effective.push_back(move);
    }
    if (effective.empty())
        return;
    write([&](SqliteConnection& db) {
        // Moves apply in order and each sees the result of those before it: a to b, then b to c,
        // brings items of both to c.
        for (const PathMove& move : effective) {
            movePath(db, move.from, move.to);
            const QString fromPrefix = withTrailingSlash(move.from);
            const QString toPrefix = withTrailingSlash(move.to);
            // substr counts characters (code points), not bytes or UTF-16 units.
            const qsizetype prefixLength = fromPrefix.toUcs4().size();
            QStringList below;
            for (const QVariantMap& row :
                 db.fetchAll(QStringLiteral("SELECT DISTINCT path FROM album_items WHERE substr(path, 1, ?) = ?"),
                             {qint64(prefixLength), fromPrefix})) {
                below << row.value(QStringLiteral("path")).toString();
            }
            // mid counts UTF-16 units, so it takes the QString's size and not prefixLength. Moving
            // "/p/a" to "/p/b" turns "/p/a/x.jpg" into "/p/b/x.jpg". Each distinct path is enough,
            // as movePath covers all albums holding it.
            for (const QString& stored : below)
                movePath(db, stored, toPrefix + stored.mid(fromPrefix.size()));
        }
    });
}

void DatabaseManager::movePath(SqliteConnection& db, const QString& from, const QString& to)
{
    // An album that already holds the target loses its old row first, so the update can't give it
    // the path twice. If album 1 holds both paths and album 2 only the old one, album 1 keeps its
    // existing target row and album 2's row is renamed.
    db.execute(QStringLiteral("DELETE FROM album_items WHERE path = ? AND album_id IN "
                              "(SELECT album_id FROM album_items WHERE path = ?)"),
               {from, to});
    db.execute(QStringLiteral("UPDATE album_items SET path = ? WHERE path = ?"), {to, from});
}
