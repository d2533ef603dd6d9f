/*
 * Checks the album operations of AppState against a database file on disk, image files made by the
 * fixture and prompts with answers queued in advance. A test prepares files and album rows, queues
 * the answers, calls AppState and then waits, because results are often reported in a later turn
 * of the event loop. It then compares what AppState lists with the rows in the database and, where
 * it matters, with the files on disk. Undo tests give the fixture's UndoManager to the state
 * before the operation, and wait again after undo() and redo().
 */
#include "App/State/AppStateTestSupport.h"

#include "Database/SqliteConnection.h"
#include "TempHome.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

using namespace TestSupport;

namespace {

class AlbumStateTest : public AppStateFixture {
protected:
    // Used only by tests that call setUndoManager(). As a fixture member it outlives the AppState,
    // which is local to the test body.
    UndoManager undo;

    void SetUp() override
    {
        AppStateFixture::SetUp();
        // A database file on disk, as the program uses.
        QDir().mkpath(path(QStringLiteral("data")));
        // SetUp() ends before the test body starts, so this database is in place when a test calls
        // dependencies().
        database = std::make_unique<DatabaseManager>(path(QStringLiteral("data/lumvex.sqlite")));
        // A fatal failure in SetUp() makes gtest skip the test body, so no test runs against a
        // database that is not on disk.
        ASSERT_TRUE(database->isOnDisk());
    }

    // Writes straight to the database, past AppState, its prompts and its undo. The files need not
    // exist. `added` grows by one for each file, so three files get 1000, 1001 and 1002: distinct
    // and in the order given.
    Album makeAlbum(const QString& name, const QStringList& files = {})
    {
        Album album = database->createAlbum(name);
        std::vector<AlbumItem> items;
        double added = 1000;
        for (const QString& f : files)
            items.push_back(AlbumItem{*album.id, f, std::nullopt, added++});
        database->insertAlbumItems(items);
        return album;
    }

    // Reads the rows themselves, whatever AppState shows at the moment. Sorting makes the
    // comparison independent of the order in which the rows come back.
    QStringList rowPaths(const Album& album)
    {
        QStringList out;
        for (const AlbumItem& item : database->albumItems(*album.id))
            out << item.path;
        out.sort();
        return out;
    }

    // Returns after the scan, so images, missing entries and selection can be read right away.
    static void openAndWait(AppState& state, const Album& album)
    {
        state.openAlbum(album);
        waitForScan(state);
    }

    // Album operations that build entries report in a later turn. One that
    // takes a while (a busy machine) first says it is under way, "…", and an
    // earlier report may be cleared meanwhile: neither is the report.
    static QString waitForStatus(AppState& state)
    {
        // The spy sees only signals sent after this point. Call this directly after the operation,
        // with no event loop run in between, or the report may already have passed.
        QSignalSpy spy(&state, &AppState::statusMessageChanged);
        // One limit for the whole wait: after 2000 ms of progress messages, 3000 ms remain for the
        // report.
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && spy.wait(int(deadline.remainingTime()))) {
            const QString text = state.statusMessage().value_or(QString());
            if (!text.isEmpty() && !text.endsWith(QChar(0x2026)))
                return text;
        }
        // Records the failure without ending the test, since a value still has to be returned to
        // the caller.
        ADD_FAILURE() << "no report; last status: " << state.statusMessage().value_or(QString()).toStdString();
        return state.statusMessage().value_or(QString());
    }

