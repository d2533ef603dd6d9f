/*
 * Runs undo and redo of edits against real files: a picture saved in place, a copy saved beside
 * it, and batches whose outputs have another format. Most tests write the earlier bytes, move them
 * to the Trash, write the result, register the exchange with an AppState and then drive the `undo`
 * manager it is attached to. They judge the outcome by the bytes at each path, the status text,
 * the recorded prompts and which steps the manager still offers. A substitute Trash makes
 * put-backs fail, and a probe hook shows which thread looks at the files.
 */
#include "App/State/AppStateFilesSupport.h"

#include "Editing/OriginalSaver.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/PosixFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <atomic>

using namespace TestSupport;

namespace {

// A Trash after which another program writes a new file where the trashed
// item was, so that nothing can come back to that place.
class RefillingTrash : public FreedesktopTrash {
public:
    // Compared as plain strings with the path handed to moveToTrash, so an entry must be spelled
    // just as the caller spells it.
    QSet<QString> refill;
    Result moveToTrash(const QString& p) override
    {
        // The refill comes only after a successful move. Written earlier, or after a failed move,
        // it would overwrite the very item that is to be trashed.
        Result r = FreedesktopTrash::moveToTrash(p);
        if (r.ok() && refill.contains(p))
            TestSupport::writeFile(p, "someone else's");
        return r;
    }
};

} // namespace

class EditUndoTest : public FilesFixture {
protected:
    // `file` saved in place: its earlier bytes go to the Trash.
    QString saveInPlace(const QString& file, const QByteArray& before, const QByteArray& after)
    {
        // The order matters: trashing takes the file away from its path, so the second write makes
        // a new file there and the earlier bytes stay untouched in the Trash. The returned path is
        // what registerEditSaveUndo needs to find them again.
        write(file, before);
        const QString trashed = FileOperations::trashOrBackupToLocalTrash(file);
        write(file, after);
        return trashed;
    }
};

TEST_F(EditUndoTest, InPlaceCropUndoRedoAndTheTrashEmptiedInBetween)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("other.jpg")});
    const QString photo = folder + QStringLiteral("/photo.jpg");
    const QString trashed = saveInPlace(photo, "original", "cropped");
    auto state = stateIn(folder);
    // The record comes from the state's own listing. The assertion after the loop catches a
    // listing without the photo, in which case the viewer checks below would mean nothing.
    for (const ImageRecord& r : state->displayedImages())
        if (r.path == photo)
            state->setViewerImage(r);
    ASSERT_TRUE(state->viewerImage());

    ASSERT_TRUE(state->registerEditSaveUndo(photo, trashed, QStringLiteral("裁剪")));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("裁剪"));
    undoAndWait(*state);
    EXPECT_EQ(read(photo), "original");
    // The photo keeps its path while its bytes change, so the path cannot tell the viewer that
    // anything happened. The token does: 1 after the undo, 2 after the redo.
    EXPECT_EQ(state->viewerReloadToken(), 1);
    EXPECT_EQ(state->selection(), ids({photo}));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已撤销裁剪：原图已放回（编辑结果在废纸篓中），Ctrl+Shift+Z 重做"));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("裁剪"));

    redoAndWait(*state);
    EXPECT_EQ(read(photo), "cropped");
    EXPECT_EQ(state->viewerReloadToken(), 2);
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已重做裁剪（原图在废纸篓中），Ctrl+Z 撤销"));

    // After the redo the original is in the Trash again, so emptying it takes away what the next
    // undo needs.
    emptyTrash();
    undo.undo();
    // The whole list of prompts is compared, which also shows that the undo and redo above asked
    // and reported nothing. No wait is needed, as the failure is reported before undo() returns.
    ASSERT_EQ(prompts.kinds(), QStringList{QStringLiteral("reportEditUndoFailure")});
    EXPECT_TRUE(prompts.calls[0].flag);
    EXPECT_EQ(prompts.calls[0].paths, QStringList{QStringLiteral("裁剪")});
    EXPECT_EQ(prompts.calls[0].text,
              QStringLiteral("废纸篓里找不到“photo.jpg”的原图，可能已被清空或手动移走。当前文件保持不动。"));
    EXPECT_EQ(read(photo), "cropped");
    // The step is dropped after this failure: with the original gone, trying again could not
    // succeed.
    EXPECT_FALSE(undo.canUndo());
}

