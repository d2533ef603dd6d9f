/*
 * Exercises storing, updating and deleting image rows and logging exports, down to what is left
 * after a failure. Writes go through the manager of a TempDatabase, while storedImages and
 * storedExports read the same file on a connection of their own, so they see what was committed
 * and not the manager's view of it. Both return rows in id order, which lets the tests address
 * them by index.
 */
#include "Database/DatabaseTestSupport.h"

#include "Models/ExportRecord.h"

#include <gtest/gtest.h>

using namespace DatabaseTestSupport;

namespace {

ImageRecord makeRecord(const QString& path)
{
    ImageRecord r;
    r.path = path;
    r.filename = path.section(QLatin1Char('/'), -1);
    r.format = QStringLiteral("jpg");
    r.fileSize = 1234;
    // The fractions .25 and .5 are exact in binary, so records can be compared for equality after
    // a round trip through the database.
    r.modifiedAt = 1700000000.25;
    r.lastScannedAt = 1700000100.5;
    return r;
}

std::vector<ImageRecord> storedImages(const QString& file)
{
    std::vector<ImageRecord> records;
    for (const QVariantMap& row : query(file, QStringLiteral("SELECT * FROM images ORDER BY id")))
        records.push_back(*ImageRecord::decode(row));
    return records;
}

std::vector<ExportRecord> storedExports(const QString& file)
{
    std::vector<ExportRecord> records;
    for (const QVariantMap& row : query(file, QStringLiteral("SELECT * FROM export_records ORDER BY id")))
        records.push_back(*ExportRecord::decode(row));
    return records;
}

} // namespace

TEST(ImageRows, UpsertInsertsThenUpdatesTheRowOfThePath)
{
    TempDatabase t;
    // Characters outside ASCII and a space in the path have to come back unchanged, as the path is
    // what finds the row again.
    ImageRecord full = makeRecord(QStringLiteral("/照片/2024 夏天/IMG_0001.JPG"));
    full.width = 4032;
    full.height = 3024;
    full.createdAt = 1699999999.75;
    full.thumbnailPath = QStringLiteral("/cache/t.png");
    full.thumbnailModifiedAt = 12.5;
    full.fileHash = QStringLiteral("abc");
    // The length is given because the bytes start with a zero; without it QByteArray would stop
    // there and be empty.
    full.perceptualFeature = QByteArray("\x00\x01\xff", 3);
    full.exifJSON = QStringLiteral("{\"k\":1}");

    const ImageRecord inserted = t.db->upsert(full);
    ASSERT_TRUE(inserted.recordID.has_value());
    // The id is the one field that may differ between the record given and the record stored.
    ImageRecord expected = full;
    expected.recordID = inserted.recordID;
    EXPECT_EQ(inserted, expected);
    EXPECT_EQ(storedImages(t.path), std::vector<ImageRecord>{expected});

    // Same path, other sizes, no id or a wrong one: the stored row is updated
    // and every empty field is written as NULL.
    for (std::optional<qint64> givenID : {std::optional<qint64>(), std::optional<qint64>(999)}) {
        ImageRecord sparse = makeRecord(full.path);
        sparse.recordID = givenID;
        sparse.width = 100;
        const ImageRecord updated = t.db->upsert(sparse);
        EXPECT_EQ(updated.recordID, inserted.recordID);
        // Comparing the whole record shows that values of the first write, such as height and
        // fileHash, are not merged into the second.
        ImageRecord stored = sparse;
        stored.recordID = inserted.recordID;
        EXPECT_EQ(storedImages(t.path), std::vector<ImageRecord>{stored});
    }

    // A record that carries an id is stored under it.
    ImageRecord withID = makeRecord(QStringLiteral("/b.jpg"));
    withID.recordID = 50;
    EXPECT_EQ(t.db->upsert(withID).recordID, 50);
    // With no id given, SQLite takes one above the largest in the table: 50 + 1.
    EXPECT_EQ(*t.db->upsert(makeRecord(QStringLiteral("/c.jpg"))).recordID, 51);
}