    // Makes every insert or delete of album rows fail, as a full disk would.
    void failAlbumRowWrites()
    {
        // The triggers stay in the database from here on, so rows a test needs must be written
        // before. Reading still works, which lets rowPaths() check that nothing changed.
        database->write([](SqliteConnection& db) {
            db.execute(QStringLiteral("CREATE TRIGGER fail_insert BEFORE INSERT ON album_items "
                                      "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
            db.execute(QStringLiteral("CREATE TRIGGER fail_delete BEFORE DELETE ON album_items "
                                      "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        });
    }
};

} // namespace

TEST_F(AlbumStateTest, NewAlbumProposesTheFirstFreeName)
{
    // The plain name comes first, then the lowest free number from 2 up. With the plain name and 3
    // taken, 2 is proposed; with only 2 taken, the plain name is. A name with a trailing space
    // counts as a different name, so the plain one is still free.
    struct Case {
        QStringList existing;
        QString proposed;
    } cases[] = {
        {{}, QStringLiteral("新建相册")},
        {{QStringLiteral("新建相册"), QStringLiteral("新建相册 2")}, QStringLiteral("新建相册 3")},
        {{QStringLiteral("新建相册 2")}, QStringLiteral("新建相册")},
        {{QStringLiteral("新建相册"), QStringLiteral("新建相册 3")}, QStringLiteral("新建相册 2")},
        {{QStringLiteral("新建相册 ")}, QStringLiteral("新建相册")},
    };
    for (const Case& c : cases) {
        // The cases share one database, so the albums of the previous case have to go first.
        for (const Album& a : database->fetchAlbums())
            database->deleteAlbum(*a.id);
        for (const QString& name : c.existing)
            makeAlbum(name);
        AppState state(dependencies());
        // No name means the prompt was cancelled. No album is made, and the count below stays at
        // the number set up for the case.
        prompts.nameAnswers.push_back(std::nullopt);
        state.promptNewAlbum({});
        ASSERT_EQ(prompts.calls.size(), 1);
        // The recorded call keeps the texts of the question in `paths`: title, explanation,
        // proposed name and button.
        EXPECT_EQ(prompts.calls.last().paths,
                  (QStringList{QStringLiteral("新建相册"), QStringLiteral("相册只记录照片在哪里，不会移动或复制文件。名称："),
                               c.proposed, QStringLiteral("新建")}))
            << c.existing.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(state.albums().size(), c.existing.size());
        // Otherwise the check for exactly one call would fail in the next round.
        prompts.calls.clear();
    }
}

TEST_F(AlbumStateTest, CreateRenameAndDeleteReportAndKeepTheListCurrent)
{
    AppState state(dependencies());
    prompts.nameAnswers.push_back(QStringLiteral("Trips"));
    state.promptNewAlbum({});
    EXPECT_EQ(waitForStatus(state), QStringLiteral("已新建相册“Trips”"));
    ASSERT_EQ(state.albums().size(), 1);
    const Album trips = state.albums().first();
    EXPECT_EQ(trips.name, QStringLiteral("Trips"));
    EXPECT_FALSE(state.currentAlbum()); // not opened

    // The same name changes nothing and says nothing.
    state.showStatus(QStringLiteral("before"));
    // The text "before" is a marker: it must still be there when the call returns.
    prompts.nameAnswers.push_back(QStringLiteral("Trips"));
    state.promptRenameAlbum(trips);
    EXPECT_EQ(state.statusMessage(), QStringLiteral("before"));

    // Renamed while open, the album must take its new name in two places: as the current album and
    // in the list.
    openAndWait(state, trips);
    prompts.nameAnswers.push_back(QStringLiteral("Summer"));
    state.promptRenameAlbum(trips);
    EXPECT_EQ(waitForStatus(state), QStringLiteral("相册已重命名为“Summer”"));
    ASSERT_TRUE(state.currentAlbum());
    EXPECT_EQ(state.currentAlbum()->name, QStringLiteral("Summer"));
    EXPECT_EQ(state.albums().first().name, QStringLiteral("Summer"));

    // Declining the delete question keeps the album.
    prompts.confirmAnswers.push_back(false);
    // The question comes in a later turn, so its arrival is seen by the number of recorded calls
    // growing past this one.
    const qsizetype asked = prompts.calls.size();
    state.confirmDeleteAlbum(*state.currentAlbum());
    ASSERT_TRUE(waitUntil([&] { return prompts.calls.size() > asked; })); // after the count is read
    // Lets work under way come to an end first; a deletion started in spite of the answer would
    // then show in the counts below.
    waitForQuiet(state);
    EXPECT_EQ(state.albums().size(), 1);
    EXPECT_EQ(database->fetchAlbums().size(), 1u);
    // No undo: asked so that Return keeps the album.
    EXPECT_EQ(prompts.calls.last().kind, QStringLiteral("confirmIrreversible"));
    EXPECT_EQ(prompts.calls.last().paths,
              (QStringList{QStringLiteral("要删除相册“Summer”吗？"),
                           QStringLiteral("相册是空的，删除后不能撤销。"),
                           QStringLiteral("删除相册")}));
}

TEST_F(AlbumStateTest, CreateFailureIsReported)
{
    // Blocks new albums at the database, so the name is accepted by the prompt and the failure
    // comes from the write.
    database->write([](SqliteConnection& db) {
        db.execute(QStringLiteral("CREATE TRIGGER fail BEFORE INSERT ON albums BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    });
    AppState state(dependencies());
    prompts.nameAnswers.push_back(QStringLiteral("Trips"));
    state.promptNewAlbum({});
    // The reason in the user's words, not SQLite's English or the statement.
    EXPECT_EQ(waitForStatus(state), QStringLiteral("新建相册失败：数据库出错（错误码 %1）").arg(SQLITE_CONSTRAINT_TRIGGER));
    EXPECT_TRUE(state.albums().isEmpty());
}

TEST_F(AlbumStateTest, NewAlbumWithFilesAddsThem)
{
    const QString folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    AppState state(dependencies());
    state.setUndoManager(&undo);
    prompts.nameAnswers.push_back(QStringLiteral("Pair"));
    state.promptNewAlbum({folder + QStringLiteral("/a.jpg"), folder + QStringLiteral("/b.jpg")});
    // waitForStatus() returns the first finished report, so this also shows that no separate
    // message about the new album comes before the one about its files.
    EXPECT_EQ(waitForStatus(state), QStringLiteral("已添加 2 项到“Pair”，Ctrl+Z 撤销"));
    EXPECT_EQ(rowPaths(state.albums().first()).size(), 2);
}

TEST_F(AlbumStateTest, AddingCountsAlreadyPresentAndSkippedFolders_UndoAndRedoAlternate)
{
    const QString folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                                 QStringLiteral("c.jpg")});
    QDir().mkpath(folder + QStringLiteral("/Sub"));
    const QString a = folder + QStringLiteral("/a.jpg");
    const QString b = folder + QStringLiteral("/b.jpg");
    const QString c = folder + QStringLiteral("/c.jpg");
    const Album album = makeAlbum(QStringLiteral("A"), {a});
    AppState state(dependencies());
    state.setUndoManager(&undo);

    // Five paths, three outcomes: a is already in the album, b and c are new, and Sub and the
    // nonexistent gone.jpg are skipped. That gives 2 added, 1 present and 2 skipped in the
    // message.
    state.addToAlbum(album, QStringList{a, b, folder + QStringLiteral("/Sub"), c, folder + QStringLiteral("/gone.jpg")});
    EXPECT_EQ(waitForStatus(state),
              QStringLiteral("已添加 2 项到“A”（1 项本来就在），Ctrl+Z 撤销（文件夹不能加进相册，已跳过 2 项）"));
    EXPECT_EQ(rowPaths(album), (QStringList{a, b, c}));
    const auto added = database->albumItems(*album.id, {b});
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(added.front().bookmark); // re-finds the file after a rename
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("添加到相册"));

    // Undo takes out just the rows this operation added. The entry for a was there before and
    // stays.
    undo.undo();
    EXPECT_EQ(waitForStatus(state), QStringLiteral("已撤销添加到相册“A”，Ctrl+Shift+Z 重做"));
    EXPECT_EQ(rowPaths(album), (QStringList{a}));
    EXPECT_TRUE(QFileInfo::exists(b)); // files are never touched

    // Checked after the report, because the undo finishes in a later turn and redo is offered only
    // once it has.
    ASSERT_TRUE(undo.canRedo());
    undo.redo();
    EXPECT_EQ(waitForStatus(state), QStringLiteral("已加回相册 2 项"));
    EXPECT_EQ(rowPaths(album), (QStringList{a, b, c}));

    // The redo has registered an undo of its own, so the two can go on alternating.
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    // Waits on the rows and then on the redo entry, since either may lag behind undo().
    ASSERT_TRUE(waitUntil([&] { return rowPaths(album) == QStringList{a}; }));
    ASSERT_TRUE(waitUntil([&] { return undo.canRedo(); }));
}

TEST_F(AlbumStateTest, AddingNothingNewRegistersNoUndo)
{
    const QString folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg")});
    const QString a = folder + QStringLiteral("/a.jpg");
    const Album album = makeAlbum(QStringLiteral("A"), {a});
    AppState state(dependencies());
    state.setUndoManager(&undo);

    // The file is in the album already, so no row is written and there is nothing to take back.
    state.addToAlbum(album, QStringList{a});
    EXPECT_EQ(waitForStatus(state), QStringLiteral("这一项已经在“A”里了"));
    state.addToAlbum(album, QStringList{folder});
    EXPECT_EQ(waitForStatus(state), QStringLiteral("没有可以加进相册的文件（文件夹不能加进相册，已跳过 1 项）"));
    // Checked after both calls: neither a file already present nor a skipped folder may leave an
    // undo step.
    EXPECT_FALSE(undo.canUndo());

    // Nothing usable at all: no report.
    QSignalSpy spy(&state, &AppState::statusMessageChanged);
    state.addToAlbum(album, QStringList{QStringLiteral("relative.jpg")});
    // Silence is the expected result, so this line takes its full 200 ms when the test passes.
    EXPECT_FALSE(spy.wait(200));
}

TEST_F(AlbumStateTest, AddingToTheShownAlbumSelectsTheNewFiles)
{
    const QString folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                                 QStringLiteral("c.jpg")});
    const Album album = makeAlbum(QStringLiteral("A"), {folder + QStringLiteral("/a.jpg")});
    AppState state(dependencies());
    // The album has to be open: the new files can be selected only in a list that shows them.
    openAndWait(state, album);
    ASSERT_EQ(names(state.images()), QStringList{QStringLiteral("a.jpg")});

    state.addToAlbum(album, QStringList{folder + QStringLiteral("/b.jpg"), folder + QStringLiteral("/c.jpg")});
    // The count alone is not enough; the selection is read once the reload has ended too.
    ASSERT_TRUE(waitUntil([&] { return state.images().size() == 3 && !state.isScanning(); }));
    EXPECT_EQ(state.selection(), (QSet<QString>{folder + QStringLiteral("/b.jpg"), folder + QStringLiteral("/c.jpg")}));
}

TEST_F(AlbumStateTest, RemovingFromTheShownAlbumLeavesFilesAndUndoBringsThemBackSelected)
{
    const QString folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                                 QStringLiteral("c.jpg")});
    const QString a = folder + QStringLiteral("/a.jpg");
    const QString b = folder + QStringLiteral("/b.jpg");
    const QString c = folder + QStringLiteral("/c.jpg");
    const Album album = makeAlbum(QStringLiteral("A"), {a, b, c});
    AppState state(dependencies());
    state.setUndoManager(&undo);
    openAndWait(state, album);
    // Exactly the files about to be removed are selected and focused, so the selection has to move
    // elsewhere.
    state.setSelection({a, b});
    state.setFocusedID(a);

    // Created after the album was opened, so that scan is not counted. A count of 0 further down
    // shows that the entries were taken out of the list in place.
    QSignalSpy scans(&state, &AppState::isScanningChanged);
    state.removeFromCurrentAlbum({a, b});
    EXPECT_EQ(waitForStatus(state), QStringLiteral("已从“A”移除 2 项，文件没有删除，Ctrl+Z 撤销"));
    EXPECT_EQ(names(state.images()), QStringList{QStringLiteral("c.jpg")}); // no reload
    EXPECT_EQ(scans.count(), 0);
    // Both selected entries are gone, so the selection passes to c, the one that is left.
    EXPECT_EQ(state.selection(), QSet<QString>{c});
    EXPECT_EQ(rowPaths(album), QStringList{c});
    EXPECT_TRUE(QFileInfo::exists(a) && QFileInfo::exists(b));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("从相册移除"));

    undo.undo();
    EXPECT_EQ(waitForStatus(state), QStringLiteral("已加回相册 2 项"));
    // Unlike the removal, the undo may scan again, so the wait covers both the three images and
    // the end of scanning.
    ASSERT_TRUE(waitUntil([&] { return state.images().size() == 3 && !state.isScanning(); }));
    EXPECT_EQ(state.selection(), (QSet<QString>{a, b}));

    ASSERT_TRUE(undo.canRedo());
    // Redo removes the same two entries again, from the list on screen and from the database.
    undo.redo();
    ASSERT_TRUE(waitUntil([&] { return state.images().size() == 1; }));
    EXPECT_EQ(names(state.images()), QStringList{QStringLiteral("c.jpg")});
    EXPECT_EQ(rowPaths(album), QStringList{c});
}

TEST_F(AlbumStateTest, CleaningMissingEntriesAndItsUndo)
{
    const QString folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString a = folder + QStringLiteral("/a.jpg");
    const QString b = folder + QStringLiteral("/b.jpg");
    const Album album = makeAlbum(QStringLiteral("A"), {a, b});
    // Deleted behind the album's back: the row for b stays while its file is gone. Opening the
    // album then lists b under the missing items instead of the images.
    QFile::remove(b);
    AppState state(dependencies());
    state.setUndoManager(&undo);
    openAndWait(state, album);
    ASSERT_EQ(state.albumMissingItems().size(), 1);
    EXPECT_EQ(state.albumMissingItems().first().path, b);

    state.cleanMissingInCurrentAlbum();
    EXPECT_EQ(waitForStatus(state), QStringLiteral("已从“A”去掉 1 项找不到的照片，Ctrl+Z 撤销"));
    EXPECT_TRUE(state.albumMissingItems().isEmpty());
    EXPECT_EQ(rowPaths(album), QStringList{a});
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("清理找不到的照片"));

