/*
 * Checks how DatabaseManager stores albums and their entries: ordering, inserts that skip known
 * entries, removal and path rewriting. Each test fills its own TempDatabase through the manager's
 * calls and compares what the manager then returns, so no rows pass from one test to the next.
 * Entries are built with item(); where neither order nor added time matters, whole databases are
 * compared as the set from allRows(). Only the rollback test opens a second connection to the same
 * file, to plant a trigger that makes an update fail midway.
 */
#include "Database/DatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace DatabaseTestSupport;

namespace {

// A null bookmark becomes an absent one, while "" becomes a present but empty QByteArray; the
// insert test relies on that difference. The added time defaults to 1, so tests that check order
// or time pass their own.
AlbumItem item(qint64 album, const QString& path, const char* bookmark = nullptr, double addedAt = 1)
{
    return {album, path, bookmark ? std::optional<QByteArray>(QByteArray(bookmark)) : std::nullopt, addedAt};
}

using Row = std::tuple<qint64, QString, QString>; // album, path, bookmark

// Reaches entries through fetchAlbums(), so entries of an album that is no longer listed would not
// show up here. An absent bookmark is written as "-", which keeps it apart from an empty one. The
// added time is left out and has to be checked separately.
std::set<Row> allRows(DatabaseManager& db)
{
    std::set<Row> rows;
    for (const Album& album : db.fetchAlbums()) {
        for (const AlbumItem& i : db.albumItems(*album.id))
            rows.insert({i.albumID, i.path, QString::fromUtf8(i.bookmark.value_or(QByteArray("-")))});
    }
    return rows;
}

} // namespace

// A new album gets the largest existing index plus one, not the number of albums. From 0, 1, 2,
// deleting the last leaves 1 as the largest, so the new one gets 2; deleting the middle one leaves
// 2, so it gets 3 although only two albums remain.
TEST(Albums, SortIndexFollowsTheLargestOne)
{
    struct Case {
        const char* name;
        int deleteIndex; // -1: none
        qint64 expected;
    };
    for (const Case& c : {Case{"no deletion", -1, 3}, Case{"last deleted", 2, 2}, Case{"middle deleted", 1, 3}}) {
        SCOPED_TRACE(c.name);
        TempDatabase t;
        std::vector<Album> created;
        for (int i = 0; i < 3; ++i)
            created.push_back(t.db->createAlbum(QStringLiteral("A%1").arg(i)));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(created[i].sortIndex, i);
        if (c.deleteIndex >= 0)
            t.db->deleteAlbum(*created[c.deleteIndex].id);
        EXPECT_EQ(t.db->createAlbum(QStringLiteral("new")).sortIndex, c.expected);
    }
}

TEST(Albums, CreateRenameDeleteAndList)
{
    TempDatabase t;
    const Album first = t.db->createAlbum(QStringLiteral("旅行"));
    // The same name twice is allowed; only the id tells the two albums apart.
    const Album second = t.db->createAlbum(QStringLiteral("旅行"));
    EXPECT_NE(first.id, second.id);
    EXPECT_GT(first.createdAt, 1.6e9);
    EXPECT_EQ(t.db->fetchAlbums(), (std::vector<Album>{first, second}));

    t.db->renameAlbum(*second.id, QStringLiteral("家人"));
    // An unknown id must be ignored quietly: an exception here would fail the test. The same goes
    // for the deletion of 999 below.
    t.db->renameAlbum(999, QStringLiteral("nobody"));
    EXPECT_EQ(t.db->fetchAlbums()[1].name, QStringLiteral("家人"));

    t.db->insertAlbumItems({item(*first.id, QStringLiteral("/a.jpg")), item(*first.id, QStringLiteral("/b.jpg")),
                            item(*second.id, QStringLiteral("/a.jpg"))});
    t.db->deleteAlbum(*first.id);
    t.db->deleteAlbum(999);
    // Holds only when exactly one album is left; the next check says which one.
    EXPECT_EQ(t.db->fetchAlbums(), std::vector<Album>{t.db->fetchAlbums()[0]});
    EXPECT_EQ(t.db->fetchAlbums()[0].id, second.id);
    EXPECT_TRUE(t.db->albumItems(*first.id).empty());
    EXPECT_EQ(t.db->albumItems(*second.id).size(), 1u);
}