TEST(ImageRows, FailedInsertStoresNothing)
{
    TempDatabase t;
    const qint64 id = *t.db->upsert(makeRecord(QStringLiteral("/a.jpg"))).recordID;
    // The path is new, so there is no row to update, but the id is taken and the insert has to
    // fail.
    ImageRecord clash = makeRecord(QStringLiteral("/b.jpg"));
    clash.recordID = id;
    EXPECT_THROW(t.db->upsert(clash), DatabaseError);
    EXPECT_EQ(storedImages(t.path).size(), 1u);
}

TEST(ImageRows, DeleteRecordsTakesTheirExportsAlong)
{
    TempDatabase t;
    for (const char* p : {"/a.jpg", "/b.jpg", "/c.jpg"})
        t.db->upsert(makeRecord(QString::fromUtf8(p)));
    t.db->insertExportRecords({{QStringLiteral("/a.jpg"), QStringLiteral("/out/a.jpg")},
                               {QStringLiteral("/b.jpg"), QStringLiteral("/out/b.jpg")}},
                              QStringLiteral("crop"), QStringLiteral("copy"), std::nullopt);
    // A path without a row is passed over and does not stop the deletion of /a.jpg; the empty list
    // below deletes nothing.
    t.db->deleteRecords({QStringLiteral("/a.jpg"), QStringLiteral("/never-stored.jpg")});
    t.db->deleteRecords({});

    const auto images = storedImages(t.path);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].path, QStringLiteral("/b.jpg"));
    const auto exports = storedExports(t.path);
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0].outputPath, QStringLiteral("/out/b.jpg"));
}

TEST(ImageRows, DeleteRecordsHandlesMoreArgumentsThanOneStatementTakes)
{
    TempDatabase t;
    QStringList paths;
    // 40000 paths are more than SQLite's default limit of 32766 bound parameters, so one
    // placeholder per path in a single statement would fail.
    for (int i = 0; i < 40000; ++i)
        paths << QStringLiteral("/many/%1.jpg").arg(i);
    // Filled by plain INSERTs in one write call instead of upsert; the path alone differs between
    // the rows.
    t.db->write([&](SqliteConnection& db) {
        for (const QString& p : paths) {
            db.execute(QStringLiteral("INSERT INTO images (path, filename, format, file_size, modified_at, "
                                      "last_scanned_at) VALUES (?, 'f', 'jpg', 1, 1, 1)"),
                       {p});
        }
    });
    // Makes the final count tell both ways: deleting too much would leave 0 rows, and missing part
    // of the list would leave more than 1.
    t.db->upsert(makeRecord(QStringLiteral("/kept.jpg")));
    t.db->deleteRecords(paths);
    EXPECT_EQ(storedImages(t.path).size(), 1u);
}

TEST(ImageRows, ExportLogSkipsUnknownSourcesAndSharesOneTime)
{
    TempDatabase t;
    const qint64 id = *t.db->upsert(makeRecord(QStringLiteral("/a.jpg"))).recordID;
    // The pair in the middle has no image row and is dropped without failing its neighbours, so
    // outputs 1 and 3 end up at indexes 0 and 1 and the next call's output at index 2.
    t.db->insertExportRecords({{QStringLiteral("/a.jpg"), QStringLiteral("/out/1.jpg")},
                               {QStringLiteral("/unknown.jpg"), QStringLiteral("/out/2.jpg")},
                               {QStringLiteral("/a.jpg"), QStringLiteral("/out/3.jpg")}},
                              QStringLiteral("watermark"), QStringLiteral("overwrite"), std::nullopt);
    t.db->insertExportRecords({{QStringLiteral("/a.jpg"), QStringLiteral("/out/4.jpg")}}, QStringLiteral("adjust"),
                              QStringLiteral("copy"), QStringLiteral("{\"exposure\":0.5}"));

    const auto exports = storedExports(t.path);
    ASSERT_EQ(exports.size(), 3u);
    EXPECT_EQ(exports[0].outputPath, QStringLiteral("/out/1.jpg"));
    EXPECT_EQ(exports[1].outputPath, QStringLiteral("/out/3.jpg"));
    for (const ExportRecord& e : exports)
        EXPECT_EQ(e.imageID, id);
    // Rows logged by the same call share one time, so they can be recognised as one batch.
    EXPECT_EQ(exports[0].createdAt, exports[1].createdAt);
    EXPECT_EQ(exports[0].operation, QStringLiteral("watermark"));
    EXPECT_EQ(exports[0].saveMode, QStringLiteral("overwrite"));
    EXPECT_EQ(exports[0].parametersJSON, std::nullopt);
    // Reads the column itself, so that the NULL is seen in the table and not just after decoding.
    // The first row of a new table has id 1.
    EXPECT_TRUE(query(t.path, QStringLiteral("SELECT parameters_json FROM export_records WHERE id = 1"))[0]
                    .value(QStringLiteral("parameters_json"))
                    .isNull());
    EXPECT_EQ(exports[2].parametersJSON, QStringLiteral("{\"exposure\":0.5}"));
    // Rules out a zero or unset time.
    EXPECT_GT(exports[0].createdAt, 1.6e9);
}