    // Undo brings back the row, not the file. So b returns as a missing item, the database has two
    // rows again and the image list still holds a alone.
    undo.undo();
    ASSERT_TRUE(waitUntil([&] { return !state.isScanning() && state.albumMissingItems().size() == 1; }));
    EXPECT_EQ(rowPaths(album), (QStringList{a, b}));
    EXPECT_EQ(names(state.images()), QStringList{QStringLiteral("a.jpg")});

    // Redone, the entry is no longer listed as missing; nothing left: nothing happens.
    undo.redo();
    ASSERT_TRUE(waitUntil([&] { return state.albumMissingItems().isEmpty(); }));
    EXPECT_EQ(rowPaths(album), QStringList{a});
    state.showStatus(QStringLiteral("before"));
    // With no missing items left the call has nothing to do, so the marker text must still be
    // there.
    state.cleanMissingInCurrentAlbum();
    EXPECT_EQ(state.statusMessage(), QStringLiteral("before"));
}

TEST_F(AlbumStateTest, DeletingTheShownAlbumReturnsToTheLastFolder)
{
    const QString photos = makeFolder(QStringLiteral("Photos"), {QStringLiteral("p.jpg")});
    const QString pictures = makeFolder(QStringLiteral("Pictures"));
    auto deps = dependencies();
    // Set before the AppState is built from these dependencies; the last part of the test ends up
    // in this folder.
    deps.picturesFolder = pictures;
    AppState state(deps);
    // This visit makes Photos the last folder, the place to return to once the shown album is
    // deleted.
    navigateAndWait(state, photos);

    const Album shown = makeAlbum(QStringLiteral("Shown"), {photos + QStringLiteral("/p.jpg")});
    const Album other = makeAlbum(QStringLiteral("Other"));
    openAndWait(state, shown);

    // Another album: the browser stays where it is.
    prompts.confirmAnswers.push_back(true);
    state.confirmDeleteAlbum(other);
    EXPECT_EQ(waitForStatus(state), QStringLiteral("已删除相册“Other”，里面的照片没有删除"));
    // Deleting an album that is not open must not close the one that is.
    EXPECT_EQ(state.currentAlbum(), shown);

    prompts.confirmAnswers.push_back(true);
    state.confirmDeleteAlbum(shown);
    EXPECT_EQ(waitForStatus(state), QStringLiteral("已删除相册“Shown”，里面的照片没有删除"));
    // Entry 1 is the explanation. For an album with rows it gives their number, here 1; an empty
    // album gets a different text.
    EXPECT_EQ(prompts.calls.last().paths.value(1),
              QStringLiteral("相册里的 1 项不会被删除，照片仍在原来的文件夹里。删除相册后不能撤销。"));
    EXPECT_FALSE(state.currentAlbum());
    // Read directly after the report, before the event loop runs again: the deleted album's images
    // are cleared first and the folder appears later.
    EXPECT_TRUE(state.images().isEmpty()); // until the last folder is found
    ASSERT_TRUE(waitUntil([&] { return state.currentFolder() == photos; }));
    EXPECT_TRUE(QFileInfo::exists(photos + QStringLiteral("/p.jpg")));
    waitForScan(state);
    EXPECT_TRUE(state.albums().isEmpty());

    // The last folder is gone: Pictures.
    const Album again = makeAlbum(QStringLiteral("Again"));
    openAndWait(state, again);
    // Overwritten after the album was opened, with a folder that was never made, so the return has
    // to fall back to the pictures folder.
    settings->setValue(QStringLiteral("lastFolderPath"), path(QStringLiteral("Gone")));
    prompts.confirmAnswers.push_back(true);
    state.confirmDeleteAlbum(again);
    ASSERT_TRUE(waitUntil([&] { return state.currentFolder() == pictures; }));
    waitForScan(state);
}