TEST(Albums, InsertReportsOnlyWhatWasNew)
{
    TempDatabase t;
    const qint64 a = *t.db->createAlbum(QStringLiteral("A")).id;
    EXPECT_EQ(t.db->insertAlbumItems({item(a, QStringLiteral("/1.jpg"), "one", 5)}).size(), 1u);

    // Against the stored "/1.jpg", the first entry is skipped as known, whatever its bookmark and
    // time. The first "/2.jpg" is new and wins over the second one in the same batch. So batch[1]
    // and batch[3] are reported, in the order given.
    const std::vector<AlbumItem> batch = {item(a, QStringLiteral("/1.jpg"), "other", 9),
                                          item(a, QStringLiteral("/2.jpg"), nullptr, 6),
                                          item(a, QStringLiteral("/2.jpg"), "dup", 7),
                                          item(a, QStringLiteral("/3.jpg"), "", 4)};
    EXPECT_EQ(t.db->insertAlbumItems(batch), (std::vector<AlbumItem>{batch[1], batch[3]}));
    EXPECT_TRUE(t.db->insertAlbumItems(batch).empty());
    EXPECT_TRUE(t.db->insertAlbumItems({}).empty());

    // Ordered by added time; the first entry kept its bookmark and time; an
    // empty bookmark stays an empty bookmark, not an absent one.
    EXPECT_EQ(t.db->albumItems(a), (std::vector<AlbumItem>{item(a, QStringLiteral("/3.jpg"), "", 4),
                                                           item(a, QStringLiteral("/1.jpg"), "one", 5),
                                                           item(a, QStringLiteral("/2.jpg"), nullptr, 6)}));

    // An unknown album fails the whole call.
    EXPECT_THROW(t.db->insertAlbumItems({item(a, QStringLiteral("/4.jpg")), item(a + 100, QStringLiteral("/5.jpg"))}),
                 DatabaseError);
    // "/4.jpg" was valid and came before the bad entry, yet it is not kept: the count stays at 3.
    EXPECT_EQ(t.db->albumItems(a).size(), 3u);
}

TEST(Albums, ItemsByPathsAndDeletion)
{
    TempDatabase t;
    const qint64 a = *t.db->createAlbum(QStringLiteral("A")).id;
    const qint64 b = *t.db->createAlbum(QStringLiteral("B")).id;
    t.db->insertAlbumItems({item(a, QStringLiteral("/1.jpg")), item(a, QStringLiteral("/2.jpg")),
                            item(b, QStringLiteral("/1.jpg"))});
    // A path the album lacks is passed over without error, and the "/1.jpg" of album b does not
    // leak in.
    EXPECT_EQ(t.db->albumItems(a, {QStringLiteral("/1.jpg"), QStringLiteral("/9.jpg")}),
              std::vector<AlbumItem>{item(a, QStringLiteral("/1.jpg"))});
    // An empty path list selects nothing, unlike the call without a list, which returns the whole
    // album.
    EXPECT_TRUE(t.db->albumItems(a, {}).empty());

    // Bookmark and time of the given items do not matter.
    t.db->deleteAlbumItems({item(a, QStringLiteral("/1.jpg"), "whatever", 77), item(a, QStringLiteral("/9.jpg"))});
    EXPECT_EQ(allRows(*t.db), (std::set<Row>{{a, "/2.jpg", "-"}, {b, "/1.jpg", "-"}}));
}

