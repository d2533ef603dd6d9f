#include "Database/DatabaseTestSupport.h"

#include "Database/DatabaseMigrator.h"
#include "Database/Migrations/AppMigrations.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace DatabaseTestSupport;

namespace {

// "name type notnull pk" per column, in order.
QStringList columnsOf(const QString& path, const QString& table)
{
    // pk is the column's position in the primary key, counted from 1, and 0 outside it. The
    // composite key of album_items therefore reads 1 for album_id and 2 for path. A table that
    // does not exist gives an empty list.
    QStringList columns;
    for (const QVariantMap& row : query(path, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table))) {
        columns << QStringLiteral("%1 %2 %3 %4")
                       .arg(row[QStringLiteral("name")].toString(), row[QStringLiteral("type")].toString())
                       .arg(row[QStringLiteral("notnull")].toInt())
                       .arg(row[QStringLiteral("pk")].toInt());
    }
    return columns;
}

// "name unique origin" per index, sorted.
QStringList indexesOf(const QString& path, const QString& table)
{
    // Origin "c" marks an index made by CREATE INDEX. A plain INTEGER PRIMARY KEY is the rowid
    // itself and has no index, which is why albums lists none. Sorting makes the result
    // independent of the order of creation.
    QStringList indexes;
    for (const QVariantMap& row : query(path, QStringLiteral("PRAGMA index_list(\"%1\")").arg(table))) {
        indexes << QStringLiteral("%1 %2 %3")
                       .arg(row[QStringLiteral("name")].toString())
                       .arg(row[QStringLiteral("unique")].toInt())
                       .arg(row[QStringLiteral("origin")].toString());
    }
    indexes.sort();
    return indexes;
}

QStringList foreignKeysOf(const QString& path, const QString& table)
{
    QStringList keys;
    for (const QVariantMap& row : query(path, QStringLiteral("PRAGMA foreign_key_list(\"%1\")").arg(table))) {
        keys << QStringLiteral("%1 -> %2.%3 delete=%4 update=%5")
                    .arg(row[QStringLiteral("from")].toString(), row[QStringLiteral("table")].toString(),
                         row[QStringLiteral("to")].toString(), row[QStringLiteral("on_delete")].toString(),
                         row[QStringLiteral("on_update")].toString());
    }
    return keys;
}

QString indexColumns(const QString& path, const QString& index)
{
    // index_info returns the columns by their rank in the index, so the joined text also pins
    // their order.
    QStringList columns;
    for (const QVariantMap& row : query(path, QStringLiteral("PRAGMA index_info(\"%1\")").arg(index)))
        columns << row[QStringLiteral("name")].toString();
    return columns.join(QLatin1Char(','));
}