TEST(ImageRows, ExportLogRollsBackWholeOnAFailingRow)
{
    TempDatabase t;
    t.db->upsert(makeRecord(QStringLiteral("/a.jpg")));
    auto raw = SqliteConnection::open(t.path);
    // RAISE(ABORT) undoes the failing statement alone and leaves an open transaction with its
    // earlier rows. If /good is gone afterwards, the manager has rolled back the whole call.
    raw->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON export_records WHEN NEW.output_path = '/bad' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(t.db->insertExportRecords({{QStringLiteral("/a.jpg"), QStringLiteral("/good")},
                                            {QStringLiteral("/a.jpg"), QStringLiteral("/bad")}},
                                           QStringLiteral("crop"), QStringLiteral("copy"), std::nullopt),
                 DatabaseError);
    EXPECT_TRUE(storedExports(t.path).empty());
    // The connection is usable after the rollback.
    t.db->insertExportRecords({{QStringLiteral("/a.jpg"), QStringLiteral("/good")}}, QStringLiteral("crop"),
                              QStringLiteral("copy"), std::nullopt);
    EXPECT_EQ(storedExports(t.path).size(), 1u);
}

TEST(ImageRows, ManyUpsertsSkipFailingRecordsOnly)
{
    TempDatabase t;
    // /0.jpg is stored beforehand, so the first of the 4200 records updates a row while the others
    // are inserts.
    const qint64 existing = *t.db->upsert(makeRecord(QStringLiteral("/0.jpg"))).recordID;
    std::vector<ImageRecord> records;
    for (int i = 0; i < 4200; ++i)
        records.push_back(makeRecord(QStringLiteral("/%1.jpg").arg(i)));
    records[0].width = 10;
    // Takes the id of /0.jpg under another path: this row alone fails.
    records[2700].recordID = existing;

    const std::vector<ImageRecord> stored = t.db->upsert(records);
    // One record of 4200 fails and is left out of the result. Indexes up to 2699 still match the
    // input; from 2700 on they are shifted by one, so /2701.jpg sits at 2700.
    ASSERT_EQ(stored.size(), 4199u);
    EXPECT_EQ(stored[0].recordID, existing);
    EXPECT_EQ(stored[0].width, 10);
    EXPECT_EQ(stored[2699].path, QStringLiteral("/2699.jpg"));
    EXPECT_EQ(stored[2700].path, QStringLiteral("/2701.jpg"));

    const auto rows = storedImages(t.path);
    // The row updated at /0.jpg plus 4198 new ones.
    ASSERT_EQ(rows.size(), 4199u);
    QHash<QString, ImageRecord> byPath;
    for (const ImageRecord& r : rows)
        byPath.insert(r.path, r);
    // Shows that the returned records carry the ids really stored. A path missing from the table
    // would give a default record here and fail the comparison.
    for (const ImageRecord& r : stored)
        EXPECT_EQ(byPath.value(r.path), r);
    // The type is spelled out because upsert also takes a single record, which a bare {} could
    // mean as well.
    EXPECT_TRUE(t.db->upsert(std::vector<ImageRecord>{}).empty());
}