TEST(Albums, RemoveFromAllAlbumsAndPutBack)
{
    TempDatabase t;
    std::vector<qint64> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(*t.db->createAlbum(QStringLiteral("A%1").arg(i)).id);
    t.db->insertAlbumItems({item(ids[0], QStringLiteral("/x.jpg"), "b0", 10), item(ids[1], QStringLiteral("/x.jpg"), "b1", 11),
                            item(ids[2], QStringLiteral("/x.jpg"), nullptr, 12),
                            item(ids[0], QStringLiteral("/y.jpg"), "keep", 13)});
    const auto before = allRows(*t.db);

    // The removed entries come back complete, with album, bookmark and added time, so that handing
    // them to insertAlbumItems() undoes the removal. One path yields three entries here, one for
    // each album holding it; "/none.jpg" adds nothing.
    std::vector<AlbumItem> removed = t.db->removeFromAllAlbums({QStringLiteral("/x.jpg"), QStringLiteral("/none.jpg")});
    ASSERT_EQ(removed.size(), 3u);
    EXPECT_EQ(allRows(*t.db), (std::set<Row>{{ids[0], "/y.jpg", "keep"}}));

    EXPECT_EQ(t.db->insertAlbumItems(removed).size(), 3u);
    EXPECT_EQ(allRows(*t.db), before);
    // allRows() does not see the added time, so one entry is compared in full to show that 11
    // survived the round trip.
    EXPECT_EQ(t.db->albumItems(ids[1]), std::vector<AlbumItem>{item(ids[1], QStringLiteral("/x.jpg"), "b1", 11)});
    EXPECT_TRUE(t.db->removeFromAllAlbums({}).empty());
}

// 1201 paths exceed the 999 bound parameters that older SQLite builds allow in one statement by
// default. Both calls must therefore cope with long lists and still return every match.
TEST(Albums, RemoveFromAllAlbumsTakesLongLists)
{
    TempDatabase t;
    const qint64 a = *t.db->createAlbum(QStringLiteral("A")).id;
    std::vector<AlbumItem> items;
    QStringList paths;
    for (int i = 0; i < 1201; ++i) {
        paths << QStringLiteral("/p/%1.jpg").arg(i);
        items.push_back(item(a, paths.last()));
    }
    t.db->insertAlbumItems(items);
    EXPECT_EQ(t.db->albumItems(a, paths).size(), 1201u);
    EXPECT_EQ(t.db->removeFromAllAlbums(paths).size(), 1201u);
    EXPECT_TRUE(t.db->albumItems(a).empty());
}

