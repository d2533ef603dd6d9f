/*
 * Exercises renaming a file and creating a folder through the app state, from the answer to the
 * name prompt to the disk, the shown lists, the status text, the database and the undo stack.
 * Tests queue scripted answers in the shared prompts object before the call that asks, then
 * compare what changed with what had to stay. Disk and status can be checked right after a rename,
 * while database rows and album entries are polled because they follow on another thread. Undo and
 * redo act on one shared stack, so the order of commands in a test decides what each step takes
 * back.
 */
#include "App/State/AppStateFilesSupport.h"

#include "Platform/PosixFile.h"

#include <QUrl>

using namespace TestSupport;

TEST_F(FilesFixture, RenameMovesTheRecordAndKeepsItsRowAndExportLog)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("IMG_0001.JPG"), QStringLiteral("b.jpg")});
    const QString original = folder + QStringLiteral("/IMG_0001.JPG");
    // The row id is kept so that later checks can tell a row moved to the new path from a fresh
    // one, which would have another id and no export log.
    const qint64 row = storeWithExport(original);
    const qint64 album = *database->createAlbum(QStringLiteral("旅行")).id;
    database->insertAlbumItems({{album, original, std::nullopt, 1}});
    auto state = stateIn(folder);
    // Taken as a copy because the search and the renames below change the list, while its
    // modifiedAt is still needed for a comparison after the second rename.
    const ImageRecord shown = *std::find_if(state->displayedImages().cbegin(), state->displayedImages().cend(),
                                            [&](const ImageRecord& r) { return r.path == original; });
    state->setViewerImage(shown);
    // The old name matches this search and holiday.png does not, so the rename itself pushes the
    // record out of the filtered list while the viewer is open on it.
    state->setSearchText(QStringLiteral("IMG"));

    // The blanks and the tab around the name must be trimmed, since the file is expected at
    // exactly holiday.png.
    prompts.textAnswers = {QStringLiteral(" \tholiday.png ")};
    state->promptRename(original);
    const QString renamed = folder + QStringLiteral("/holiday.png");
    ASSERT_EQ(prompts.calls.last().paths,
              (QStringList{QStringLiteral("重命名"), QStringLiteral("输入新的文件名（含扩展名）："),
                           QStringLiteral("IMG_0001.JPG"), QStringLiteral("重命名")}));
    EXPECT_TRUE(exists(renamed));
    EXPECT_FALSE(exists(original));
    // Left the filtered list, yet selected, focused and still in the viewer.
    EXPECT_TRUE(state->displayedImages().isEmpty());
    EXPECT_EQ(state->selection(), ids({renamed}));
    EXPECT_EQ(state->focusedID(), renamed);
    ASSERT_TRUE(state->viewerImage());
    EXPECT_EQ(state->viewerImage()->path, renamed);
    // The format is taken from the new extension, not from the file's content: a JPG renamed to
    // .png counts as png.
    EXPECT_EQ(state->viewerImage()->format, QStringLiteral("png"));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已重命名为 holiday.png，Ctrl+Z 撤销"));
    ASSERT_TRUE(waitUntil([&] { return rowID(renamed) == row; })); // rows and album entries follow off the main thread
    EXPECT_EQ(albumPaths(album), QStringList{renamed});
    EXPECT_EQ(exportCount(row), 1);
    // Together with the unchanged id above, this shows that the row was moved and not duplicated.
    EXPECT_FALSE(rowID(original));

    // Without an extension the format stays.
    prompts.textAnswers = {QStringLiteral("holiday")};
    state->promptRename(renamed);
    // Looks in images() because the search for IMG is still active and keeps this name out of
    // displayedImages().
    const auto plain = std::find_if(state->images().cbegin(), state->images().cend(), [&](const ImageRecord& r) {
        return r.path == folder + QStringLiteral("/holiday");
    });
    ASSERT_NE(plain, state->images().cend());
    EXPECT_EQ(plain->format, QStringLiteral("png"));
    // The reference is the record from before the first rename, so this covers both renames:
    // neither may change the modification time.
    EXPECT_EQ(plain->modifiedAt, shown.modifiedAt);

    // Undo and redo walk the names back and forth under one action name.
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("重命名"));
    // Two renames are on the stack, IMG_0001.JPG to holiday.png to holiday. The first undo returns
    // to holiday.png, the second to IMG_0001.JPG, and the single redo below goes forward to
    // holiday.png again.
    undo.undo();
    EXPECT_TRUE(exists(renamed));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已撤销“重命名”：名称改回“holiday.png”，Ctrl+Shift+Z 重做"));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("重命名"));
    undo.undo();
    EXPECT_TRUE(exists(original));
    // The album's return to the first name has to be seen before the redo, which moves the entry
    // on to holiday.png.
    ASSERT_TRUE(waitUntil([&] { return albumPaths(album) == QStringList{original}; }));
    undo.redo();
    EXPECT_TRUE(exists(renamed));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已重做“重命名”：已重命名为“holiday.png”，Ctrl+Z 撤销"));
    ASSERT_TRUE(waitUntil([&] { return rowID(renamed) == row; }));
    EXPECT_EQ(exportCount(row), 1);
}

