// Upserts image rows one call at a time through DatabaseManager, as the end of
// a pixel-size pass does, and compares with a plain batched import of the same
// rows through the sqlite3 C API (one transaction, one prepared statement).
//   bench_database [count] [sample]   (default 100000 rows; the one-call-per-row
//   road, one commit per row, is timed on the first `sample` rows, default 2000)
#include "Database/DatabaseManager.h"
#include "Database/Migrations/AppMigrations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// Builds rows that depend on the index alone, so both imports get identical data. The index is
// padded to six digits, so 42 gives IMG_000042.jpg, and each path is distinct; the filename is cut
// from the path after its last slash. The optional width, height and creation time are filled in
// too, which importPlain relies on.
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

// Gives the baseline in seconds that main divides the other timings by. The tables come from the
// app's own migrations, run before the clock starts, so only opening, inserting, committing and
// closing are measured.
double importPlain(const QString& file, const std::vector<ImageRecord>& records)
{
    {
        // The inner block lets go of this connection before the raw handle opens the same file.
        auto db = SqliteConnection::open(file);
        AppMigrations::migrator().migrate(*db);
    }
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // Without an open transaction SQLite would commit after each insert, and the baseline would no
    // longer be a batched one.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO images (path, filename, format, width, height, file_size, created_at, "
                       "modified_at, last_scanned_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &stmt, nullptr);
    for (const ImageRecord& r : records) {
        // Named byte arrays keep the UTF-8 text alive while it is bound, and their sizes are in
        // bytes, as the bind calls expect.
        const QByteArray path = r.path.toUtf8(), name = r.filename.toUtf8(), format = r.format.toUtf8();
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
        // A stepped statement has to be reset before it can take new bindings and run for the next
        // row.
        sqlite3_reset(stmt);
    }
    // The statement goes first, since sqlite3_close refuses a connection that still has one open.
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return timer.nsecsElapsed() / 1e9;
}

// Times the whole loop, so the cost of every separate call is in the result.
double upsertEach(DatabaseManager& db, const std::vector<ImageRecord>& records)
{
    QElapsedTimer timer;
    timer.start();
    for (const ImageRecord& r : records)
        db.upsert(r);
    return timer.nsecsElapsed() / 1e9;
}

// Hands over the whole list in a single call, for comparison with upsertEach on the same kind of
// rows.
double upsertList(DatabaseManager& db, const std::vector<ImageRecord>& records)
{
    QElapsedTimer timer;
    timer.start();
    db.upsert(records);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 100000;
    // One transaction per call costs disk syncs each: measure it on a sample.
    const int eachCount = argc > 2 ? atoi(argv[2]) : std::min(count, 2000);
    const std::vector<ImageRecord> records = makeRecords(count);
    QTemporaryDir dir;

    const double plain = importPlain(dir.filePath(QStringLiteral("plain.sqlite")), records);
    auto report = [&](const char* what, int rows, double seconds) {
        // Scales the baseline to the rows timed: if 100000 plain rows took 0.5 s, 2000 count as
        // 0.01 s, and a run of 1 s prints as 100.0x.
        const double plainSeconds = plain * rows / count;
        printf("%-34s %8.3f s  %9.0f rows/s  %7.1fx the plain import\n", what, seconds, rows / seconds,
               seconds / plainSeconds);
    };
    printf("rows: %d (one-call-per-row sample: %d)\n", count, eachCount);
    printf("%-34s %8.3f s  %9.0f rows/s\n", "plain batched sqlite3 import", plain, count / plain);
    {
        DatabaseManager db(dir.filePath(QStringLiteral("list.sqlite")));
        // The order matters: the first pass fills a new database, the second meets the paths it
        // left there.
        report("upsert(list), new rows", count, upsertList(db, records));
        report("upsert(list), same rows again", count, upsertList(db, records));
    }
    {
        // A separate file, so the sample's rows are new again on the first pass.
        DatabaseManager db(dir.filePath(QStringLiteral("each.sqlite")));
        const std::vector<ImageRecord> sample(records.begin(), records.begin() + eachCount);
        report("upsert(record) per row, new rows", eachCount, upsertEach(db, sample));
        report("upsert(record) per row, same rows", eachCount, upsertEach(db, sample));
    }
    return 0;
}