// A save in place keeps the original in the Trash as a link; the undo and
// redo exchange the two as before.
TEST_F(EditUndoTest, InPlaceSaveUndoesAndRedoesThroughTheKeptOriginal)
{
    const QString folder = makeFolder(QStringLiteral("A"));
    const QString photo = folder + QStringLiteral("/photo.jpg");
    write(photo, "original");
    // The callback fills the descriptor it is given and answers with an error text, or with
    // nullopt when all went well. The length is passed by hand: "cropped" is 7 bytes.
    const EditSaveResult saved = OriginalSaver::replaceReturningTrashedOriginal(
        photo, QStringLiteral("photo.jpg"), [](int fd, const QString&) -> std::optional<QString> {
            if (AtomicFileWriter::writeAll(fd, "cropped", 7) != 0)
                return QStringLiteral("写入文件失败");
            return std::nullopt;
        });
    ASSERT_TRUE(saved.succeeded());
    // A save can be checked for success apart from having a trashed original, and the undo below
    // needs that path, so both are asserted before it is dereferenced.
    ASSERT_TRUE(saved.trashedOriginalPath);
    auto state = stateIn(folder);
    ASSERT_TRUE(state->registerEditSaveUndo(photo, *saved.trashedOriginalPath, QStringLiteral("裁剪")));
    undoAndWait(*state);
    EXPECT_EQ(read(photo), "original");
    redoAndWait(*state);
    EXPECT_EQ(read(photo), "cropped");
    EXPECT_TRUE(prompts.calls.isEmpty());
}

TEST_F(EditUndoTest, InPlaceUndoWhoseBothPlacesAreLostReportsBothFailures)
{
    const QString folder = makeFolder(QStringLiteral("A"), {});
    const QString photo = folder + QStringLiteral("/photo.jpg");
    const QString earlier = saveInPlace(photo, "original", "cropped");
    auto bin = std::make_shared<RefillingTrash>();
    // The undo first moves "cropped" to the Trash, and at that moment the photo's place is filled
    // by another file. The original then cannot come in, and "cropped" cannot go back either,
    // which makes the two failures expected below.
    bin->refill = {photo};
    FileOperations::setTrash(bin);
    auto state = stateIn(folder);
    ASSERT_TRUE(state->registerEditSaveUndo(photo, earlier, QStringLiteral("调整")));
    undo.undo();
    ASSERT_EQ(prompts.kinds(), QStringList{QStringLiteral("reportPutBackFailures")});
    EXPECT_EQ(prompts.calls[0].failures.size(), 2);
    EXPECT_EQ(read(photo), "someone else's");
    EXPECT_EQ(trashed().size(), 2); // both versions kept
}

