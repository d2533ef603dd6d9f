/*
 * Drives moving files to the Trash through AppState against real files on disk, then undoes and
 * redoes the move. A test makes a folder, opens a state on it, queues the answers the confirm
 * question will get, starts the trash and checks disk, prompts, status line, selection and undo
 * stack. The answers must be queued before the call that asks. The file work ends some time after
 * the call, so disk checks come after a helper that waits or after polling isTrashing. Refusals by
 * the Trash are produced by a subclass handed to FileOperations.
 */
#include "App/State/AppStateFilesSupport.h"

using namespace TestSupport;

namespace {

// Refuses the listed items the way a volume without a Trash does.
class RefusingTrash : public FreedesktopTrash {
public:
    // Full paths, matched as given. The set is read at each move, so a test that keeps a pointer
    // to the object can change it between two rounds.
    QSet<QString> refused;
    Result moveToTrash(const QString& p) override
    {
        // The refusal comes before the base call, so a refused file is not touched and stays where
        // it was. Other paths take the real route, which lets one batch mix moved and refused
        // files.
        if (refused.contains(p))
            return Result{QString(), 0, true};
        return FreedesktopTrash::moveToTrash(p);
    }
};

} // namespace

TEST_F(FilesFixture, TrashThreeOfTenThenUndoAndRedo)
{
    QStringList files;
    // Two digits padded with zeros give img01 to img10, so text order and number order agree.
    for (int i = 1; i <= 10; ++i)
        files << QStringLiteral("img%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    const QString folder = makeFolder(QStringLiteral("A"), {});
    // Each file holds its own name as content, so the read after the undo proves that the right
    // bytes went back to the right path.
    for (const QString& f : files)
        write(folder + QLatin1Char('/') + f, "bytes of " + f.toUtf8());
    const QString f4 = folder + QStringLiteral("/img04.jpg");
    const QString f5 = folder + QStringLiteral("/img05.jpg");
    const QString f6 = folder + QStringLiteral("/img06.jpg");
    const qint64 album = *database->createAlbum(QStringLiteral("旅行")).id;
    const qint64 other = *database->createAlbum(QStringLiteral("家")).id;
    // img04 goes into the first album, img05 into the second and img06 into none, so the undo has
    // to put each file back into its own album. img01 is not trashed and shows that its entry
    // survives.
    database->insertAlbumItems({{album, f4, std::nullopt, 1}, {album, folder + QStringLiteral("/img01.jpg"), std::nullopt, 2},
                                {other, f5, std::nullopt, 3}});
    // Kept to prove later that the undo brings back this very row with its export, not a new row
    // with a new id.
    const qint64 row4 = storeWithExport(f4);

    auto state = stateIn(folder);
    prompts.trashAnswers = {true};
    // The last path is not in the displayed list. It is dropped before the question is asked, so
    // the prompt names three paths and the status line counts 3, not 4.
    trashAndWait(*state, ids({f4, f5, f6, QStringLiteral("/not/listed.jpg")}));

    ASSERT_EQ(prompts.kinds(), QStringList{QStringLiteral("confirmTrash")});
    EXPECT_EQ(prompts.calls[0].paths, (QStringList{f4, f5, f6}));
    for (const QString& f : {f4, f5, f6})
        EXPECT_FALSE(exists(f));
    EXPECT_EQ(trashed(), (QStringList{QStringLiteral("img04.jpg"), QStringLiteral("img05.jpg"), QStringLiteral("img06.jpg")}));
    EXPECT_EQ(state->displayedImages().size(), 7);
    // With img04 to img06 gone, selection and focus go to the first file after the gap.
    EXPECT_EQ(state->selection(), ids({folder + QStringLiteral("/img07.jpg")}));
    EXPECT_EQ(state->focusedID(), folder + QStringLiteral("/img07.jpg"));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已移到废纸篓 3 项，Ctrl+Z 撤销"));
    EXPECT_EQ(albumPaths(album), QStringList{folder + QStringLiteral("/img01.jpg")});
    EXPECT_TRUE(albumPaths(other).isEmpty());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("移到废纸篓"));
    // The database row goes later than the files, so it is polled. The check must hold before the
    // undo, or finding the row afterwards would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return !rowID(f4); }));

    undoAndWait(*state);
    for (const QString& f : {f4, f5, f6})
        EXPECT_EQ(read(f), "bytes of " + QFileInfo(f).fileName().toUtf8());
    EXPECT_TRUE(trashed().isEmpty());
    // A freedesktop Trash keeps an info file for each trashed item. The undo has to remove these
    // along with the files, or the Trash would list items it no longer holds.
    EXPECT_TRUE(QDir(trashInfo()).isEmpty());
    EXPECT_EQ(albumPaths(album), (QStringList{folder + QStringLiteral("/img01.jpg"), f4}));
    EXPECT_EQ(albumPaths(other), QStringList{f5});
    ASSERT_TRUE(waitUntil([&] { return rowID(f4) == row4; }));
    EXPECT_EQ(exportCount(row4), 1);
    // The files put back become the selection, replacing img07.
    EXPECT_EQ(state->selection(), ids({f4, f5, f6}));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已放回原处 3 项，Ctrl+Shift+Z 重做"));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("移到废纸篓"));

    // Redo asks again; declining changes nothing and leaves no step.
    prompts.trashAnswers = {false};
    // Called without the waiting helper and checked at once, because a declined question starts no
    // file work. The count of 2 is the first trash plus this redo; the undo asked nothing.
    undo.redo();
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 2);
    for (const QString& f : {f4, f5, f6})
        EXPECT_TRUE(exists(f));
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(FilesFixture, RedoConfirmedTrashesAgainAndRegistersANewUndo)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    auto state = stateIn(folder);
    const QString a = folder + QStringLiteral("/a.jpg");
    // One answer for the first trash and one for the redo. The undo between them asks no question.
    prompts.trashAnswers = {true, true};
    trashAndWait(*state, ids({a}));
    undoAndWait(*state);
    redoAndWait(*state);
    EXPECT_FALSE(exists(a));
    // The confirmed redo leaves an undo step of its own, which the next call uses to bring the
    // file back a second time.
    EXPECT_TRUE(undo.canUndo());
    undoAndWait(*state);
    EXPECT_TRUE(exists(a));
}

