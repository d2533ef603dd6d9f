/*
 * Checks that an image row keeps its id and export log when its path changes, and that deleted
 * rows can be put back. Both tests fill a temporary database through Db, change it with
 * DatabaseManager and read it back by path or row id. Ids noted at insertion are compared later,
 * so a row that was deleted and inserted anew under another id would not pass for a moved one.
 */
#include "Database/DatabaseManager.h"
#include "Services/FolderScanner.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

ImageRecord row(const QString& path)
{
    ImageRecord r;
    r.path = path;
    // Without a slash lastIndexOf gives -1, and mid(0) then takes the whole path.
    r.filename = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    r.format = QStringLiteral("jpg");
    r.width = 640;
    r.fileSize = 10;
    r.modifiedAt = 5;
    return r;
}

struct Db {
    QTemporaryDir dir;
    // The initializer uses dir, so dir has to stay declared above it.
    DatabaseManager db{dir.filePath(QStringLiteral("lumvex.sqlite"))};

    qint64 storeWithExports(const QString& path, int exports)
    {
        const qint64 id = *db.upsert(row(path)).recordID;
        for (int i = 0; i < exports; ++i)
            db.insertExportRecords({{path, path + QString::number(i)}}, QStringLiteral("crop"), QStringLiteral("copy"),
                                   std::nullopt);
        return id;
    }
    std::optional<ImageRecord> fetch(const QString& path)
    {
        return db.read([&](SqliteConnection& c) -> std::optional<ImageRecord> {
            const auto rows = c.fetchAll(QStringLiteral("SELECT * FROM images WHERE path = ?"), {path});
            return rows.empty() ? std::nullopt : ImageRecord::decode(rows.front());
        });
    }
    int exports(qint64 id)
    {
        // COUNT(*) yields a row even when nothing matches, so an unknown id gives 0 and not an
        // empty result.
        return db.read([&](SqliteConnection& c) {
            return c.fetchValue(QStringLiteral("SELECT COUNT(*) FROM export_records WHERE image_id = ?"), {id})->toInt();
        });
    }
};

} // namespace

TEST(ImageRowMoves, MovedRowsKeepIdFieldsAndExportLog)
{
    Db t;
    const qint64 a = t.storeWithExports(QStringLiteral("/p/IMG_1.JPG"), 2);
    const qint64 b = t.storeWithExports(QStringLiteral("/p/b.jpg"), 1);
    t.storeWithExports(QStringLiteral("/p/stale.png"), 1); // a row whose file is gone
    // The first target path is already held by the stale row, which must give way along with its
    // log; the second target has no extension; the third source was never stored.
    t.db.moveImageRows({{QStringLiteral("/p/IMG_1.JPG"), QStringLiteral("/p/stale.png")},
                        {QStringLiteral("/p/b.jpg"), QStringLiteral("/p/b")},
                        {QStringLiteral("/p/none.jpg"), QStringLiteral("/p/other.jpg")}});

    const auto moved = t.fetch(QStringLiteral("/p/stale.png"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->recordID, a);
    EXPECT_EQ(moved->filename, QStringLiteral("stale.png"));
    // The format follows the new extension. /p/b has none, so that row keeps jpg.
    EXPECT_EQ(moved->format, QStringLiteral("png"));
    EXPECT_EQ(moved->width, 640);
    EXPECT_EQ(t.exports(a), 2);
    const auto plain = t.fetch(QStringLiteral("/p/b"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->recordID, b);
    EXPECT_EQ(plain->format, QStringLiteral("jpg"));
    EXPECT_FALSE(t.fetch(QStringLiteral("/p/IMG_1.JPG")));
    EXPECT_FALSE(t.fetch(QStringLiteral("/p/other.jpg")));
}

TEST(ImageRowMoves, DeletedRowsComeBackWithTheirExportLog)
{
    Db t;
    const qint64 a = t.storeWithExports(QStringLiteral("/p/a.jpg"), 2);
    const qint64 b = t.storeWithExports(QStringLiteral("/p/b.jpg"), 1);
    t.storeWithExports(QStringLiteral("/p/c.jpg"), 0);
    const DatabaseManager::RemovedRows removed =
        t.db.deleteRecordsKeeping({QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg"), QStringLiteral("/p/c.jpg")});
    EXPECT_EQ(removed.images.size(), 3u);
    // 2 exports of a, 1 of b and none of c.
    EXPECT_EQ(removed.exports.size(), 3u);
    EXPECT_FALSE(t.fetch(QStringLiteral("/p/a.jpg")));
    EXPECT_EQ(t.exports(a), 0);

    // b was scanned again meanwhile: its new row keeps its id and gets the log.
    const qint64 fresh = *t.db.upsert(row(QStringLiteral("/p/b.jpg"))).recordID;
    // c is among the removed rows but not in the list of paths, so it stays deleted.
    t.db.restoreRecords(removed, {QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")});
    EXPECT_EQ(t.fetch(QStringLiteral("/p/a.jpg"))->recordID, a);
    EXPECT_EQ(t.exports(a), 2);
    EXPECT_EQ(t.fetch(QStringLiteral("/p/b.jpg"))->recordID, fresh);
    EXPECT_EQ(t.exports(fresh), 1);
    // Backs the check on fresh above: with a reused id it could not tell the new row from the old
    // one.
    EXPECT_NE(fresh, b);
    EXPECT_FALSE(t.fetch(QStringLiteral("/p/c.jpg"))); // not put back
}