TEST_F(EditUndoTest, RegistrationRefusals)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("a.jpg")});
    const QString a = folder + QStringLiteral("/a.jpg");
    // Built directly and not through stateIn, which would attach the undo manager: the first
    // refusal is about a state that has none.
    AppState state(dependencies());
    EXPECT_FALSE(state.registerEditSaveUndo(a, std::nullopt, QStringLiteral("标注")));
    state.setUndoManager(&undo);
    // Here the earlier version is given as the saved file itself, so there are no two files to
    // exchange. The batch below does the same with all three of its paths.
    EXPECT_FALSE(state.registerEditSaveUndo(a, a, QStringLiteral("标注")));
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(state.registerBatchReplaceUndo({{a, a, a}}));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(EditUndoTest, CopySaveUndoDeclinedAsksAgainAndConfirmedRedoPutsTheCopyBack)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("a.jpg"), QStringLiteral("a 副本.jpg")});
    const QString copy = folder + QStringLiteral("/a 副本.jpg");
    auto state = stateIn(folder);
    // No trashed original means that the save made a new file. Its undo has nothing to put back
    // and moves the copy to the Trash instead, which is why it asks first.
    ASSERT_TRUE(state->registerEditSaveUndo(copy, std::nullopt, QStringLiteral("标注")));

    prompts.trashAnswers = {false};
    undo.undo();
    EXPECT_TRUE(exists(copy));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已取消撤销标注，可再按 Ctrl+Z 撤销"));
    // The declined step is offered again only a little later, not necessarily when undo() returns,
    // hence the wait.
    ASSERT_TRUE(waitUntil([&] { return undo.canUndo(); }));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("标注"));

    prompts.trashAnswers = {true};
    undoAndWait(*state);
    // One question for the declined undo and one for the confirmed undo.
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 2);
    EXPECT_FALSE(exists(copy));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("标注"));
    redoAndWait(*state);
    EXPECT_TRUE(exists(copy));
    // The redo brings the copy back out of the Trash, so what can be undone now is an ordinary
    // move to the Trash, under that name and no longer under the edit's.
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("移到废纸篓"));
}

TEST_F(EditUndoTest, CopySaveUndoOfACopyAlreadyGoneOnlyTellsSo)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("copy.jpg")});
    auto state = stateIn(folder);
    ASSERT_TRUE(state->registerEditSaveUndo(folder + QStringLiteral("/copy.jpg"), std::nullopt, QStringLiteral("标注")));
    // Removed behind the state's back after the registration, so only the undo itself can notice
    // that the copy is gone.
    QFile::remove(folder + QStringLiteral("/copy.jpg"));
    undo.undo();
    EXPECT_TRUE(prompts.calls.isEmpty());
    EXPECT_EQ(state->statusMessage(), QStringLiteral("“copy.jpg”已不在原处，没有可撤销的内容"));
    // Nothing was moved, so neither direction is left on offer.
    EXPECT_FALSE(undo.canUndo() || undo.canRedo());
}