TEST_F(FilesFixture, PartialAndTotalTrashFailures)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString a = folder + QStringLiteral("/a.jpg");
    const QString b = folder + QStringLiteral("/b.jpg");
    // The test keeps its own pointer, so it can widen the refused set for the second round without
    // installing another Trash.
    auto bin = std::make_shared<RefusingTrash>();
    bin->refused = {b};
    FileOperations::setTrash(bin);
    auto state = stateIn(folder);

    prompts.trashAnswers = {true};
    trashAndWait(*state, ids({a, b}));
    // One of two files moves: b.jpg is reported and stays listed, while the status line gives both
    // counts.
    ASSERT_EQ(prompts.count(QStringLiteral("reportTrashFailures")), 1);
    EXPECT_EQ(prompts.calls.last().failures.size(), 1);
    EXPECT_EQ(prompts.calls.last().failures[0].path, b);
    EXPECT_TRUE(exists(b));
    EXPECT_EQ(names(state->displayedImages()), QStringList{QStringLiteral("b.jpg")});
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已移到废纸篓 1 项，1 项失败，Ctrl+Z 撤销"));
    // This has a.jpg alone to put back, as b.jpg never left the folder.
    undoAndWait(*state);
    EXPECT_TRUE(exists(a));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("移到废纸篓"));

    // Every item refused: the report, and nothing else.
    undo.removeAllActions();
    bin->refused = {a, b};
    // A known text in the status line lets the check below tell "left alone" from "cleared" or
    // "replaced".
    state->showStatus(QStringLiteral("before"));
    prompts.trashAnswers = {true};
    trashAndWait(*state, ids({a, b}));
    EXPECT_EQ(prompts.calls.last().kind, QStringLiteral("reportTrashFailures"));
    EXPECT_EQ(prompts.calls.last().failures.size(), 2);
    EXPECT_TRUE(exists(a) && exists(b));
    EXPECT_EQ(state->displayedImages().size(), 2);
    EXPECT_EQ(state->statusMessage(), QStringLiteral("before"));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(FilesFixture, UndoIntoATakenPlaceOverwritesNothing)
{
    const QString folder = makeFolder(QStringLiteral("A"), {});
    const QString a = folder + QStringLiteral("/a.jpg");
    const QString b = folder + QStringLiteral("/b.jpg");
    write(a, "old a");
    write(b, "old b");
    auto state = stateIn(folder);
    prompts.trashAnswers = {true};
    trashAndWait(*state, ids({a, b}));
    // Takes the old path while the first a.jpg lies in the Trash. The undo can then put back b.jpg
    // but not a.jpg.
    write(a, "new a");

    undoAndWait(*state);
    ASSERT_EQ(prompts.count(QStringLiteral("reportPutBackFailures")), 1);
    EXPECT_EQ(prompts.calls.last().failures.size(), 1);
    EXPECT_EQ(prompts.calls.last().failures[0].path, a);
    EXPECT_EQ(read(a), "new a");
    EXPECT_EQ(read(b), "old b");
    // The old a.jpg stays in the Trash, so both versions survive: "new a" in the folder and "old
    // a" here. The status line counts just the one file put back.
    EXPECT_EQ(trashed(), QStringList{QStringLiteral("a.jpg")});
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已放回原处 1 项，Ctrl+Shift+Z 重做"));
}

