/*
 * Checks how loading an album sorts its stored entries into records, missing entries and a count
 * of offline ones, and what the load writes back to the database. The tests make real files below
 * one temporary folder and store entries for them in a database in that same folder. They then
 * rename, remove or replace files and compare the load's result with the entries still stored. An
 * entry has to be added while its file is still at the stored path, because that is when the
 * bookmark is made. The Trash and the removable-media roots also lie inside the folder, so results
 * don't depend on the machine's own.
 */
#include "Services/AlbumLoader.h"

#include "Database/DatabaseManager.h"
#include "Platform/TrashPaths.h"
#include "TestSupport.h"
#include "Utilities/FolderBookmark.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class AlbumLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The tests compare paths as plain strings, so the root is normalised once here and every
        // expected path is built from it.
        m_root = QDir::cleanPath(m_dir.path());
        m_db = std::make_unique<DatabaseManager>(m_root + QStringLiteral("/lumvex.sqlite"));
        m_album = *m_db->createAlbum(QStringLiteral("A")).id;
        m_trash = m_root + QStringLiteral("/Trash");
        QDir().mkpath(m_trash + QStringLiteral("/files"));
        // The roots are set by a static call and outlive the fixture object. TearDown clears them,
        // or later tests in this process would see a Trash in a folder that is gone.
        TrashPaths::setRootsForTesting(TrashPaths::Roots{m_trash, {}, ::getuid()});
        m_media.mediaRoots = {m_root + QStringLiteral("/media/me")};
    }
    void TearDown() override { TrashPaths::setRootsForTesting(std::nullopt); }

    // Gives the path without creating anything, for rename targets and for files that must not
    // exist, whereas file() also writes the file.
    QString path(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }
    QString file(const QString& relative)
    {
        TestSupport::writeFile(path(relative), "data");
        return path(relative);
    }
    // Adds an entry as the album command does: with a bookmark when one can be made.
    void add(const QString& p, double addedAt, bool withBookmark = true)
    {
        // A bookmark that can't be made leaves the entry stored with none, just as withBookmark =
        // false does, so callers create the file first.
        std::optional<QByteArray> bookmark = withBookmark ? FolderBookmark::create(p) : std::nullopt;
        m_db->insertAlbumItems({{m_album, p, bookmark, addedAt}});
    }
    AlbumLoader::Result load() { return AlbumLoader::load(m_album, *m_db, m_media); }
    static QStringList paths(const std::vector<ImageRecord>& records)
    {
        QStringList list;
        for (const ImageRecord& r : records)
            list << r.path;
        return list;
    }
    static QStringList paths(const std::vector<AlbumItem>& items)
    {
        QStringList list;
        for (const AlbumItem& i : items)
            list << i.path;
        return list;
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_trash;
    std::unique_ptr<DatabaseManager> m_db;
    qint64 m_album = 0;
    // SetUp fills in the media root but leaves the mount points empty, so a test about volumes
    // must add its own.
    RemovableMedia::Roots m_media;
};

} // namespace

TEST_F(AlbumLoaderTest, PresentFilesLoadInAddedOrderAndWriteNothing)
{
    // Insertion order would give b, a, c. The times 2, 1, 3 make a, b, c the expected order, so
    // following the insertions would fail.
    add(file(QStringLiteral("b/2.jpg")), 2);
    add(file(QStringLiteral("a/1.jpg")), 1);
    add(file(QStringLiteral("c/视频.mp4")), 3);
    const auto before = m_db->albumItems(m_album);

    const AlbumLoader::Result result = load();
    EXPECT_EQ(paths(result.records),
              (QStringList{path(QStringLiteral("a/1.jpg")), path(QStringLiteral("b/2.jpg")), path(QStringLiteral("c/视频.mp4"))}));
    // Four bytes, the length of the "data" that file() writes.
    EXPECT_EQ(result.records[0].fileSize, 4);
    EXPECT_TRUE(result.missing.empty());
    EXPECT_EQ(result.offline, 0);
    EXPECT_EQ(m_db->albumItems(m_album), before);
}

TEST_F(AlbumLoaderTest, RenamedFileIsFoundAndItsEntryFollows)
{
    const QString old = file(QStringLiteral("p/IMG_1.jpg"));
    add(old, 7);
    // Kept so the whole stored entry can be compared: following the rename may change the path,
    // but must leave the bookmark and the added time 7 as they were.
    const QByteArray bookmark = *m_db->albumItems(m_album)[0].bookmark;
    ASSERT_TRUE(QFile::rename(old, path(QStringLiteral("p/海边 日落.jpg"))));

    const AlbumLoader::Result result = load();
    EXPECT_EQ(paths(result.records), QStringList{path(QStringLiteral("p/海边 日落.jpg"))});
    EXPECT_TRUE(result.missing.empty());
    EXPECT_EQ(m_db->albumItems(m_album),
              (std::vector<AlbumItem>{{m_album, path(QStringLiteral("p/海边 日落.jpg")), bookmark, 7}}));
}