TEST_F(EditUndoTest, BatchOfThreeWithOneOriginalMissing)
{
    const QString folder = makeFolder(QStringLiteral("A"), {});
    QList<AppState::ReplacedFile> files;
    for (const QString& stem : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        const QString original = folder + QLatin1Char('/') + stem + QStringLiteral(".jpg");
        const QString output = folder + QLatin1Char('/') + stem + QStringLiteral(".png");
        // Each file carries its own stem in its bytes, so a swap between two files of the batch
        // would show up in the reads below.
        write(original, "source " + stem.toUtf8());
        const QString trashedOriginal = FileOperations::trashOrBackupToLocalTrash(original);
        write(output, "output " + stem.toUtf8());
        files.append({original, output, trashedOriginal});
    }
    // The album holds the originals of a and b but not c. One of its entries will be exchanged
    // back and the other will not.
    const qint64 album = *database->createAlbum(QStringLiteral("相册")).id;
    database->insertAlbumItems({{album, files[0].original, std::nullopt, 1}, {album, files[1].original, std::nullopt, 2}});
    // Three files are over a threshold of 2, so the undo has to ask.
    settingsManager->setBulkConfirmThreshold(2);
    auto state = stateIn(folder);
    ASSERT_TRUE(state->registerBatchReplaceUndo(files));
    // Registering the batch is enough to move the album's entries from the originals to the
    // outputs; this happens in the background, so it is waited for.
    EXPECT_TRUE(waitUntil([&] { return albumPaths(album) == QStringList{files[0].output, files[1].output}; }));
    // Deleted after the registration, which therefore accepted all three files. The undo finds the
    // gap when it gets to b, and the question still speaks of 3 pictures.
    QFile::remove(files[1].trashedOriginal);

    // Over the threshold: asked; declining keeps the undo.
    prompts.confirmAnswers = {false};
    undo.undo();
    EXPECT_EQ(prompts.calls.last().paths[0], QStringLiteral("撤销批量处理（3 张）？"));
    EXPECT_TRUE(exists(files[0].output));
    ASSERT_TRUE(waitUntil([&] { return undo.canUndo(); }));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("批量处理"));

    prompts.confirmAnswers = {true};
    undoAndWait(*state);
    EXPECT_EQ(read(files[0].original), "source a");
    EXPECT_EQ(read(files[2].original), "source c");
    EXPECT_FALSE(exists(files[0].output));
    // A missing original only skips its own file: b keeps its output, while c, which comes after
    // it, is still exchanged.
    EXPECT_EQ(read(files[1].output), "output b");
    EXPECT_EQ(state->statusMessage(),
              QStringLiteral("已撤销批量处理：2 张原图已放回（处理结果在废纸篓中），Ctrl+Shift+Z 重做"));
    EXPECT_EQ(state->selection(), ids({files[0].original, files[2].original}));
    // The album follows file by file: a is back on its .jpg, b stays on the .png that is still
    // there.
    EXPECT_EQ(albumPaths(album), (QStringList{files[0].original, files[1].output}));
    ASSERT_EQ(prompts.calls.last().kind, QStringLiteral("showWarning"));
    // For a warning, `paths` holds the title first and the message second.
    EXPECT_EQ(prompts.calls.last().paths,
              (QStringList{QStringLiteral("撤销批量处理时有 1 张没有处理"),
                           QStringLiteral("“b.jpg”：废纸篓里找不到原图，可能已被清空或手动移走\n\n这个文件保持不动。")}));

    // Redo never asks and covers only the two exchanged files.
    const int asked = prompts.count(QStringLiteral("confirm"));
    redoAndWait(*state);
    EXPECT_EQ(prompts.count(QStringLiteral("confirm")), asked);
    EXPECT_EQ(read(files[0].output), "output a");
    EXPECT_EQ(read(files[2].output), "output c");
    EXPECT_FALSE(exists(files[0].original));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已重做批量处理：2 张（原图在废纸篓中），Ctrl+Z 撤销"));
    EXPECT_EQ(albumPaths(album), (QStringList{files[0].output, files[1].output}));
}

// An album shown while a batch replaces one of its pictures by another
// format shows the output at once, selected and in the viewer where the
// original was; the undo shows the original again. Every record shown is a
// file that is there, so opening it previews it.
TEST_F(EditUndoTest, TheShownAlbumFollowsABatchThatReplacesItsPictureAndTheUndo)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("other.jpg")});
    const QString original = folder + QStringLiteral("/grandma.jpg");
    const QString output = folder + QStringLiteral("/grandma.png");
    const QString other = folder + QStringLiteral("/other.jpg");
    write(original, "source");
    const Album album = database->createAlbum(QStringLiteral("家人"));
    database->insertAlbumItems({{*album.id, original, std::nullopt, 1}, {*album.id, other, std::nullopt, 2}});
    auto state = stateShowing(album);
    ASSERT_EQ(shownPaths(*state), (QStringList{original, other}));
    // Focus and viewer are both put on the picture about to be replaced, so that each can be seen
    // to follow it.
    state->focus(original);
    for (const ImageRecord& r : state->displayedImages()) {
        if (r.path == original)
            state->setViewerImage(r);
    }
    ASSERT_TRUE(state->viewerImage());

    const QString trashedOriginal = FileOperations::trashOrBackupToLocalTrash(original);
    write(output, "output");
    ASSERT_TRUE(state->registerBatchReplaceUndo({{original, output, trashedOriginal}}));
    // The output's arrival is awaited first and the scan second; waiting for the scan alone could
    // end before the change has reached the list.
    ASSERT_TRUE(waitUntil([&] { return shownPaths(*state).contains(output); }));
    waitForScan(*state);
    EXPECT_EQ(shownPaths(*state), (QStringList{output, other}));
    EXPECT_EQ(state->selection(), ids({output}));
    ASSERT_TRUE(state->viewerImage());
    EXPECT_EQ(state->viewerImage()->path, output);
    // The format shows that the viewer has a record that fits the output, not the original's
    // record under a new path.
    EXPECT_EQ(state->viewerImage()->format, QStringLiteral("png"));
    for (const ImageRecord& r : state->displayedImages())
        EXPECT_TRUE(exists(r.path)) << r.path.toStdString();

    undoAndWait(*state);
    EXPECT_EQ(read(original), "source");
    EXPECT_EQ(shownPaths(*state), (QStringList{original, other}));
    EXPECT_EQ(state->selection(), ids({original}));
    ASSERT_TRUE(state->viewerImage());
    EXPECT_EQ(state->viewerImage()->path, original);
    for (const ImageRecord& r : state->displayedImages())
        EXPECT_TRUE(exists(r.path)) << r.path.toStdString();

    redoAndWait(*state);
    EXPECT_EQ(shownPaths(*state), (QStringList{output, other}));
    EXPECT_EQ(state->viewerImage()->path, output);
}