TEST(Albums, UpdateAlbumPaths)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<int, QString, const char*>> before; // album index, path, bookmark
        // Applied in order, each to the result of the one before: "/a/1.jpg" to "/a/2.jpg", then
        // "/a/2.jpg" to "/b/3.jpg" leaves "/b/3.jpg".
        std::vector<DatabaseManager::PathMove> moves;
        std::vector<std::tuple<int, QString, const char*>> after;
    };
    // A move hits the path itself and whatever lies below it, matched case-sensitively up to a
    // slash: "/x/Photos" takes "/x/Photos/1.jpg" but not "/x/Photos2/3.jpg". If the target already
    // exists in the same album, that entry stays and the moved one is dropped. Lengths matter for
    // non-ASCII names: "/pics/🌄 trip" is 12 characters to SQLite but 13 units in a QString, so
    // cutting by the latter would swallow the slash after the folder.
    const std::vector<Case> cases = {
        {"file rename, colliding in one album",
         {{0, "/a/b.jpg", "old"}, {0, "/a/c.jpg", "kept"}, {1, "/a/b.jpg", "moved"}},
         {{"/a/b.jpg", "/a/c.jpg"}},
         {{0, "/a/c.jpg", "kept"}, {1, "/a/c.jpg", "moved"}}},
        {"folder move re-points everything below, nothing beside",
         {{0, "/x/Photos/1.jpg", "1"}, {0, "/x/Photos/sub/2.jpg", "2"}, {0, "/x/Photos2/3.jpg", "3"},
          {1, "/x/Photos", "self"}, {1, "/x/Photo", "short"}, {1, "/X/Photos/4.jpg", "case"}},
         {{"/x/Photos", "/y/Photos"}},
         {{0, "/y/Photos/1.jpg", "1"}, {0, "/y/Photos/sub/2.jpg", "2"}, {0, "/x/Photos2/3.jpg", "3"},
          {1, "/y/Photos", "self"}, {1, "/x/Photo", "short"}, {1, "/X/Photos/4.jpg", "case"}}},
        {"non-ASCII folder names count characters",
         {{0, "/照片/旅行/海边.jpg", "1"}, {0, "/照片/旅行2/山.jpg", "2"}, {1, "/pics/🌄 trip/a.jpg", "3"},
          {1, "/pics/🌄 trip2/b.jpg", "4"}},
         {{"/照片/旅行", "/照片/2024 旅行"}, {"/pics/🌄 trip", "/pics/trip"}},
         {{0, "/照片/2024 旅行/海边.jpg", "1"}, {0, "/照片/旅行2/山.jpg", "2"}, {1, "/pics/trip/a.jpg", "3"},
          {1, "/pics/🌄 trip2/b.jpg", "4"}}},
        {"trailing slashes on the folders",
         {{0, "/x/P/1.jpg", "1"}},
         {{"/x/P/", "/y/Q/"}},
         {{0, "/y/Q/1.jpg", "1"}}},
        {"folder moved onto entries already in the album",
         {{0, "/x/P/1.jpg", "src"}, {0, "/y/P/1.jpg", "dst"}, {0, "/x/P/2.jpg", "two"}},
         {{"/x/P", "/y/P"}},
         {{0, "/y/P/1.jpg", "dst"}, {0, "/y/P/2.jpg", "two"}}},
        {"later moves see earlier ones",
         {{0, "/a/1.jpg", "1"}},
         {{"/a/1.jpg", "/a/2.jpg"}, {"/a/2.jpg", "/b/3.jpg"}},
         {{0, "/b/3.jpg", "1"}}},
        {"same from and to, and no moves at all",
         {{0, "/a/1.jpg", "1"}, {0, "/a/sub/2.jpg", "2"}},
         {{"/a", "/a"}},
         {{0, "/a/1.jpg", "1"}, {0, "/a/sub/2.jpg", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase t;
        const qint64 ids[2] = {*t.db->createAlbum(QStringLiteral("A")).id, *t.db->createAlbum(QStringLiteral("B")).id};
        std::vector<AlbumItem> items;
        for (const auto& [album, path, bookmark] : c.before)
            items.push_back(item(ids[album], path, bookmark, 3));
        t.db->insertAlbumItems(items);
        t.db->updateAlbumPaths(c.moves);
        // An empty list must leave the result of the moves as it is.
        t.db->updateAlbumPaths({});
        std::set<Row> expected;
        for (const auto& [album, path, bookmark] : c.after)
            expected.insert({ids[album], path, QString::fromUtf8(bookmark)});
        EXPECT_EQ(allRows(*t.db), expected);
        // Re-pointed entries keep their added time.
        for (const qint64 id : ids) {
            for (const AlbumItem& i : t.db->albumItems(id))
                EXPECT_EQ(i.addedAt, 3);
        }
    }
}

TEST(Albums, UpdateAlbumPathsRollsBackWhole)
{
    TempDatabase t;
    const qint64 a = *t.db->createAlbum(QStringLiteral("A")).id;
    t.db->insertAlbumItems({item(a, QStringLiteral("/a/1.jpg")), item(a, QStringLiteral("/b/2.jpg"))});
    auto raw = SqliteConnection::open(t.path);
    // A trigger is part of the database file, so it also fires for updates on the manager's own
    // connection. It refuses only the target of the second move, by which time "/a/1.jpg" has
    // already become "/c/1.jpg"; the last check shows that this is undone too.
    raw->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON album_items WHEN NEW.path = '/bad/2.jpg' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(t.db->updateAlbumPaths({{QStringLiteral("/a"), QStringLiteral("/c")},
                                         {QStringLiteral("/b"), QStringLiteral("/bad")}}),
                 DatabaseError);
    EXPECT_EQ(allRows(*t.db), (std::set<Row>{{a, "/a/1.jpg", "-"}, {a, "/b/2.jpg", "-"}}));
}
