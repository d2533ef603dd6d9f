/*
 * Checks the context menus that `SidebarMenus` builds for folders and albums in the sidebar. Each
 * menu is a list of entries made from the `AppState` as it is at that moment, so the tests build a
 * new one after each change. `titles` turns a menu into text to compare, and `run` carries out an
 * entry by its id, after which the state is checked.
 */
#include "App/State/AppStateTestSupport.h"

#include "App/Sidebar/SidebarMenus.h"

#include <QFile>

using namespace TestSupport;

namespace {

class SidebarMenusTest : public AppStateFixture {
protected:
    // Marks a disabled entry with " (off)" and a separator with "---", so one comparison of
    // strings covers order, text and enabled state.
    static QStringList titles(const QList<MenuEntry>& entries)
    {
        QStringList out;
        for (const MenuEntry& e : entries)
            out << (e.isSeparator() ? QStringLiteral("---") : e.title + (e.enabled ? QString() : QStringLiteral(" (off)")));
        return out;
    }

    // Runs the first entry that has this id, is enabled and has an action, then stops. Without one
    // it records a failure but doesn't end the test, so the state check after the call still runs.
    static void run(const QList<MenuEntry>& entries, const QString& id)
    {
        for (const MenuEntry& e : entries) {
            if (e.id == id && e.enabled && e.action) {
                e.action();
                return;
            }
        }
        ADD_FAILURE() << "no enabled entry " << id.toStdString();
    }
};

} // namespace

TEST_F(SidebarMenusTest, FolderMenusPinUnpinAndMoveWithinTheEnds)
{
    const QString a = makeFolder(QStringLiteral("A"));
    const QString b = makeFolder(QStringLiteral("B"));
    const QString c = makeFolder(QStringLiteral("C"));
    const QString inside = makeFolder(QStringLiteral("A/inside"));
    AppState state(dependencies());

    EXPECT_EQ(titles(SidebarMenus::folderMenu(state, a, false)), QStringList{QStringLiteral("固定到快速访问")});
    state.pinFolder(a);
    // A lone pinned folder is both first and last, so neither move is possible.
    const QStringList onePinned{QStringLiteral("从快速访问取消固定"), QStringLiteral("---"), QStringLiteral("上移 (off)"),
                                QStringLiteral("下移 (off)")};
    EXPECT_EQ(titles(SidebarMenus::folderMenu(state, a, true)), onePinned);
    state.pinFolder(b);
    state.pinFolder(c);

    // With A, B and C pinned in that order, the first can't move up and the last can't move down.
    // Rows that aren't pinned roots get no move entries, even when their folder is pinned, and a
    // subfolder of a pinned folder doesn't count as pinned.
    const struct {
        QString folder;
        bool pinnedRoot;
        QStringList want;
    } cases[] = {
        {a, true, {QStringLiteral("从快速访问取消固定"), QStringLiteral("---"), QStringLiteral("上移 (off)"), QStringLiteral("下移")}},
        {b, true, {QStringLiteral("从快速访问取消固定"), QStringLiteral("---"), QStringLiteral("上移"), QStringLiteral("下移")}},
        {c, true, {QStringLiteral("从快速访问取消固定"), QStringLiteral("---"), QStringLiteral("上移"), QStringLiteral("下移 (off)")}},
        {a + QStringLiteral("/"), false, {QStringLiteral("从快速访问取消固定")}}, // a place whose folder is pinned
        {inside, false, {QStringLiteral("固定到快速访问")}},
    };
    for (const auto& cs : cases)
        EXPECT_EQ(titles(SidebarMenus::folderMenu(state, cs.folder, cs.pinnedRoot)), cs.want) << cs.folder.toStdString();

    // Swaps B with the folder above it: A, B, C becomes B, A, C.
    run(SidebarMenus::folderMenu(state, b, true), QStringLiteral("sidebar.moveUp"));
    EXPECT_EQ(state.pinnedFolders(), (QStringList{b, a, c}));
    // The path is given with a trailing slash and must still unpin A.
    run(SidebarMenus::folderMenu(state, a + QStringLiteral("/"), false), QStringLiteral("sidebar.unpin"));
    EXPECT_EQ(state.pinnedFolders(), (QStringList{b, c}));
    // A newly pinned folder goes to the end of the list.
    run(SidebarMenus::folderMenu(state, inside, false), QStringLiteral("sidebar.pin"));
    EXPECT_EQ(state.pinnedFolders(), (QStringList{b, c, inside}));
}

TEST_F(SidebarMenusTest, AlbumMenuOffersCleaningOnlyForTheShownAlbumWithMissingItems)
{
    const QString folder = makeFolder(QStringLiteral("P"), {QStringLiteral("1.jpg"), QStringLiteral("2.jpg"),
                                                            QStringLiteral("3.jpg"), QStringLiteral("4.jpg")});
    Album shown = database->createAlbum(QStringLiteral("Trip"));
    const Album other = database->createAlbum(QStringLiteral("Other"));
    std::vector<AlbumItem> items;
    // Four photos go into the album and the first three files are then deleted, so exactly three
    // items are missing when the album is opened.
    for (int i = 1; i <= 4; ++i)
        items.push_back(AlbumItem{*shown.id, folder + QStringLiteral("/%1.jpg").arg(i), std::nullopt, double(i)});
    database->insertAlbumItems(items);
    for (int i = 1; i <= 3; ++i)
        QFile::remove(folder + QStringLiteral("/%1.jpg").arg(i));
    AppState state(dependencies());

    const QStringList plain{QStringLiteral("重命名相册…"), QStringLiteral("---"), QStringLiteral("删除相册…")};
    EXPECT_EQ(titles(SidebarMenus::albumMenu(state, shown)), plain) << "not shown";
    state.openAlbum(shown);
    waitForScan(state);
    // Waited for on its own, as the menu's count comes from this list and not from the scan's
    // images.
    ASSERT_TRUE(waitUntil([&] { return state.albumMissingItems().size() == 3; }));
    EXPECT_EQ(titles(SidebarMenus::albumMenu(state, shown)),
              (QStringList{QStringLiteral("重命名相册…"), QStringLiteral("清理找不到的照片（3 项）"), QStringLiteral("---"),
                           QStringLiteral("删除相册…")}));
    // The other album gets no cleaning entry, although the album now shown has missing items.
    EXPECT_EQ(titles(SidebarMenus::albumMenu(state, other)), plain);
    run(SidebarMenus::albumMenu(state, shown), QStringLiteral("album.clean"));
    ASSERT_TRUE(waitUntil([&] { return state.albumMissingItems().isEmpty(); }));
    // The album is still shown, but with nothing missing the cleaning entry is gone.
    EXPECT_EQ(titles(SidebarMenus::albumMenu(state, shown)), plain);
}