// Runs through answers that must not rename: the unchanged name and a blank one pass silently, a
// forbidden character or a taken name gives a message.
TEST_F(FilesFixture, RenameRefusalsLeaveEverythingAsItWas)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("a.jpg"), QStringLiteral("taken.jpg")});
    const QString a = folder + QStringLiteral("/a.jpg");
    auto state = stateIn(folder);
    struct Case {
        QString answer;
        QString status; // empty: nothing shown
    } cases[] = {
        {QStringLiteral("a.jpg"), QString()},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("x/y.jpg"), QStringLiteral("文件名不能包含 / 或 :")},
        {QStringLiteral("x:y.jpg"), QStringLiteral("文件名不能包含 / 或 :")},
        {QStringLiteral("taken.jpg"),
         QStringLiteral("重命名失败：") + FileOperations::OperationError::destinationExists(QStringLiteral("taken.jpg")).errorDescription()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        // A marker text: silent cases must leave it standing, so a message that was wrongly
        // cleared would show up as well as one wrongly set.
        state->showStatus(QStringLiteral("before"));
        prompts.textAnswers = {c.answer};
        state->promptRename(a);
        EXPECT_EQ(state->statusMessage(), c.status.isEmpty() ? QStringLiteral("before") : c.status);
        EXPECT_TRUE(exists(a));
        // The fixture's files hold "x"; finding it here shows that the collision did not overwrite
        // the other file.
        EXPECT_EQ(read(folder + QStringLiteral("/taken.jpg")), "x");
        // A refused rename must not leave an undo step behind, as there would be nothing for it to
        // take back.
        EXPECT_FALSE(undo.canUndo());
    }
    // Cancelled prompt, unknown id: nothing.
    prompts.textAnswers = {std::nullopt};
    state->promptRename(a);
    state->promptRename(folder + QStringLiteral("/none.jpg"));
    // Five cases and the cancelled prompt make six; the unknown path must return before asking. A
    // case added to the table raises this number.
    EXPECT_EQ(prompts.count(QStringLiteral("promptText")), 6);
}

// The rename prompt comes with the name selected without its extension, so
// a typed name keeps the type.
TEST_F(FilesFixture, TheRenamePromptSelectsTheNameWithoutItsExtension)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("a_sunset.jpg"), QStringLiteral("scan.v2.tiff")});
    auto state = stateIn(folder);
    // The number is the length of the selected part: "a_sunset" has 8 characters, and "scan.v2"
    // has 7 because just the last extension is left out.
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("a_sunset.jpg"), 8},
        {QStringLiteral("scan.v2.tiff"), 7},
    };
    for (const auto& [name, selected] : cases) {
        SCOPED_TRACE(name.toStdString());
        prompts.textSelections.clear();
        // Cancelling keeps the file under its name; the test is about the selection the prompt was
        // given.
        prompts.textAnswers = {std::nullopt};
        state->promptRename(folder + QLatin1Char('/') + name);
        ASSERT_EQ(prompts.textSelections.size(), 1);
        EXPECT_EQ(prompts.textSelections.front(), selected);
    }
}

// The undo must work from the paths it recorded, not from the listing on screen: folder B is shown
// when the rename in folder A is taken back.
TEST_F(FilesFixture, UndoOfARenameAfterNavigatingAwayStillMovesAlbumEntriesAndRows)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("a.jpg")});
    const QString other = makeFolder(QStringLiteral("B"), {QStringLiteral("z.jpg")});
    const QString a = folder + QStringLiteral("/a.jpg");
    const qint64 row = storeWithExport(a);
    const qint64 album = *database->createAlbum(QStringLiteral("相册")).id;
    database->insertAlbumItems({{album, a, std::nullopt, 1}});
    auto state = stateIn(folder);
    prompts.textAnswers = {QStringLiteral("b.jpg")};
    state->promptRename(a);
    navigateAndWait(*state, other);
    // Read after the navigation, so the comparison below concerns the selection in B, which an
    // undo in A has no business changing.
    const QSet<QString> selection = state->selection();
    undo.undo();
    EXPECT_TRUE(exists(a));
    EXPECT_EQ(names(state->images()), QStringList{QStringLiteral("z.jpg")});
    EXPECT_EQ(state->selection(), selection);
    // Rows and album entries are updated off the main thread, each in its turn.
    ASSERT_TRUE(waitUntil([&] { return rowID(a) == row && albumPaths(album) == QStringList{a}; }));
    EXPECT_EQ(albumPaths(album), QStringList{a});
    EXPECT_EQ(exportCount(row), 1);
}