TEST_F(AlbumLoaderTest, MissingEntries)
{
    // Gone without a bookmark.
    const QString noBookmark = file(QStringLiteral("x/no-bookmark.jpg"));
    add(noBookmark, 1, false);
    QFile::remove(noBookmark);
    // Gone for good.
    const QString deleted = file(QStringLiteral("x/deleted.jpg"));
    add(deleted, 2);
    QFile::remove(deleted);
    // Moved to the Trash.
    const QString trashed = file(QStringLiteral("x/trashed.jpg"));
    add(trashed, 3);
    ASSERT_TRUE(QFile::rename(trashed, m_trash + QStringLiteral("/files/trashed.jpg")));
    // Replaced by a folder.
    const QString nowFolder = file(QStringLiteral("x/now-folder.jpg"));
    add(nowFolder, 4);
    QFile::remove(nowFolder);
    // Something does exist at the stored path again, but a folder there must not pass for the
    // picture.
    QDir().mkpath(nowFolder);
    // Stored inside the Trash and renamed there: never re-found into the Trash.
    const QString inTrash = m_trash + QStringLiteral("/files/kept.jpg");
    TestSupport::writeFile(inTrash);
    add(inTrash, 5);
    ASSERT_TRUE(QFile::rename(inTrash, m_trash + QStringLiteral("/files/kept.2.jpg")));

    const AlbumLoader::Result result = load();
    EXPECT_TRUE(result.records.empty());
    EXPECT_EQ(result.offline, 0);
    // The added times 1 to 5 fix the order in which the missing entries are listed.
    EXPECT_EQ(paths(result.missing), (QStringList{noBookmark, deleted, trashed, nowFolder, inTrash}));
    // Unchanged, bookmark and time included, and still stored.
    EXPECT_EQ(result.missing, m_db->albumItems(m_album));
}

TEST_F(AlbumLoaderTest, RemovableVolumes)
{
    // Card is not mounted and its mount point is gone: offline, bookmark or not.
    const QString card = path(QStringLiteral("media/me/Card/DCIM/1.jpg"));
    // The first entry's bookmark belongs to a file that does exist, elsewhere.jpg. The entry must
    // still count as offline, so a bookmark may not lead an entry of an absent volume to another
    // file.
    m_db->insertAlbumItems({{m_album, card, FolderBookmark::create(file(QStringLiteral("elsewhere.jpg"))), 1},
                            {m_album, path(QStringLiteral("media/me/Card/2.jpg")), std::nullopt, 2}});
    // Disk is mounted but the file was deleted: missing.
    const QString disk = file(QStringLiteral("media/me/Disk/3.jpg"));
    add(disk, 3);
    QFile::remove(disk);
    // The root "/" is listed too, and Card's path lies below it. That must not make Card count as
    // mounted.
    m_media.mountPoints = {QStringLiteral("/"), path(QStringLiteral("media/me/Disk"))};
    // Stick is mounted and the file was renamed on it: re-found.
    const QString stick = file(QStringLiteral("media/me/Stick/4.jpg"));
    add(stick, 4);
    ASSERT_TRUE(QFile::rename(stick, path(QStringLiteral("media/me/Stick/5.jpg"))));
    m_media.mountPoints << path(QStringLiteral("media/me/Stick"));

    const AlbumLoader::Result result = load();
    EXPECT_EQ(result.offline, 2);
    EXPECT_EQ(paths(result.missing), QStringList{disk});
    EXPECT_EQ(paths(result.records), QStringList{path(QStringLiteral("media/me/Stick/5.jpg"))});
}

TEST_F(AlbumLoaderTest, EntriesEndingAtOneFileGiveOneRecord)
{
    const QString kept = file(QStringLiteral("d/a.jpg"));
    const QString renamed = file(QStringLiteral("d/b.jpg"));
    add(kept, 1);
    // The rename that follows uses the POSIX call because it replaces an existing target, which
    // QFile::rename refuses to do.
    add(renamed, 2);
    // b.jpg replaces a.jpg under its name: entry a finds it in place, entry b by bookmark.
    ASSERT_TRUE(::rename(QFile::encodeName(renamed).constData(), QFile::encodeName(kept).constData()) == 0);

    const AlbumLoader::Result result = load();
    EXPECT_EQ(paths(result.records), QStringList{kept});
    EXPECT_TRUE(result.missing.empty());
    // The re-found entry was merged into the one already at that path.
    EXPECT_EQ(paths(m_db->albumItems(m_album)), QStringList{kept});
}

TEST_F(AlbumLoaderTest, UnreadableAlbumGivesAnEmptyResult)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("broken.sqlite"));
    {
        auto raw = SqliteConnection::open(file);
        // A table of the right name without the expected columns makes reading the album's entries
        // fail. The inner scope ends this connection before DatabaseManager opens the same file.
        raw->execute(QStringLiteral("CREATE TABLE album_items (x)"));
    }
    DatabaseManager broken(file);
    const AlbumLoader::Result result = AlbumLoader::load(1, broken, m_media);
    EXPECT_TRUE(result.records.empty());
    EXPECT_TRUE(result.missing.empty());
    EXPECT_EQ(result.offline, 0);
}