TEST_F(FilesFixture, UndoAfterNavigatingAwayNamesTheFolderWithoutRescanning)
{
    const QString folder = makeFolder(QStringLiteral("Trip"), {QStringLiteral("a.jpg")});
    const QString elsewhere = makeFolder(QStringLiteral("Other"), {QStringLiteral("x.jpg")});
    auto state = stateIn(folder);
    prompts.trashAnswers = {true};
    trashAndWait(*state, ids({folder + QStringLiteral("/a.jpg")}));
    navigateAndWait(*state, elsewhere);
    // Waits for the file work alone and then looks at isScanning at once, so a rescan started by
    // the put-back would be seen.
    undo.undo();
    ASSERT_TRUE(waitUntil([&] { return !state->isTrashing(); }));
    EXPECT_FALSE(state->isScanning());
    EXPECT_TRUE(exists(folder + QStringLiteral("/a.jpg")));
    // The message names the folder because the files went back to a place that is not on screen.
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已放回原处 1 项（位于“Trip”），Ctrl+Shift+Z 重做"));
}

TEST_F(FilesFixture, TrashMendsViewerAndSelection)
{
    // Files in display order; "n" are not viewable.
    struct Case {
        const char* name;
        QStringList files;
        QStringList removed;
        QString viewerOn;     // empty: browser
        QString expectViewer; // empty: closed
        QString expectSelected; // empty: nothing
    } cases[] = {
        {"viewer moves on", {"a.jpg", "b.jpg", "c.jpg"}, {"b.jpg"}, "b.jpg", "c.jpg", "c.jpg"},
        {"viewer on the last", {"a.jpg", "b.jpg", "c.jpg"}, {"c.jpg"}, "c.jpg", "b.jpg", "b.jpg"},
        {"no viewable left", {"a.jpg", "n.txt"}, {"a.jpg"}, "a.jpg", "", "n.txt"},
        {"browser, last files", {"a.jpg", "b.jpg", "c.jpg"}, {"b.jpg", "c.jpg"}, "", "", "a.jpg"},
        {"everything", {"a.jpg"}, {"a.jpg"}, "", "", ""},
    };
    // The file after the removed one takes over, else the one before it: removing b.jpg of a, b, c
    // leads to c.jpg, removing c.jpg leads to b.jpg. When only n.txt is left the viewer closes,
    // yet n.txt is still selected in the browser.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the folder name, so no case sees files of another.
        const QString folder = makeFolder(QString::fromUtf8(c.name), c.files);
        auto state = stateIn(folder);
        auto full = [&](const QString& n) { return folder + QLatin1Char('/') + n; };
        if (!c.viewerOn.isEmpty()) {
            for (const ImageRecord& r : state->displayedImages())
                if (r.filename == c.viewerOn)
                    state->setViewerImage(r);
        }
        QSet<QString> removed;
        for (const QString& n : c.removed)
            removed << full(n);
        prompts.trashAnswers = {true};
        trashAndWait(*state, removed);
        // A closed viewer reads as an empty name, which is how the table writes "closed".
        EXPECT_EQ(state->viewerImage() ? state->viewerImage()->filename : QString(), c.expectViewer);
        EXPECT_EQ(state->selection(),
                  c.expectSelected.isEmpty() ? QSet<QString>() : QSet<QString>{full(c.expectSelected)});
        EXPECT_EQ(state->focusedID().value_or(QString()),
                  c.expectSelected.isEmpty() ? QString() : full(c.expectSelected));
    }
}

TEST_F(FilesFixture, ActiveTargetIsTheViewerFileElseTheSelection)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    auto state = stateIn(folder);
    state->setSelection(ids({folder + QStringLiteral("/a.jpg")}));
    // Index 1 is b.jpg, while a.jpg is selected, so the path in the prompt tells which of the two
    // was taken.
    state->setViewerImage(state->displayedImages()[1]);
    prompts.trashAnswers = {true, true};
    // The question is asked inside the call, so its paths can be checked without waiting for the
    // file work.
    state->trashActiveTarget();
    EXPECT_EQ(prompts.calls.last().paths, QStringList{folder + QStringLiteral("/b.jpg")});
    state->setViewerImage(std::nullopt);
    state->setSelection(ids({folder + QStringLiteral("/a.jpg")}));
    state->trashActiveTarget();
    EXPECT_EQ(prompts.calls.last().paths, QStringList{folder + QStringLiteral("/a.jpg")});
    state->trashViewerImage(); // viewer closed: nothing asked
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 2);
}