// An item of the shown album renamed, or moved to another folder, shows
// under its new path at once, still selected, and under its old one after
// the undo.
TEST_F(FilesFixture, TheShownAlbumFollowsItsItemRenamedOrMovedAndTheUndo)
{
    struct Case {
        const char* command;
        std::function<QString(AppState&, const QString& item, const QString& elsewhere)> run; // the new path
    };
    // Both commands end in a new path for the same album item: the rename keeps the folder and
    // changes the name, the move keeps the name and changes the folder.
    const Case cases[] = {
        {"rename",
         [&](AppState& state, const QString& item, const QString&) {
             prompts.textAnswers = {QStringLiteral("holiday.png")};
             state.promptRename(item);
             return PosixFile::parentOf(item) + QStringLiteral("/holiday.png");
         }},
        {"move",
         [&](AppState& state, const QString& item, const QString& elsewhere) {
             state.dropFiles({QUrl::fromLocalFile(item)}, elsewhere, false);
             return elsewhere + QLatin1Char('/') + PosixFile::nameOf(item);
         }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Gives each round its own folders and album, A1 and B1, then A2 and B2, so files left by
        // the first round cannot meet those of the second.
        const QString n = QString::number(++round);
        const QString folder = makeFolder(QStringLiteral("A") + n, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        const QString elsewhere = makeFolder(QStringLiteral("B") + n);
        const QString a = folder + QStringLiteral("/a.jpg");
        const QString b = folder + QStringLiteral("/b.jpg");
        const Album album = database->createAlbum(QStringLiteral("相册") + n);
        database->insertAlbumItems({{*album.id, a, std::nullopt, 1}, {*album.id, b, std::nullopt, 2}});
        auto state = stateShowing(album);
        state->focus(a);

        const QString moved = c.run(*state, a, elsewhere);
        // The drop runs as a transfer that may still be busy when the new path is already shown,
        // so both conditions are awaited before anything is compared.
        ASSERT_TRUE(waitUntil([&] { return shownPaths(*state).contains(moved) && !state->isTransferring(); }));
        waitForScan(*state);
        QStringList expected{moved, b};
        // The new path sorts after b.jpg in both rounds: A1/b.jpg comes before A1/holiday.png, and
        // A2/b.jpg before B2/a.jpg.
        expected.sort();
        EXPECT_EQ(shownPaths(*state), expected);
        EXPECT_EQ(state->selection(), ids({moved}));
        EXPECT_TRUE(exists(moved));

        undoAndWait(*state);
        ASSERT_TRUE(waitUntil([&] { return shownPaths(*state).contains(a); }));
        EXPECT_EQ(shownPaths(*state), (QStringList{a, b}));
        EXPECT_EQ(state->selection(), ids({a}));
        EXPECT_TRUE(exists(a));
    }
}

TEST_F(FilesFixture, NewFolderProposesAFreeNameAndChecksTheName)
{
    const QString folder = makeFolder(QStringLiteral("Photos"), {});
    // With the plain name and "(2)" both taken, the first free proposal is "(3)", which the prompt
    // is expected to offer in each round below.
    QDir().mkpath(folder + QStringLiteral("/新建文件夹"));
    QDir().mkpath(folder + QStringLiteral("/新建文件夹 (2)"));
    auto state = stateIn(folder);
    struct Case {
        std::optional<QString> answer;
        QString status; // empty: nothing shown
    } cases[] = {
        {std::nullopt, QString()},
        {QStringLiteral(" \t"), QString()},
        {QStringLiteral("a/b"), QStringLiteral("文件夹名称不能包含 / 或 :")},
        {QStringLiteral("a:b"), QStringLiteral("文件夹名称不能包含 / 或 :")},
        {QStringLiteral(".hidden"), QStringLiteral("文件夹名称不能以“.”开头（会变成隐藏文件夹）")},
        {QStringLiteral("新建文件夹"),
         QStringLiteral("新建文件夹失败：") + FileOperations::OperationError::destinationExists(QStringLiteral("新建文件夹")).errorDescription()},
        // The system's refusal in the user's words, whatever the process locale.
        {QString(300, QLatin1Char('n')), QStringLiteral("新建文件夹失败：名称太长")},
    };
    // Every answer here is refused or ignored, so the folder stays the same and the proposal does
    // not advance. The name of 300 letters passes the checks on characters and fails when the
    // system is asked to create it.
    for (const Case& c : cases) {
        state->showStatus(QStringLiteral("before"));
        prompts.textAnswers = {c.answer};
        state->promptNewFolder();
        EXPECT_EQ(prompts.calls.last().paths,
                  (QStringList{QStringLiteral("新建文件夹"), QStringLiteral("在“Photos”里新建文件夹，名称："),
                               QStringLiteral("新建文件夹 (3)"), QStringLiteral("新建")}));
        EXPECT_EQ(state->statusMessage(), c.status.isEmpty() ? QStringLiteral("before") : c.status);
        // Hidden entries are counted too; otherwise a .hidden folder created by mistake would go
        // unnoticed. The two are the folders made at the start.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
    }
    EXPECT_FALSE(undo.canUndo());

    // No folder shown: nothing asked.
    AppState empty(dependencies());
    empty.promptNewFolder();
    // The count equals the table's size, so the state without a folder added no prompt of its own.
    EXPECT_EQ(prompts.count(QStringLiteral("promptText")), int(std::size(cases)));
}

TEST_F(FilesFixture, NewFolderUndoTrashesItWithItsContentAndRedoCreatesItAgain)
{
    const QString folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg")});
    const QString created = folder + QStringLiteral("/Trip");
    auto state = stateIn(folder);
    prompts.textAnswers = {QStringLiteral("Trip")};
    state->promptNewFolder();
    waitForScan(*state);
    EXPECT_TRUE(QFileInfo(created).isDir());
    EXPECT_TRUE(state->subfolders().contains(created));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已新建文件夹“Trip”，Ctrl+Z 撤销"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("新建文件夹"));
    // Written straight to disk after the folder was created, so the undo meets content that the
    // creation did not put there and has to ask before trashing it.
    write(created + QStringLiteral("/moved-in.jpg"), "inside");

    // Declined: the folder stays and the chain ends.
    prompts.trashAnswers = {false};
    undo.undo();
    EXPECT_TRUE(exists(created + QStringLiteral("/moved-in.jpg")));
    EXPECT_FALSE(undo.canUndo() || undo.canRedo());

    // The declined undo left neither an undo nor a redo step, so a second folder is needed to
    // follow the accepted path.
    prompts.textAnswers = {QStringLiteral("Trip2")};
    state->promptNewFolder();
    waitForScan(*state);
    write(folder + QStringLiteral("/Trip2/in.jpg"), "inside");
    prompts.trashAnswers = {true};
    undoAndWait(*state);
    // The confirmation names the folder itself, not the files inside it.
    EXPECT_EQ(prompts.calls.last().paths, QStringList{folder + QStringLiteral("/Trip2")});
    EXPECT_FALSE(exists(folder + QStringLiteral("/Trip2")));
    EXPECT_EQ(read(trashFiles() + QStringLiteral("/Trip2/in.jpg")), "inside");
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已撤销新建文件夹“Trip2”，Ctrl+Shift+Z 重做"));

    // Redo after navigating elsewhere: created again, empty, no rescan.
    const QString other = makeFolder(QStringLiteral("Other"), {});
    // The redo has to create the folder by its recorded path while another one is shown; the
    // listing of Other is not affected, hence no scan.
    navigateAndWait(*state, other);
    undo.redo();
    EXPECT_TRUE(QDir(folder + QStringLiteral("/Trip2")).isEmpty());
    EXPECT_FALSE(state->isScanning());
    EXPECT_TRUE(undo.canUndo());

    // Renamed meanwhile: the undo does nothing.
    QDir().rename(folder + QStringLiteral("/Trip2"), folder + QStringLiteral("/Renamed"));
    // The redo left an undo step, so the undo below does run. Comparing the count before and after
    // shows that it gives up on the missing Trip2 without asking, and the renamed folder stays.
    const int asked = prompts.count(QStringLiteral("confirmTrash"));
    undo.undo();
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), asked);
    EXPECT_TRUE(exists(folder + QStringLiteral("/Renamed")));
}
