/*
 * Keeps image rows in step with files that are moved, deleted or put back. A move rewrites the
 * path in place, while a deletion hands copies of the image rows and their exports to the caller,
 * who passes them back to restore them. Restoring inserts images first and maps each kept id to
 * the current one, so that the exports can be attached to the right row. Each operation is one
 * transaction.
 */
#include "Database/DatabaseManager.h"

#include "Database/SqlHelpers.h"

#include <QSet>

namespace {

QString lastComponent(const QString& path)
{
    // "a/b.jpg" gives "b.jpg", a path without a slash is returned whole, and one ending in a slash
    // gives an empty name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? path.mid(slash + 1) : path;
}

// The lower-cased extension of a name; none for "name", "name." or ".hidden".
std::optional<QString> movedExtensionOf(const QString& name)
{
    // Only the last dot counts: "scan.tar.GZ" gives "gz".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return std::nullopt;
    return name.mid(dot + 1).toLower();
}

QString insertSql(const QString& table, const QStringList& columns)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), Sql::placeholders(columns.size()));
}

QVariantList valuesOf(const QVariantMap& fields, const QStringList& columns)
{
    // Must be given the same column list as insertSql(), since values are matched to placeholders
    // by position alone.
    QVariantList values;
    for (const QString& column : columns)
        values << fields.value(column);
    return values;
}

} // namespace

void DatabaseManager::moveImageRows(const std::vector<PathMove>& moves)
{
    write([&](SqliteConnection& db) {
        // Moves run in list order and each sees the result of those before it. For a chain, b to c
        // has to come before a to b, or the row at b is deleted as stale.
        for (const PathMove& move : moves) {
            // Without this check the DELETE below would remove the very row being moved.
            if (move.from == move.to)
                continue;
            // Looked up before the DELETE, so a move whose source has no row leaves a row at the
            // target alone.
            const auto row = db.fetchValue(QStringLiteral("SELECT id FROM images WHERE path = ?"), {move.from});
            if (!row)
                continue;
            // The path column is unique, so the UPDATE would fail while another row holds the
            // target path. That row's export records are deleted with it.
            db.execute(QStringLiteral("DELETE FROM images WHERE path = ?"), {move.to});
            const QString name = lastComponent(move.to);
            // Without an extension in the new name, the row keeps its old format, as the column
            // may not be NULL.
            if (const std::optional<QString> format = movedExtensionOf(name)) {
                db.execute(QStringLiteral("UPDATE images SET path = ?, filename = ?, format = ? WHERE id = ?"),
                           {move.to, name, *format, *row});
            } else {
                db.execute(QStringLiteral("UPDATE images SET path = ?, filename = ? WHERE id = ?"),
                           {move.to, name, *row});
            }
        }
    });
}

DatabaseManager::RemovedRows DatabaseManager::deleteRecordsKeeping(const QStringList& paths)
{
    RemovedRows removed;
    if (paths.isEmpty())
        return removed;
    write([&](SqliteConnection& db) {
        Sql::forEachChunk(paths, [&](const QStringList& chunk) {
            const QString list = Sql::placeholders(chunk.size());
            const QVariantList arguments = Sql::toVariants(chunk);
            for (const QVariantMap& row :
                 db.fetchAll(QStringLiteral("SELECT * FROM images WHERE path IN (%1)").arg(list), arguments)) {
                if (auto record = ImageRecord::decode(row))
                    removed.images.push_back(*record);
            }
            // Has to run before the DELETE: the join needs the image rows, and deleting them
            // cascades to these records. Ordering by id keeps the log order within a chunk.
            for (const QVariantMap& row :
                 db.fetchAll(QStringLiteral("SELECT export_records.* FROM export_records JOIN images "
                                            "ON images.id = export_records.image_id WHERE images.path IN (%1) "
                                            "ORDER BY export_records.id")
                                 .arg(list),
                             arguments)) {
                if (auto record = ExportRecord::decode(row))
                    removed.exports.push_back(*record);
            }
            db.execute(QStringLiteral("DELETE FROM images WHERE path IN (%1)").arg(list), arguments);
        });
    });
    return removed;
}

void DatabaseManager::restoreRecords(const RemovedRows& rows, const QStringList& paths)
{
    const QSet<QString> wanted(paths.cbegin(), paths.cend());
    write([&](SqliteConnection& db) {
        QHash<qint64, qint64> newIDs; // kept row id -> id of the row now holding the path
        for (const ImageRecord& image : rows.images) {
            // Export records find their image through the kept id, so a row without one is passed
            // over.
            if (!image.recordID || !wanted.contains(image.path))
                continue;
            // If kept row 7 finds its path now held by row 42, the map gets 7 -> 42 and exports of
            // image 7 are stored under 42. The existing row's own values stay as they are.
            if (const auto existing = db.fetchValue(QStringLiteral("SELECT id FROM images WHERE path = ?"), {image.path})) {
                newIDs.insert(*image.recordID, existing->toLongLong());
                continue;
            }
            ImageRecord stored = image;
            // The old id is reused when it is free. If another row has taken it, the id is cleared
            // and the one SQLite assigned is read back after the insert.
            if (db.fetchValue(QStringLiteral("SELECT id FROM images WHERE id = ?"), {*image.recordID}))
                stored.recordID.reset();
            db.execute(insertSql(QStringLiteral("images"), ImageRecord::columnNames()),
                       valuesOf(stored.encode(), ImageRecord::columnNames()));
            newIDs.insert(*image.recordID, stored.recordID ? *stored.recordID : db.lastInsertRowId());
        }
        for (const ExportRecord& entry : rows.exports) {
            // Runs after the images because the foreign key needs its target row. Exports of
            // images that were not wanted have no entry in the map and are dropped.
            const auto target = newIDs.constFind(entry.imageID);
            if (target == newIDs.constEnd())
                continue;
            ExportRecord stored = entry;
            stored.imageID = *target;
            // The same rule as for images: keep the old id unless another record now has it.
            if (stored.id && db.fetchValue(QStringLiteral("SELECT id FROM export_records WHERE id = ?"), {*stored.id}))
                stored.id.reset();
            db.execute(insertSql(ExportRecord::tableName(), ExportRecord::columnNames()),
                       valuesOf(stored.encode(), ExportRecord::columnNames()));
        }
    });
}