QByteArray readAll(const QString& path)
{
    // Gives an empty array for a folder or a missing file as well, so callers must check existence
    // separately.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DatabaseSchema, FirstLaunchCreatesFolderFileAndSchema)
{
    QTemporaryDir home;
    // Must come before the first call of shared(), which opens the database at the default path
    // and returns the same object from then on. The "data" folder does not exist yet; creating it
    // is part of what is tested.
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    LogCapture log;
    DatabaseManager& db = DatabaseManager::shared();
    const QString file = home.filePath(QStringLiteral("data/Lumvex/lumvex.sqlite"));
    EXPECT_EQ(DatabaseManager::defaultPath(), file);
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_TRUE(db.isOnDisk());
    EXPECT_TRUE(log.messages().isEmpty());
    EXPECT_EQ(&db, &DatabaseManager::shared());

    EXPECT_EQ(columnsOf(file, QStringLiteral("images")),
              (QStringList{"id INTEGER 0 1", "path TEXT 1 0", "filename TEXT 1 0", "format TEXT 1 0",
                           "width INTEGER 0 0", "height INTEGER 0 0", "file_size INTEGER 1 0", "created_at DOUBLE 0 0",
                           "modified_at DOUBLE 1 0", "thumbnail_path TEXT 0 0", "thumbnail_modified_at DOUBLE 0 0",
                           "file_hash TEXT 0 0", "perceptual_feature BLOB 0 0", "exif_json TEXT 0 0",
                           "last_scanned_at DOUBLE 1 0"}));
    EXPECT_EQ(columnsOf(file, QStringLiteral("export_records")),
              (QStringList{"id INTEGER 0 1", "image_id INTEGER 1 0", "operation TEXT 1 0", "output_path TEXT 1 0",
                           "save_mode TEXT 1 0", "parameters_json TEXT 0 0", "created_at DOUBLE 1 0"}));
    EXPECT_EQ(columnsOf(file, QStringLiteral("albums")),
              (QStringList{"id INTEGER 0 1", "name TEXT 1 0", "created_at DOUBLE 1 0", "sort_index INTEGER 1 0"}));
    EXPECT_EQ(columnsOf(file, QStringLiteral("album_items")),
              (QStringList{"album_id INTEGER 1 1", "path TEXT 1 2", "bookmark BLOB 0 0", "added_at DOUBLE 1 0"}));

    // "u" is the UNIQUE constraint of images.path, "pk" the composite key.
    EXPECT_EQ(indexesOf(file, QStringLiteral("images")),
              (QStringList{"idx_images_file_hash 0 c", "idx_images_modified_at 0 c", "sqlite_autoindex_images_1 1 u"}));
    EXPECT_EQ(indexesOf(file, QStringLiteral("export_records")), QStringList{"idx_export_records_image_id 0 c"});
    EXPECT_EQ(indexesOf(file, QStringLiteral("albums")), QStringList{});
    EXPECT_EQ(indexesOf(file, QStringLiteral("album_items")),
              (QStringList{"idx_album_items_path 0 c", "sqlite_autoindex_album_items_1 1 pk"}));
    EXPECT_EQ(indexColumns(file, QStringLiteral("idx_images_file_hash")), QStringLiteral("file_hash"));
    EXPECT_EQ(indexColumns(file, QStringLiteral("idx_images_modified_at")), QStringLiteral("modified_at"));
    EXPECT_EQ(indexColumns(file, QStringLiteral("idx_export_records_image_id")), QStringLiteral("image_id"));
    EXPECT_EQ(indexColumns(file, QStringLiteral("idx_album_items_path")), QStringLiteral("path"));

    EXPECT_EQ(foreignKeysOf(file, QStringLiteral("export_records")),
              QStringList{"image_id -> images.id delete=CASCADE update=NO ACTION"});
    EXPECT_EQ(foreignKeysOf(file, QStringLiteral("album_items")),
              QStringList{"album_id -> albums.id delete=CASCADE update=NO ACTION"});
    EXPECT_EQ(foreignKeysOf(file, QStringLiteral("images")), QStringList{});

    // SQLite accepts AUTOINCREMENT only on a single INTEGER PRIMARY KEY column, so album_items
    // with its composite key cannot be among the three.
    const auto autoincrement = query(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                          "sql LIKE '%AUTOINCREMENT%' ORDER BY name"));
    ASSERT_EQ(autoincrement.size(), 3u);
    const auto applied = query(file, QStringLiteral("SELECT identifier FROM lumvex_migrations"));
    EXPECT_EQ(applied.size(), 3u);
}

TEST(DatabaseSchema, OnlyMissingMigrationsRunAndRowsStay)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lumvex.sqlite"));
    {
        // Stops after the second migration to get a file without album tables, with rows in the
        // other two. The block closes this connection before the manager opens the file.
        auto raw = SqliteConnection::open(file);
        AppMigrations::migrator().migrate(*raw, QStringLiteral("v2_create_export_records"));
        raw->execute(QStringLiteral("INSERT INTO images (path, filename, format, file_size, modified_at, "
                                    "last_scanned_at, width) VALUES ('/p/a.jpg', 'a.jpg', 'jpg', 10, 1.5, 2.5, 640)"));
        // image_id 1 is the image inserted just above, the first row of a new table; the foreign
        // key needs it to exist.
        raw->execute(QStringLiteral("INSERT INTO export_records (image_id, operation, output_path, save_mode, "
                                    "created_at) VALUES (1, 'crop', '/p/a 副本.jpg', 'copy', 3.5)"));
        EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(*raw),
                  (QStringList{"v1_create_images", "v2_create_export_records"}));
    }
    // Taken before the manager touches the file. SELECT * compares column names along with values,
    // so a changed table would show up as well as a changed row.
    const auto imagesBefore = query(file, QStringLiteral("SELECT * FROM images"));
    const auto exportsBefore = query(file, QStringLiteral("SELECT * FROM export_records"));

    LogCapture log;
    DatabaseManager db(file);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
    auto raw = SqliteConnection::open(file);
    EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(*raw),
              (QStringList{"v1_create_images", "v2_create_export_records", "v3_create_albums"}));
    EXPECT_EQ(query(file, QStringLiteral("SELECT * FROM images")), imagesBefore);
    EXPECT_EQ(query(file, QStringLiteral("SELECT * FROM export_records")), exportsBefore);
    // The added table is usable, and with no albums yet the sort index starts at 0.
    EXPECT_EQ(db.createAlbum(QStringLiteral("新相册")).sortIndex, 0);
}

