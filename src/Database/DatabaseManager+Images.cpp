/*
 * Stores image rows and the log of exports made from them. Single and batch upserts share one
 * routine that finds a row by path and then inserts or updates it, while exports are tied to an
 * image through the id found for their source path. SQL text and argument lists both follow the
 * column lists of the record types, so the two must keep the same order. The statements run inside
 * write(), which holds a non-recursive mutex, so a body must work on the connection it is given
 * and not call a locking method again.
 */
#include "Database/DatabaseManager.h"

#include "Models/ExportRecord.h"
#include "Services/FolderScanner.h"

#include "Database/SqlHelpers.h"

namespace {

const QString& insertImageSql()
{
    // Built on the first call and then shared. The unchanging text also lets the connection find
    // the prepared statement in its cache, which is keyed by SQL text.
    static const QString sql = [] {
        const QStringList& columns = ImageRecord::columnNames();
        return QStringLiteral("INSERT INTO images (%1) VALUES (%2)")
            .arg(columns.join(QStringLiteral(", ")), Sql::placeholders(columns.size()));
    }();
    return sql;
}

const QString& updateImageSql()
{
    static const QString sql = [] {
        QStringList assignments;
        // mid(1) leaves out the first column, the id, which must not change and is bound last for
        // the WHERE clause. Columns id, path, filename would give "path = ?, filename = ?".
        for (const QString& column : ImageRecord::columnNames().mid(1))
            assignments << column + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE images SET %1 WHERE id = ?").arg(assignments.join(QStringLiteral(", ")));
    }();
    return sql;
}

QVariantList imageValues(const ImageRecord& record)
{
    const QVariantMap fields = record.encode();
    QVariantList values;
    // Values follow the column list, not the map's alphabetical order. A column missing from the
    // map yields an invalid QVariant, which is bound as NULL.
    for (const QString& column : ImageRecord::columnNames())
        values << fields.value(column);
    return values;
}

} // namespace

ImageRecord DatabaseManager::upsertRow(SqliteConnection& db, const ImageRecord& record)
{
    ImageRecord stored = record;
    // Updating the row found here, rather than replacing it, keeps its id and so the export
    // records that refer to it.
    const auto existing = db.fetchValue(QStringLiteral("SELECT id FROM images WHERE path = ? LIMIT 1"), {record.path});
    if (!existing) {
        db.execute(insertImageSql(), imageValues(record));
        stored.recordID = db.lastInsertRowId();
    } else {
        // The id in the table wins over whatever id the caller's record carried.
        stored.recordID = existing->toLongLong();
        // Dropping the id and appending it again puts it last, where updateImageSql() has its
        // "WHERE id = ?".
        QVariantList values = imageValues(stored).mid(1);
        values << *stored.recordID;
        db.execute(updateImageSql(), values);
    }
    return stored;
}

ImageRecord DatabaseManager::upsert(const ImageRecord& record)
{
    return write([&](SqliteConnection& db) { return upsertRow(db, record); });
}

std::vector<ImageRecord> DatabaseManager::upsert(const std::vector<ImageRecord>& records)
{
    constexpr size_t kRowsPerCommit = 2000;
    std::vector<ImageRecord> stored;
    stored.reserve(records.size());
    // 4500 records make the ranges 0-2000, 2000-4000 and 4000-4500, and the lock is free between
    // them.
    for (size_t start = 0; start < records.size(); start += kRowsPerCommit) {
        const size_t end = std::min(records.size(), start + kRowsPerCommit);
        const size_t storedBefore = stored.size();
        try {
            write([&](SqliteConnection& db) {
                for (size_t i = start; i < end; ++i) {
                    // A savepoint per row: a failing row is undone alone.
                    db.execute(QStringLiteral("SAVEPOINT upsert_row"));
                    try {
                        // When upsertRow throws, push_back is not reached, so a skipped row has no
                        // entry and the result can be shorter than the input.
                        stored.push_back(upsertRow(db, records[i]));
                        db.execute(QStringLiteral("RELEASE upsert_row"));
                    } catch (const DatabaseError&) {
                        // ROLLBACK TO undoes the row but leaves the savepoint open; the RELEASE
                        // after it closes it, or savepoints would pile up. An error from either
                        // one leaves the body and ends the whole batch.
                        db.execute(QStringLiteral("ROLLBACK TO upsert_row"));
                        db.execute(QStringLiteral("RELEASE upsert_row"));
                    }
                }
            });
        } catch (const DatabaseError&) {
            // The transaction itself failed: none of these rows is stored.
            stored.resize(storedBefore);
        }
    }
    return stored;
}

void DatabaseManager::deleteRecords(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    write([&](SqliteConnection& db) {
        // The chunks share one transaction: 1200 paths run as deletes of 500, 500 and 200 that
        // commit together. Export records go with their images through the foreign key.
        Sql::forEachChunk(paths, [&](const QStringList& chunk) {
            db.execute(QStringLiteral("DELETE FROM images WHERE path IN (%1)").arg(Sql::placeholders(chunk.size())),
                       Sql::toVariants(chunk));
        });
    });
}

void DatabaseManager::insertExportRecords(const std::vector<ExportEntry>& entries, const QString& operation,
                                          const QString& saveMode, const std::optional<QString>& parametersJSON)
{
    write([&](SqliteConnection& db) {
        // Read once, so that the records of one call share the same creation time.
        const double now = FolderScanner::currentTime();
        const QStringList& columns = ExportRecord::columnNames();
        const QString insert = QStringLiteral("INSERT INTO export_records (%1) VALUES (%2)")
                                   .arg(columns.join(QStringLiteral(", ")), Sql::placeholders(columns.size()));
        for (const ExportEntry& entry : entries) {
            // An export record must refer to an image row, so an entry whose source has none is
            // left out of the log.
            const auto imageID = db.fetchValue(QStringLiteral("SELECT id FROM images WHERE path = ?"), {entry.sourcePath});
            if (!imageID)
                continue;
            ExportRecord record;
            record.imageID = imageID->toLongLong();
            record.operation = operation;
            record.outputPath = entry.outputPath;
            record.saveMode = saveMode;
            record.parametersJSON = parametersJSON;
            record.createdAt = now;
            const QVariantMap fields = record.encode();
            QVariantList values;
            for (const QString& column : columns)
                values << fields.value(column);
            db.execute(insert, values);
        }
    });
}
