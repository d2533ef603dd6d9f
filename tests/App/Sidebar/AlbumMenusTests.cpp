/*
 * Checks the album entries that `AlbumMenus` builds for a selection of photos, in a list and in a
 * grid. Each test sets up albums in the database, opens a folder or an album in an `AppState`,
 * builds the entries and compares their titles or triggers one. Triggered work finishes later, so
 * the tests wait on the state and then read the database to see what was stored.
 */
#include "App/State/AppStateTestSupport.h"

#include "App/Sidebar/AlbumMenus.h"

#include <QAction>

using namespace TestSupport;

namespace {

// `owner` and `folder` belong to the fixture, so they outlive the `AppState` and the entries that
// each test makes on its stack.
class AlbumMenusTest : public AppStateFixture {
protected:
    QObject owner;
    QString folder;

    void SetUp() override
    {
        AppStateFixture::SetUp();
        folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("1.jpg"), QStringLiteral("2.jpg"),
                                                       QStringLiteral("3.jpg"), QStringLiteral("4.jpg"),
                                                       QStringLiteral("5.jpg")});
    }

    // Paths of the first `count` photos: `ids(2)` gives 1.jpg and 2.jpg. The result is a set, so
    // nothing may depend on the order of its items.
    QSet<QString> ids(int count) const
    {
        QSet<QString> out;
        for (int i = 1; i <= count; ++i)
            out.insert(folder + QStringLiteral("/%1.jpg").arg(i));
        return out;
    }

    static QStringList titles(const QList<QAction*>& actions)
    {
        QStringList out;
        for (QAction* a : actions)
            out << (a->isSeparator() ? QStringLiteral("---") : a->text());
        return out;
    }
};

} // namespace

TEST_F(AlbumMenusTest, NoAlbums)
{
    AppState state(dependencies());
    navigateAndWait(state, folder);

    const auto list = AlbumMenus::listEntries(state, ids(1), &owner);
    EXPECT_EQ(list.submenuTitle, QStringLiteral("添加到相册"));
    EXPECT_EQ(titles(list.submenu), QStringList{QStringLiteral("新建相册…")});
    EXPECT_FALSE(list.remove);
    EXPECT_TRUE(list.submenu.first()->isEnabled());

    // An empty selection gives no grid entries at all, while one photo is enough to offer them
    // even without an album.
    EXPECT_TRUE(AlbumMenus::gridEntries(state, {}, &owner).isEmpty());
    EXPECT_FALSE(AlbumMenus::gridEntries(state, ids(1), &owner).isEmpty());
}

TEST_F(AlbumMenusTest, SeveralAlbums_EntriesInListOrderAndTheyAdd)
{
    database->createAlbum(QStringLiteral("Trips"));
    const Album family = database->createAlbum(QStringLiteral("Family"));
    AppState state(dependencies());
    navigateAndWait(state, folder);

    const auto grid = AlbumMenus::gridEntries(state, ids(2), &owner);
    EXPECT_EQ(titles(grid.submenu), (QStringList{QStringLiteral("Trips"), QStringLiteral("Family"),
                                                 QStringLiteral("---"), QStringLiteral("新建相册…")}));
    EXPECT_FALSE(grid.remove);

    // Index 1 is Family, as albums are listed in the order they were created here, with Trips
    // first.
    grid.submenu[1]->trigger();
    // A slow machine shows the progress line first; the result follows it.
    const QString done = QStringLiteral("已添加 2 项到“Family”，Ctrl+Z 撤销");
    ASSERT_TRUE(waitUntil([&] { return state.statusMessage() == done; })) << state.statusMessage().value_or(QString()).toStdString();
    EXPECT_EQ(database->albumItems(*family.id).size(), 2u);
}

TEST_F(AlbumMenusTest, AlbumShownWithFiveSelected)
{
    const Album album = database->createAlbum(QStringLiteral("Trips"));
    std::vector<AlbumItem> items;
    // The rows go in before the album is opened, so its scan finds all five.
    for (const QString& p : ids(5))
        items.push_back(AlbumItem{*album.id, p, std::nullopt, 1});
    database->insertAlbumItems(items);
    AppState state(dependencies());
    state.openAlbum(album);
    waitForScan(state);
    ASSERT_EQ(state.images().size(), 5);

    const auto one = AlbumMenus::listEntries(state, ids(1), &owner);
    ASSERT_TRUE(one.remove);
    EXPECT_EQ(one.remove->text(), QStringLiteral("从相册移除"));

    // The title carries a count for five photos but none for one, as checked above.
    const auto five = AlbumMenus::gridEntries(state, ids(5), &owner);
    ASSERT_TRUE(five.remove);
    EXPECT_EQ(five.remove->text(), QStringLiteral("从相册移除（5 项）"));
    five.remove->trigger();
    ASSERT_TRUE(waitUntil([&] { return state.images().isEmpty(); }));
    EXPECT_TRUE(database->albumItems(*album.id).empty());
}

TEST_F(AlbumMenusTest, NewAlbumTakesOnlyDisplayedRecords)
{
    AppState state(dependencies());
    navigateAndWait(state, folder);
    // Of the five photos only 1.jpg matches, yet three are passed in below: the other two must not
    // reach the new album.
    state.setSearchText(QStringLiteral("1"));
    const auto entries = AlbumMenus::listEntries(state, ids(3), &owner);

    // The answer is queued before the trigger, because the entry asks for the album's name.
    prompts.nameAnswers.push_back(QStringLiteral("Only one"));
    entries.submenu.last()->trigger();
    // Waits for both signs: the album can be listed before its photos are reported as added.
    ASSERT_TRUE(waitUntil([&] {
        return !state.albums().isEmpty() && state.statusMessage().value_or(QString()).startsWith(QStringLiteral("已添加"));
    }));
    const auto rows = database->albumItems(*state.albums().first().id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().path, folder + QStringLiteral("/1.jpg"));
}