TEST(DatabaseSchema, SecondLaunchKeepsRowsAndRunsNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lumvex.sqlite"));
    std::vector<Album> albums;
    {
        // The block destroys the first manager, so the second one reads from the file what the
        // first left there.
        DatabaseManager db(file);
        db.createAlbum(QStringLiteral("A"));
        db.insertAlbumItems({{1, QStringLiteral("/p/1.jpg"), QByteArray("bm"), 4.25}});
        albums = db.fetchAlbums();
    }
    LogCapture log;
    DatabaseManager again(file);
    EXPECT_TRUE(log.messages().isEmpty());
    EXPECT_EQ(again.fetchAlbums(), albums);
    EXPECT_EQ(again.albumItems(1), (std::vector<AlbumItem>{{1, QStringLiteral("/p/1.jpg"), QByteArray("bm"), 4.25}}));
}

// What lies at the database path when it cannot be opened.
struct UnopenableCase {
    const char* name;
    // Puts the obstacle into the given folder and returns the path to open. It runs inside the
    // test, so each case gets a folder of its own.
    std::function<QString(const QTemporaryDir&)> prepare;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct. It has to stay in the same namespace as the type.
void PrintTo(const UnopenableCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnopenableDatabase : public ::testing::TestWithParam<UnopenableCase> {};

TEST_P(UnopenableDatabase, FallsBackToMemoryAndLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString file = GetParam().prepare(dir);
    // State of the path after the obstacle is in place and before the manager sees it; both values
    // are compared again at the end.
    const QByteArray before = readAll(file);
    const bool existed = QFileInfo::exists(file);

    LogCapture log;
    DatabaseManager db(file);
    // Fatal on a mismatch, because the checks below index the first message.
    ASSERT_EQ(log.messages().size(), 1) << log.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.types().value(0), QtCriticalMsg);
    EXPECT_TRUE(log.messages()[0].startsWith(QStringLiteral("The database cannot be opened, using one in memory: SQLite error ")))
        << log.messages()[0].toStdString();
    EXPECT_FALSE(db.isOnDisk());

    // Every table is there, in memory.
    const Album album = db.createAlbum(QStringLiteral("相册"));
    EXPECT_EQ(db.insertAlbumItems({{*album.id, QStringLiteral("/x.jpg"), std::nullopt, 1}}).size(), 1u);
    ImageRecord record;
    record.path = QStringLiteral("/x.jpg");
    record.filename = QStringLiteral("x.jpg");
    record.format = QStringLiteral("jpg");
    EXPECT_TRUE(db.upsert(record).recordID.has_value());
    EXPECT_EQ(db.fetchAlbums().size(), 1u);

    // Each check covers what the other cannot. For a folder or a missing file both reads are
    // empty, so existence decides; for the text file the bytes do.
    EXPECT_EQ(QFileInfo::exists(file), existed);
    EXPECT_EQ(readAll(file), before);
}

// SQLite creates a missing file but not a missing folder, so "absent/lumvex.sqlite" cannot be
// opened: a manager given an explicit path does not create the folder, unlike the first launch
// through shared(). The case names become part of the test names, where GoogleTest accepts no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnopenableDatabase,
    ::testing::Values(
        UnopenableCase{"TextFile",
                       [](const QTemporaryDir& dir) {
                           const QString path = dir.filePath(QStringLiteral("lumvex.sqlite"));
                           // The content matters: SQLite takes an empty file for a new database,
                           // but these 4400 bytes lack its header and are refused.
                           TestSupport::writeFile(path, QByteArray("notes, not a database\n").repeated(200));
                           return path;
                       }},
        UnopenableCase{"FolderAtPath",
                       [](const QTemporaryDir& dir) {
                           const QString path = dir.filePath(QStringLiteral("lumvex.sqlite"));
                           QDir().mkpath(path);
                           return path;
                       }},
        UnopenableCase{"MissingFolder",
                       [](const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("absent/lumvex.sqlite")); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DatabaseSchema, FailedMigrationIsLoggedAndEarlierOnesStay)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lumvex.sqlite"));
    {
        // A table in the way of "v3_create_albums".
        auto raw = SqliteConnection::open(file);
        // The third migration now fails on its own CREATE TABLE, while the first two have nothing
        // in their way.
        raw->execute(QStringLiteral("CREATE TABLE albums (x)"));
    }
    LogCapture log;
    DatabaseManager db(file);
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_EQ(log.types().value(0), QtCriticalMsg);
    EXPECT_TRUE(log.messages()[0].startsWith(QStringLiteral("A database migration failed; going on without the unfinished ones: ")));
    // Unlike a file that cannot be opened, a failed migration does not lead to the fallback in
    // memory.
    EXPECT_TRUE(db.isOnDisk());

    auto raw = SqliteConnection::open(file);
    EXPECT_EQ(DatabaseMigrator::appliedIdentifiers(*raw),
              (QStringList{"v1_create_images", "v2_create_export_records"}));
    // The failed migration leaves no part of itself behind, neither its identifier nor its second
    // table.
    EXPECT_TRUE(query(file, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'album_items'")).empty());
    // Only the album calls suffer: they throw, while image records can still be written.
    EXPECT_THROW(db.albumItems(1), DatabaseError);
    ImageRecord record;
    record.path = QStringLiteral("/x.jpg");
    EXPECT_NO_THROW(db.upsert(record));
}

TEST(DatabaseSchema, ForeignKeysAndKeysHold)
{
    TempDatabase t;
    // An entry of an album that does not exist.
    EXPECT_THROW(t.db->insertAlbumItems({{42, QStringLiteral("/a.jpg"), std::nullopt, 1}}), DatabaseError);
    const qint64 a = *t.db->createAlbum(QStringLiteral("A")).id;
    const qint64 b = *t.db->createAlbum(QStringLiteral("B")).id;
    // One path in two albums is fine; a second entry in the same album is not.
    t.db->insertAlbumItems({{a, QStringLiteral("/a.jpg"), std::nullopt, 1}, {b, QStringLiteral("/a.jpg"), std::nullopt, 1}});
    auto raw = SqliteConnection::open(t.path);
    // Goes past insertAlbumItems(), which would skip the known entry quietly, so that the primary
    // key itself has to refuse it.
    EXPECT_THROW(raw->execute(QStringLiteral("INSERT INTO album_items (album_id, path, added_at) VALUES (?, ?, 2)"),
                              {a, QStringLiteral("/a.jpg")}),
                 DatabaseError);
    // Deleting an album row directly takes its entries along (cascade).
    raw->execute(QStringLiteral("DELETE FROM albums WHERE id = ?"), {a});
    EXPECT_EQ(t.db->albumItems(a).size(), 0u);
    EXPECT_EQ(t.db->albumItems(b).size(), 1u);
    // AUTOINCREMENT: a deleted album's id is never handed out again.
    t.db->deleteAlbum(b);
    // The albums table is empty by now. Without AUTOINCREMENT the ids would start again at 1; with
    // it, after 1 and 2 the new album gets 3.
    EXPECT_EQ(*t.db->createAlbum(QStringLiteral("C")).id, b + 1);
}

// What the user reads of a database failure: the primary result code in
// Chinese, never SQLite's English text or the statement.
TEST(DatabaseSchema, ErrorsReadInTheUsersWords)
{
    // Extended codes carry the primary code in their low byte: SQLITE_IOERR_WRITE is 778, and 778
    // & 0xFF is 10, SQLITE_IOERR. A code without a text of its own falls to the general one, which
    // shows the full extended code: 787 for the foreign key, not the primary 19.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {SQLITE_FULL, "磁盘空间不足"},
        {SQLITE_IOERR_WRITE, "读写数据库时出错"},
        {SQLITE_READONLY_DBMOVED, "数据库是只读的"},
        {SQLITE_BUSY, "数据库正被占用，请稍后再试"},
        {SQLITE_CONSTRAINT_FOREIGNKEY, "数据库出错（错误码 787）"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatabaseError(c.code, QStringLiteral("english"), QStringLiteral("SELECT 1")).userDescription(),
                  QString::fromUtf8(c.text))
            << c.code;
}