TEST_F(AlbumStateTest, AQuickSwitchBetweenAlbumsDropsTheFirstLoad)
{
    const QString folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("first.jpg"), QStringLiteral("second.jpg")});
    const Album first = makeAlbum(QStringLiteral("First"), {folder + QStringLiteral("/first.jpg")});
    const Album second = makeAlbum(QStringLiteral("Second"), {folder + QStringLiteral("/second.jpg")});
    AppState state(dependencies());
    navigateAndWait(state, folder);

    QStringList seen;
    // Collects each list as it is announced, since the final list could not show that first.jpg
    // appeared for a moment. Connected after the folder was shown, because that listing holds
    // first.jpg as well.
    QObject::connect(&state, &AppState::imagesChanged, &state, [&] { seen += names(state.images()); });
    state.openAlbum(first);
    // No event loop runs between the two calls, so the second album is asked for before any result
    // of the first can be delivered.
    state.openAlbum(second);
    waitForScan(state);
    ASSERT_TRUE(waitUntil([&] { return !state.images().isEmpty(); }));
    EXPECT_EQ(names(state.images()), QStringList{QStringLiteral("second.jpg")});
    waitForQuiet(state); // the first load has finished
    EXPECT_FALSE(seen.contains(QStringLiteral("first.jpg")));
    EXPECT_EQ(names(state.images()), QStringList{QStringLiteral("second.jpg")});

    // A folder shown before a load ends drops it too.
    state.openAlbum(first);
    state.navigateTo(folder);
    waitForScan(state);
    // Gives a late album load time to end; its result must not replace the folder's list.
    waitForQuiet(state);
    EXPECT_EQ(state.currentFolder(), folder);
    // Both files prove that this is the folder's listing, since the album holds first.jpg alone.
    EXPECT_EQ(names(state.images()), (QStringList{QStringLiteral("first.jpg"), QStringLiteral("second.jpg")}));
}

