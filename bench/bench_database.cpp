// Upserts image rows one call at a time through DatabaseManager, as the end of
// a pixel-size pass does, and compares with a plain batched import of the same
// rows through the sqlite3 C API (one transaction, one prepared statement).
//   bench_database [count]     (default 100000 rows)
#include "Database/DatabaseManager.h"
#include "Database/Migrations/AppMigrations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Builds rows in memory only; no image file is made or read. The zero-padded index keeps paths
// distinct, 7 giving IMG_000007.jpg, and the sizes and times move with it, so rows differ in more
// than their names.
std::vector<ImageRecord> makeRecords(int count)
{
    std::vector<ImageRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        ImageRecord r;
        r.path = QStringLiteral("/home/user/Pictures/2024/Trip/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
        r.filename = r.path.section(QLatin1Char('/'), -1);
        r.format = QStringLiteral("jpg");
        r.width = 4032;
        r.height = 3024;
        r.fileSize = 2'000'000 + i;
        r.createdAt = 1.7e9 + i;
        r.modifiedAt = 1.7e9 + i;
        r.lastScannedAt = 1.71e9;
        records.push_back(r);
    }
    return records;
}

// The baseline for the ratios. The table comes from the app's own migrations, so both ways write
// to the same schema, and that setup ends before the clock starts. Opening, committing and closing
// are all counted.
double importPlain(const QString& file, const std::vector<ImageRecord>& records)
{
    {
        auto db = SqliteConnection::open(file);
        AppMigrations::migrator().migrate(*db);
    }
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // Without an open transaction SQLite would commit each INSERT by itself, and the baseline
    // would no longer be a batched one.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO images (path, filename, format, width, height, file_size, created_at, "
                       "modified_at, last_scanned_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &stmt, nullptr);
    for (const ImageRecord& r : records) {
        const QByteArray path = r.path.toUtf8(), name = r.filename.toUtf8(), format = r.format.toUtf8();
        // Parameters count from 1. SQLITE_TRANSIENT has SQLite take its own copy of the bytes, so
        // the binding doesn't depend on these arrays, which end with the loop's turn.
        sqlite3_bind_text(stmt, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, format.constData(), int(format.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 4, *r.width);
        sqlite3_bind_int(stmt, 5, *r.height);
        sqlite3_bind_int64(stmt, 6, r.fileSize);
        sqlite3_bind_double(stmt, 7, *r.createdAt);
        sqlite3_bind_double(stmt, 8, r.modifiedAt);
        sqlite3_bind_double(stmt, 9, r.lastScannedAt);
        sqlite3_step(stmt);
        // A stepped statement has to be reset before it takes new bindings; the next turn then
        // overwrites all nine.
        sqlite3_reset(stmt);
    }
    // Finalized before the close, as sqlite3_close refuses a connection that still has statements.
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return timer.nsecsElapsed() / 1e9;
}

// Makes one upsert call per record and times the whole loop, so the cost of each separate call is
// in the result.
double upsertAll(DatabaseManager& db, const std::vector<ImageRecord>& records)
{
    QElapsedTimer timer;
    timer.start();
    for (const ImageRecord& r : records)
        db.upsert(r);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 100000;
    const std::vector<ImageRecord> records = makeRecords(count);
    // Declared before the database manager and so destroyed after it: the folder is removed once
    // the manager is gone.
    QTemporaryDir dir;

    const double plain = importPlain(dir.filePath(QStringLiteral("plain.sqlite")), records);
    // A file of its own, created outside the timing, so the first upsert pass meets none of the
    // plain import's rows.
    DatabaseManager db(dir.filePath(QStringLiteral("lumvex.sqlite")));
    // The order matters: this pass finds the paths new, and the next one finds the same paths
    // already stored.
    const double inserts = upsertAll(db, records);
    const double updates = upsertAll(db, records); // the next pass over the same folder

    printf("rows: %d\n", count);
    printf("plain batched import: %.3f s (%.0f rows/s)\n", plain, count / plain);
    printf("upsert, new rows:     %.3f s (%.0f rows/s)  ratio %.1fx\n", inserts, count / inserts, inserts / plain);
    printf("upsert, same rows:    %.3f s (%.0f rows/s)  ratio %.1fx\n", updates, count / updates, updates / plain);
    return 0;
}