TEST_F(EditUndoTest, BatchRollbackThatFailsNeverCallsTheFilesUnchanged)
{
    const QString folder = makeFolder(QStringLiteral("A"), {});
    const QString original = folder + QStringLiteral("/a.jpg");
    const QString output = folder + QStringLiteral("/a.png");
    write(original, "source");
    const QString trashedOriginal = FileOperations::trashOrBackupToLocalTrash(original);
    write(output, "output");
    write(original, "a new a.jpg"); // the original's place is taken again
    auto bin = std::make_shared<RefillingTrash>();
    // The undo trashes a.png, whose place is filled at once. The original cannot return to a.jpg,
    // which is taken, and the attempt to put a.png back fails as well. Both versions are then away
    // from their places.
    bin->refill = {output};
    FileOperations::setTrash(bin);
    auto state = stateIn(folder);
    ASSERT_TRUE(state->registerBatchReplaceUndo({{original, output, trashedOriginal}}));
    undoAndWait(*state);
    EXPECT_EQ(read(original), "a new a.jpg");
    EXPECT_EQ(read(output), "someone else's");
    ASSERT_EQ(prompts.calls.last().kind, QStringLiteral("showWarning"));
    const QString text = prompts.calls.last().paths[1];
    EXPECT_TRUE(text.contains(QStringLiteral("“a.jpg”放不回原处"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("“a.png”也没能放回原处"))) << text.toStdString();
    // The plural and the singular wording are both ruled out, since a.png did leave its place and
    // the message must not say otherwise.
    EXPECT_FALSE(text.contains(QStringLiteral("这些文件保持不动"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("这个文件保持不动"))) << text.toStdString();
    // No file was exchanged, so there is nothing that a redo could reverse.
    EXPECT_FALSE(undo.canRedo());
}

namespace {

// `count` batch outputs in `folder` whose originals went to the Trash.
QList<AppState::ReplacedFile> replacedBatch(const QString& folder, const QString& prefix, int count)
{
    QList<AppState::ReplacedFile> files;
    for (int i = 0; i < count; ++i) {
        // The number is padded to four digits, so 500 gives p0500 and the names sort in number
        // order up to 9999.
        const QString stem = folder + QLatin1Char('/') + prefix + QString::number(i).rightJustified(4, QLatin1Char('0'));
        const QString original = stem + QStringLiteral(".jpg");
        // As in saveInPlace, the original must be in the Trash before the entry is built, because
        // its path there is part of the entry. The number in the bytes lets a test match each file
        // to its index.
        TestSupport::writeFile(original, "source " + QByteArray::number(i));
        const QString trashedOriginal = FileOperations::trashOrBackupToLocalTrash(original);
        TestSupport::writeFile(stem + QStringLiteral(".png"), "output " + QByteArray::number(i));
        files.append({original, stem + QStringLiteral(".png"), trashedOriginal});
    }
    return files;
}

// Looks at files of the batch the main thread takes, while counted.
std::atomic_int batchLooksOnMain {0};

// Installed as the probe hook and called with the path looked at. It counts a look only if it
// happens on the application object's thread and the file name starts with "p", so the "old" batch
// and other paths do not disturb the count.
void countBatchLooksOnMain(const QString& path)
{
    if (QThread::currentThread() == QCoreApplication::instance()->thread()
        && QFileInfo(path).fileName().startsWith(QLatin1Char('p')))
        ++batchLooksOnMain;
}

} // namespace

TEST_F(EditUndoTest, BatchOfAThousandRunsOffTheMainThreadAndNamesTheOriginalThatWasGone)
{
    const QString folder = makeFolder(QStringLiteral("A"), {});
    // A batch of one, registered first and so lying beneath the big one. If the second undo below
    // were not held back, it would reach this batch.
    const QList<AppState::ReplacedFile> older = replacedBatch(folder, QStringLiteral("old"), 1);
    const QList<AppState::ReplacedFile> files = replacedBatch(folder, QStringLiteral("p"), 1000);
    // Another folder is shown: this is about the exchanges, not the listing.
    auto state = stateIn(makeFolder(QStringLiteral("B"), {}));
    ASSERT_TRUE(state->registerBatchReplaceUndo(older));
    ASSERT_TRUE(state->registerBatchReplaceUndo(files));
    QFile::remove(files[500].trashedOriginal);

    // Every exchange looks at its files first: none of them on this thread.
    batchLooksOnMain = 0;
    // Set only now, so that looks made during the setup and the registration are not counted.
    PosixFile::setProbeHook(countBatchLooksOnMain);
    prompts.confirmAnswers = {true};
    undo.undo();
    // undo() has returned while the exchanges are still going on, which is what keeps the window
    // usable during a long batch.
    ASSERT_TRUE(state->isSwappingBatch());
    // How many files are done by now depends on timing, so only the start and the end of the text
    // are compared.
    const QString progress = state->statusMessage().value_or(QString());
    EXPECT_TRUE(progress.startsWith(QStringLiteral("正在撤销批处理… ")) && progress.endsWith(QStringLiteral(" / 1,000")))
        << progress.toStdString();
    // A second undo meanwhile waits, its step kept.
    undo.undo();
    EXPECT_EQ(state->statusMessage(), QStringLiteral("批量处理的撤销 / 重做还没完成"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("批量处理"));
    // Both batches have the same action name, so the name alone would not show which one is on
    // top. The older output still being there shows that its undo has not run.
    EXPECT_TRUE(exists(older[0].output));
    EXPECT_FALSE(undo.canRedo()); // registered when the work returns

    ASSERT_TRUE(waitUntil([&] { return !state->isSwappingBatch(); }));
    // Removed before the checks below, which look at the same files from this thread, and so that
    // the hook does not stay set for later tests.
    PosixFile::setProbeHook(nullptr);
    EXPECT_EQ(batchLooksOnMain.load(), 0);
    waitForFileWork(*state);
    for (int i = 0; i < 1000; ++i) {
        if (i == 500)
            continue;
        // Asserted and not merely expected, so that a fault common to all files stops at the first
        // one instead of printing a thousand failures.
        ASSERT_EQ(read(files[i].original), "source " + QByteArray::number(i)) << i;
        ASSERT_FALSE(exists(files[i].output)) << i;
    }
    EXPECT_EQ(read(files[500].output), "output 500");
    EXPECT_EQ(state->statusMessage(),
              QStringLiteral("已撤销批量处理：999 张原图已放回（处理结果在废纸篓中），Ctrl+Shift+Z 重做"));
    ASSERT_EQ(prompts.calls.last().kind, QStringLiteral("showWarning"));
    EXPECT_EQ(prompts.calls.last().paths,
              (QStringList{QStringLiteral("撤销批量处理时有 1 张没有处理"),
                           QStringLiteral("“p0500.jpg”：废纸篓里找不到原图，可能已被清空或手动移走\n\n这个文件保持不动。")}));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("批量处理"));

    redoAndWait(*state);
    // Number 500 needs no exception this time: its output never left and its original is gone,
    // which is just how a redone file looks.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(read(files[i].output), "output " + QByteArray::number(i)) << i;
        ASSERT_FALSE(exists(files[i].original)) << i;
    }
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已重做批量处理：999 张（原图在废纸篓中），Ctrl+Z 撤销"));
    // The one warning is the undo's. The redo covers the 999 exchanged files and has nothing to
    // complain about.
    EXPECT_EQ(prompts.count(QStringLiteral("showWarning")), 1);
}

TEST_F(EditUndoTest, BatchStopsAtAFileItCouldNotPutBackAndOffersBothWaysOn)
{
    const QString folder = makeFolder(QStringLiteral("A"), {});
    const QList<AppState::ReplacedFile> files = replacedBatch(folder, QStringLiteral("p"), 3);
    write(files[1].original, "a new p0001.jpg"); // the original's place is taken again
    auto bin = std::make_shared<RefillingTrash>();
    bin->refill = {files[1].output}; // and the output's place too, once it left
    FileOperations::setTrash(bin);
    auto state = stateIn(folder);
    ASSERT_TRUE(state->registerBatchReplaceUndo(files));
    // File 0 is exchanged. File 1 fails, and its output cannot be put back either, which ends the
    // batch before file 2. A missing original is different: it is skipped and the batch goes on.
    undoAndWait(*state);

    EXPECT_EQ(read(files[0].original), "source 0");
    EXPECT_EQ(read(files[1].original), "a new p0001.jpg");
    EXPECT_EQ(read(files[2].output), "output 2"); // not tried
    EXPECT_FALSE(exists(files[2].original));
    ASSERT_EQ(prompts.calls.last().kind, QStringLiteral("showWarning"));
    const QString text = prompts.calls.last().paths[1];
    EXPECT_TRUE(text.contains(QStringLiteral("“p0001.jpg”放不回原处"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("为了不再出错，其后的 1 张没有动；按 Ctrl+Z 可继续撤销。")))
        << text.toStdString();

    // Redo reverses exactly the exchanged file; undo finishes the rest.
    ASSERT_TRUE(undo.canRedo() && undo.canUndo());
    redoAndWait(*state);
    EXPECT_EQ(read(files[0].output), "output 0");
    EXPECT_FALSE(exists(files[0].original));
    // The redo put file 0 back on top of the undo steps, above the remainder, so it takes two
    // undos to reach file 2.
    undoAndWait(*state); // the first file again
    undoAndWait(*state); // the one left over
    EXPECT_EQ(read(files[0].original), "source 0");
    EXPECT_EQ(read(files[2].original), "source 2");
    EXPECT_FALSE(exists(files[2].output));
}

TEST_F(EditUndoTest, QuittingDuringABatchUndoStopsBetweenTwoExchanges)
{
    const QString folder = makeFolder(QStringLiteral("A"), {});
    const QList<AppState::ReplacedFile> files = replacedBatch(folder, QStringLiteral("p"), 400);
    auto state = stateIn(makeFolder(QStringLiteral("B"), {}));
    ASSERT_TRUE(state->registerBatchReplaceUndo(files));
    prompts.confirmAnswers = {true};
    undo.undo();
    // The condition is never true, so this simply lets 5 ms pass for the work to get going.
    waitUntil([] { return false; }, std::chrono::milliseconds(5));
    // Destroying the state stands for quitting. Once this returns no exchange may be half done, as
    // the files are checked straight afterwards.
    state.reset();

    // Every file is one version or the other, never neither or both.
    int swapped = 0;
    for (const AppState::ReplacedFile& f : files) {
        // The two answers must differ: equal ones would mean that both versions are in place or
        // that neither is.
        ASSERT_NE(exists(f.original), exists(f.output)) << f.original.toStdString();
        swapped += exists(f.original) ? 1 : 0;
    }
    // Fewer than 400 shows that quitting cut the batch short instead of running it to its end.
    EXPECT_LT(swapped, 400);
}