TEST_F(AlbumStateTest, OpeningAlbumsKeepsHistoryAndStopsWatching)
{
    const QString folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg")});
    const Album first = makeAlbum(QStringLiteral("First"));
    const Album second = makeAlbum(QStringLiteral("Second"));
    AppState state(dependencies());
    navigateAndWait(state, folder);
    // A filter is set so that the check below can show that opening an album clears it.
    state.setSearchText(QStringLiteral("a"));

    openAndWait(state, first);
    EXPECT_FALSE(state.currentFolder());
    EXPECT_TRUE(state.searchText().isEmpty());
    EXPECT_TRUE(state.images().isEmpty());
    // Leaving the folder for an album puts the folder on the back stack.
    EXPECT_EQ(state.backStack(), QStringList{folder});
    EXPECT_TRUE(state.canGoBack());

    openAndWait(state, second);
    // Going from one album to another adds nothing: the stack still holds just the folder, so one
    // step back leads there.
    EXPECT_EQ(state.backStack(), QStringList{folder});
    EXPECT_EQ(state.currentAlbum()->name, QStringLiteral("Second"));

    // A file appearing in the old folder does not refresh anything.
    QSignalSpy scans(&state, &AppState::isScanningChanged);
    writeFile(folder + QStringLiteral("/new.jpg"));
    // Passes by timing out: no scan may start within 1200 ms of the new file appearing.
    EXPECT_FALSE(scans.wait(1200));

    state.goBack();
    waitForScan(state);
    EXPECT_EQ(state.currentFolder(), folder);
    EXPECT_FALSE(state.currentAlbum());
}

