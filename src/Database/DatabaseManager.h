#pragma once

#include "Database/SqliteConnection.h"
#include "Models/Album.h"
#include "Models/AlbumItem.h"
#include "Models/ExportRecord.h"
#include "Models/ImageRecord.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

// The library database: image rows, the export log, albums and their items.
// One connection; every call runs on the calling thread, serialised with all
// others. Each write is one transaction that commits whole or rolls back and
// throws DatabaseError.
class DatabaseManager {
public:
    // One file or folder that changed name or place.
    struct PathMove {
        QString from;
        QString to;
    };

    // One output of an export and the file it was made from.
    struct ExportEntry {
        QString sourcePath;
        QString outputPath;
    };

    // The process-wide instance on "Lumvex/lumvex.sqlite" in the data folder.
    static DatabaseManager& shared();
    // Opens `path`; an in-memory database takes its place when it cannot be opened.
    explicit DatabaseManager(const QString& path);
    ~DatabaseManager();
    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;

    // The file path of the shared instance.
    static QString defaultPath();
    // False when the file could not be opened and memory serves instead.
    bool isOnDisk() const { return m_onDisk; }

    // Image rows and the export log.
    ImageRecord upsert(const ImageRecord& record);
    // Many records, each stored as `upsert` would, a record that fails being
    // skipped. Commits every 2000 rows instead of once per row (one
    // commit costs several disk syncs) and lets other callers in between.
    // Returns the stored records, with their row ids, in input order.
    std::vector<ImageRecord> upsert(const std::vector<ImageRecord>& records);
    void deleteRecords(const QStringList& paths);
    void insertExportRecords(const std::vector<ExportEntry>& entries, const QString& operation,
                             const QString& saveMode, const std::optional<QString>& parametersJSON);

    // Albums.
    std::vector<Album> fetchAlbums();
    Album createAlbum(const QString& name);
    void renameAlbum(qint64 id, const QString& name);
    void deleteAlbum(qint64 id);
    std::vector<AlbumItem> albumItems(qint64 albumID);
    std::vector<AlbumItem> albumItems(qint64 albumID, const QStringList& paths);
    std::vector<AlbumItem> insertAlbumItems(const std::vector<AlbumItem>& items);
    void deleteAlbumItems(const std::vector<AlbumItem>& items);
    std::vector<AlbumItem> removeFromAllAlbums(const QStringList& paths);
    void updateAlbumPaths(const std::vector<PathMove>& moves);
    // Whether an album holds `path` or an item under it (a read, no write).
    bool hasAlbumItemsAt(const QString& path);

    // Runs `body` with the connection held, outside any transaction.
    template <typename Body>
    auto read(Body&& body)
    {
        std::lock_guard lock(m_mutex);
        return body(*m_db);
    }
    // Runs `body` with the connection held, in one transaction.
    template <typename Body>
    auto write(Body&& body)
    {
        std::lock_guard lock(m_mutex);
        return inTransaction(*m_db, [&] { return body(*m_db); });
    }

    // Image rows follow files to a new path: path, file name and format change
    // in place, so each row keeps its id and its export log. A stale row
    // already at the target gives way. Moves without a row change nothing.
    void moveImageRows(const std::vector<PathMove>& moves);

    // The image rows of files sent to the Trash, with their export log, kept
    // so that putting a file back restores both.
    struct RemovedRows {
        std::vector<ImageRecord> images;
        std::vector<ExportRecord> exports;
    };
    // Deletes the rows of `paths` (as deleteRecords) and returns what went.
    RemovedRows deleteRecordsKeeping(const QStringList& paths);
    // Puts back the kept rows whose path is in `paths`. A row that exists
    // again meanwhile is kept and receives the export records.
    void restoreRecords(const RemovedRows& rows, const QStringList& paths);

private:
    static ImageRecord upsertRow(SqliteConnection& db, const ImageRecord& record);
    static void movePath(SqliteConnection& db, const QString& from, const QString& to);

    std::mutex m_mutex;
    std::unique_ptr<SqliteConnection> m_db;
    bool m_onDisk = false;
};