TEST_F(AlbumStateTest, DatabaseErrorsAreReportedAsErrorsWithoutUndo)
{
    const QString folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString a = folder + QStringLiteral("/a.jpg");
    const QString b = folder + QStringLiteral("/b.jpg");
    const Album album = makeAlbum(QStringLiteral("A"), {a});
    AppState state(dependencies());
    state.setUndoManager(&undo);
    openAndWait(state, album);
    // Installed after the album was filled and opened, as both inserts and deletes of album rows
    // fail from here on.
    failAlbumRowWrites();

    state.addToAlbum(album, QStringList{b});
    const QString added = waitForStatus(state);
    EXPECT_EQ(added, QStringLiteral("添加到相册失败：数据库出错（错误码 %1）").arg(SQLITE_CONSTRAINT_TRIGGER));
    // Nothing was written, so an undo step would offer to take back an addition that never took
    // place.
    EXPECT_FALSE(undo.canUndo());

    state.removeFromCurrentAlbum({a});
    EXPECT_TRUE(waitForStatus(state).startsWith(QStringLiteral("从相册移除失败：")));
    // The row is still in the database, so the image must stay in the list; taking it out before
    // the delete succeeds would make the two disagree.
    EXPECT_EQ(names(state.images()), QStringList{QStringLiteral("a.jpg")}); // still in the album, still listed
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(rowPaths(album), QStringList{a});
}

TEST_F(AlbumStateTest, AFailedUndoOfARemovalIsReported)
{
    const QString folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg")});
    const QString a = folder + QStringLiteral("/a.jpg");
    const Album album = makeAlbum(QStringLiteral("A"), {a});
    AppState state(dependencies());
    state.setUndoManager(&undo);
    openAndWait(state, album);
    state.removeFromCurrentAlbum({a});
    // Waits for the removal to finish, so that its undo step exists and its delete is done before
    // the trigger comes in.
    waitForStatus(state);
    // Only inserts are blocked, because undoing a removal means inserting the rows again.
    database->write([](SqliteConnection& db) {
        db.execute(QStringLiteral("CREATE TRIGGER fail_insert BEFORE INSERT ON album_items "
                                  "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    });
    undo.undo();
    EXPECT_TRUE(waitForStatus(state).startsWith(QStringLiteral("加回相册失败：")));
    EXPECT_FALSE(undo.canRedo()); // nothing to redo: nothing came back
}

TEST_F(AlbumStateTest, RemovingWhileAnAlbumIsShownAsksRemoveOrTrash)
{
    // Supplies the trash folder checked below. Declared before the AppState, it is destroyed after
    // it and so stays in place as long as the state exists.
    const TempHome home(path(QStringLiteral("home")));

    const QString folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString a = folder + QStringLiteral("/a.jpg");
    const QString b = folder + QStringLiteral("/b.jpg");
    const Album album = makeAlbum(QStringLiteral("A"), {a, b});
    // A second album with b, to show that moving a file to the trash clears its rows in every
    // album and not just in the open one.
    const Album other = makeAlbum(QStringLiteral("Other"), {b});
    AppState state(dependencies());
    openAndWait(state, album);

    prompts.albumDeleteAnswers.push_back(AppPrompts::AlbumDeleteChoice::Cancel);
    state.trash({a});
    EXPECT_EQ(state.images().size(), 2);

    // This choice drops the row and the image from the list, but the file stays on disk.
    prompts.albumDeleteAnswers.push_back(AppPrompts::AlbumDeleteChoice::RemoveFromAlbum);
    state.trash({a});
    ASSERT_TRUE(waitUntil([&] { return state.images().size() == 1; }));
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_EQ(rowPaths(album), QStringList{b});

    prompts.albumDeleteAnswers.push_back(AppPrompts::AlbumDeleteChoice::MoveToTrash);
    state.trash({b});
    // The move runs in the background; files, rows and status are compared only after it has
    // ended.
    ASSERT_TRUE(waitUntil([&] { return !state.isTrashing(); }));
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 0); // the album question was the confirmation
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(home.trashFiles() + QStringLiteral("/b.jpg")));
    EXPECT_TRUE(rowPaths(album).isEmpty());
    // This album was never opened, so its row can only have gone through the database.
    EXPECT_TRUE(rowPaths(other).isEmpty());
    EXPECT_TRUE(state.images().isEmpty());
    EXPECT_EQ(state.statusMessage(), QStringLiteral("已移到废纸篓 1 项，Ctrl+Z 撤销"));
}
