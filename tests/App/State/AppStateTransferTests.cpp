/*
 * Drives an AppState through copying, cutting, pasting, dropping, undoing and redoing real files,
 * then compares the folder trees, status text, clipboard and undo names with what the action
 * should leave behind. A test typically builds folders with makeFiles, opens one with
 * navigateAndWait, triggers an action and calls settle before it looks at the disk, because a
 * transfer delivers its result in a later turn of the event loop. Questions are answered from
 * queues in prompts, which have to be filled before the action that asks, and what was asked is
 * read back from prompts.calls. The states a test creates share one undo stack and one clipboard,
 * so tests that loop clear whatever would leak into the next round.
 */
#include "App/State/AppStateTestSupport.h"

#include "App/Settings/InterfaceLanguage.h"
#include "App/Texts/AlertTexts.h"
#include "Services/FileOperationsFixture.h"
#include "TempHome.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QUrl>

using namespace TestSupport;
using ConflictChoice = FileOperations::ConflictChoice;

namespace {

// Every file and folder under `folder`, by relative path, with the bytes of
// the files: two trees compare equal only when nothing was lost or changed.
QMap<QString, QByteArray> tree(const QString& folder)
{
    // Keys are relative, so the trees of two different folders can be compared directly. The map
    // sorts by key, so the order in which the disk lists its entries has no influence on the
    // result.
    QMap<QString, QByteArray> out;
    // Hidden and System entries are listed too, so a leftover dot file or a dangling link makes
    // the comparison fail instead of going unnoticed.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            // The trailing slash keeps a folder apart from an empty file of the same name: both
            // have empty bytes, but "Sub/" and "Sub" are different keys. It also makes empty
            // folders count in a comparison.
            out.insert(relative + QLatin1Char('/'), {});
        } else {
            QFile file(path);
            // The marker text keeps a file that could not be opened from passing for an empty one.
            out.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        }
    }
    return out;
}

QByteArray bytes(const QString& path)
{
    return TestSupport::readFile(path);
}

// Used where the order of a list does not matter. Duplicates collapse, so a test that cares about
// repeats has to compare the list or its size as well.
QSet<QString> set(const QStringList& list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

} // namespace

// Adds the shared steps of the transfer tests to the Trash fixture: building source files, making
// a state wired to the undo stack, and waiting for the phases of a transfer. The helpers that wait
// take the state as an argument because a test may create several.
class TransferTest : public TrashHomeFixture {
protected:
    // Each call gives a new AppState over the same dependencies, so the clipboard and the prompts
    // carry over from one state to the next. The undo stack is passed by address and has to
    // outlive the state, which holds because tests keep their states in local variables.
    std::unique_ptr<AppState> makeState()
    {
        auto state = std::make_unique<AppState>(dependencies());
        state->setUndoManager(&undo);
        return state;
    }

    // Files with distinct contents, so that a mix-up shows.
    QString makeFiles(const QString& relative, const QStringList& files)
    {
        // The content is the file's own relative path three times over: "Src/a.jpg" holds 27
        // bytes, "Src/Src/a.jpg" would hold others. Equal names in different folders therefore
        // still differ in content.
        const QString folder = path(relative);
        QDir().mkpath(folder);
        for (const QString& f : files)
            writeFile(folder + QLatin1Char('/') + f, (relative + QLatin1Char('/') + f).toUtf8().repeated(3));
        return folder;
    }

    // Lists the names in the home Trash. A trashed folder counts as one entry under its own name.
    QStringList trashedNames() const { return home->trashedNames(); }

    // Waits until the transfer's result is handled and the reload it started
    // is applied.
    static void settle(AppState& state)
    {
        // All three flags are needed because the work passes through them in turn: the files are
        // checked, then transferred, then the folder is scanned again. Stopping after the transfer
        // would let a test read a stale list or selection. A timeout fails the test but only
        // returns from this helper, so the caller's later checks still run.
        ASSERT_TRUE(waitUntil([&] { return !state.isCheckingFiles() && !state.isTransferring() && !state.isScanning(); }));
    }

    // Pastes and returns once the planned transfer has started, before its
    // result (which always arrives in a later turn) is handled.
    static void startPaste(AppState& state)
    {
        // Returns with the transfer still running, which is what the tests of the progress text
        // and of refused second actions need. It reports nothing when no transfer starts, so
        // callers check isTransferring or the status afterwards.
        state.pasteIntoCurrentFolder();
        QEventLoop loop;
        // The signal tells of a change in either direction, so the flag is tested before the loop
        // is left.
        QObject::connect(&state, &AppState::isTransferringChanged, &loop, [&] {
            if (state.isTransferring())
                loop.quit();
        });
        // Bounds the wait to ten seconds for a paste that never starts, for instance because a
        // question was declined. The timer is tied to the local loop and goes away with it.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // Covers a transfer that started inside the paste call, before the signal was connected.
        // Entering the loop then would wait for a change that has already happened.
        if (!state.isTransferring())
            loop.exec();
    }

    static void pasteAndWait(AppState& state)
    {
        state.pasteIntoCurrentFolder();
        settle(state);
    }

    // Lets deferred re-registrations run.
    static void turn(AppState& state) { waitForQuiet(state); }

    // No message and an empty message both read as an empty string here, so a test that must tell
    // them apart uses statusMessage directly.
    static QString status(const AppState& state) { return state.statusMessage().value_or(QString()); }
};

// ---------------------------------------------------------------------------
// Copy, cut and paste

TEST_F(TransferTest, CopyPasteUndoDeclinedThenConfirmedAndRedo)
{
    const QString src = makeFiles(QStringLiteral("Src"), {QStringLiteral("a.jpg"), QStringLiteral("b.png")});
    makeFiles(QStringLiteral("Src/Sub"), {QStringLiteral("inner.jpg")});
    const QString dst = makeFolder(QStringLiteral("Dst"));
    // Holds four entries, a.jpg, b.png, Sub/ and Sub/inner.jpg, while the status texts below speak
    // of 3 items: a folder counts once, whatever it contains.
    const auto before = tree(src);
    auto state = makeState();
    navigateAndWait(*state, src);

    // Folders first, then files in display order; a hidden choice is not written.
    state->copyToPasteboard({src + QStringLiteral("/b.png"), src + QStringLiteral("/a.jpg"), src + QStringLiteral("/gone.jpg")},
                            {src + QStringLiteral("/Sub")});
    EXPECT_EQ(pasteboard.files(), (QStringList{src + QStringLiteral("/Sub"), src + QStringLiteral("/a.jpg"),
                                               src + QStringLiteral("/b.png")}));
    EXPECT_FALSE(pasteboard.isCut());
    EXPECT_EQ(status(*state), QStringLiteral("已拷贝 3 项，到目标文件夹按 Ctrl+V 粘贴"));

    navigateAndWait(*state, dst);
    // Started without waiting for the end, since the progress text is replaced as soon as the
    // result is handled.
    startPaste(*state);
    EXPECT_TRUE(state->isTransferring());
    EXPECT_EQ(status(*state), QStringLiteral("正在复制 3 项…"));
    settle(*state);
    EXPECT_EQ(status(*state), QStringLiteral("已复制 3 项，Ctrl+Z 撤销"));
    EXPECT_EQ(tree(dst), before);
    EXPECT_EQ(tree(src), before);
    // The pasted items end up selected in the destination, files and folders in their separate
    // sets, even though the paste was made from a different folder.
    EXPECT_EQ(state->selection(), set({dst + QStringLiteral("/a.jpg"), dst + QStringLiteral("/b.png")}));
    EXPECT_EQ(state->selectedFolders(), set({dst + QStringLiteral("/Sub")}));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("复制"));
    // The clipboard still offers the copied items.
    EXPECT_EQ(pasteboard.files().size(), 3);

    // Declined: nothing changes and Ctrl+Z offers the same step again.
    prompts.trashAnswers = {false};
    undo.undo();
    settle(*state);
    // The question lists the copies in the destination, not the sources, with the folder first as
    // on the clipboard.
    EXPECT_EQ(prompts.calls.last().paths, (QStringList{dst + QStringLiteral("/Sub"), dst + QStringLiteral("/a.jpg"),
                                                       dst + QStringLiteral("/b.png")}));
    EXPECT_EQ(status(*state), QStringLiteral("已取消撤销复制，可再按 Ctrl+Z 撤销"));
    // The declined step returns to the stack in a later turn, so its name can be checked only
    // after the event loop has run.
    turn(*state);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("复制"));
    EXPECT_EQ(tree(dst), before);

    prompts.trashAnswers = {true};
    undo.undo();
    settle(*state);
    EXPECT_EQ(status(*state), QStringLiteral("已撤销复制 3 项，Ctrl+Shift+Z 重做"));
    EXPECT_TRUE(tree(dst).isEmpty());
    EXPECT_EQ(tree(src), before);
    // Three entries for three undone items: inner.jpg went to the Trash inside Sub and has no
    // entry of its own.
    EXPECT_EQ(set(trashedNames()), set({QStringLiteral("a.jpg"), QStringLiteral("b.png"), QStringLiteral("Sub")}));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("复制"));

    // Redo pastes the same sources afresh.
    undo.redo();
    settle(*state);
    EXPECT_EQ(tree(dst), before);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("复制"));

    // Copies deleted meanwhile: nothing to ask, nothing undone, redo still there.
    QDir(dst).removeRecursively();
    // The folder on display has to exist again, empty, so that the undo meets missing copies
    // rather than a missing destination.
    QDir().mkpath(dst);
    undo.undo();
    settle(*state);
    EXPECT_EQ(status(*state), QStringLiteral("没有撤销复制"));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("复制"));
    // Two questions over the whole test: one declined, one confirmed. The last undo found no
    // copies and therefore added none.
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 2);
    EXPECT_EQ(tree(src), before);
}

// Follows a cut through paste and undo, and with it an album entry that stores the path of one of
// the moved files. The entry has to point at the file's current place after each step, or the
// album would lose the picture.
TEST_F(TransferTest, CutPasteMovesOnceThenUndoMovesBack)
{
    const QString src = makeFiles(QStringLiteral("Src"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    const QString first = makeFolder(QStringLiteral("First"));
    const QString second = makeFolder(QStringLiteral("Second"));
    const auto before = tree(src);
    const Album album = database->createAlbum(QStringLiteral("Trip"));
    database->insertAlbumItems({AlbumItem{*album.id, src + QStringLiteral("/a.jpg")}});
    // Reads the database afresh on each call, so the same helper serves after the move and after
    // the undo.
    auto albumPaths = [&] {
        QStringList out;
        for (const AlbumItem& item : database->albumItems(*album.id))
            out << item.path;
        return out;
    };

    auto state = makeState();
    navigateAndWait(*state, src);
    state->cutToPasteboard({src + QStringLiteral("/a.jpg"), src + QStringLiteral("/b.jpg")}, {});
    EXPECT_TRUE(pasteboard.isCut());
    EXPECT_EQ(status(*state), QStringLiteral("已剪切 2 项，到目标文件夹按 Ctrl+V 移动过去"));

    // Pasting a cut into its own folder moves nothing; one item is "this item".
    pasteAndWait(*state);
    EXPECT_EQ(status(*state), QStringLiteral("这些项目已经在当前文件夹里"));
    EXPECT_EQ(tree(src), before);
    state->cutToPasteboard({src + QStringLiteral("/c.jpg")}, {});
    pasteAndWait(*state);
    EXPECT_EQ(status(*state), QStringLiteral("这个项目已经在当前文件夹里"));
    EXPECT_EQ(tree(src), before);
    // The cut of c.jpg replaced the earlier one on the clipboard, so a.jpg and b.jpg are cut again
    // before the real move.
    state->cutToPasteboard({src + QStringLiteral("/a.jpg"), src + QStringLiteral("/b.jpg")}, {});

    navigateAndWait(*state, first);
    startPaste(*state);
    EXPECT_EQ(status(*state), QStringLiteral("正在移动 2 项…"));
    settle(*state);
    EXPECT_EQ(status(*state), QStringLiteral("已移动 2 项，Ctrl+Z 撤销"));
    EXPECT_EQ(bytes(first + QStringLiteral("/a.jpg")), before.value(QStringLiteral("a.jpg")));
    EXPECT_EQ(bytes(first + QStringLiteral("/b.jpg")), before.value(QStringLiteral("b.jpg")));
    // The file that was not cut has to stay behind, which shows that the move takes the chosen
    // items and not the folder's contents.
    EXPECT_EQ(QDir(src).entryList(QDir::Files), QStringList{QStringLiteral("c.jpg")});
    EXPECT_EQ(albumPaths(), QStringList{first + QStringLiteral("/a.jpg")});
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("移动"));
    // The cut is used up.
    EXPECT_TRUE(pasteboard.files().isEmpty());

    navigateAndWait(*state, second);
    state->pasteIntoCurrentFolder();
    // Checked without waiting: a paste with an empty clipboard is refused inside the call itself,
    // before any transfer is started.
    EXPECT_FALSE(state->isTransferring());
    EXPECT_EQ(status(*state), QStringLiteral("剪贴板里没有文件"));

    // Undo within one volume asks nothing. An item whose old place is taken
    // meanwhile stays where it is and is reported.
    writeFile(src + QStringLiteral("/b.jpg"), "new b");
    undo.undo();
    settle(*state);
    // The whole list of prompts is compared, which also proves that neither the paste nor the undo
    // of this move asked for confirmation.
    EXPECT_EQ(prompts.kinds(), QStringList{QStringLiteral("reportPutBackFailures")});
    EXPECT_EQ(prompts.calls.last().failures.size(), 1);
    // The failure names the place the file should have gone back to, not the one in First where it
    // still lies.
    EXPECT_EQ(prompts.calls.last().failures.first().path, src + QStringLiteral("/b.jpg"));
    // Two items were moved and one could not return, so the count is 2 - 1 = 1. The undo still
    // counts as done and leaves a redo step.
    EXPECT_EQ(status(*state), QStringLiteral("已撤销移动 1 项，Ctrl+Shift+Z 重做"));
    EXPECT_EQ(bytes(src + QStringLiteral("/a.jpg")), before.value(QStringLiteral("a.jpg")));
    EXPECT_EQ(bytes(src + QStringLiteral("/b.jpg")), QByteArray("new b"));
    EXPECT_EQ(bytes(first + QStringLiteral("/b.jpg")), before.value(QStringLiteral("b.jpg")));
    EXPECT_FALSE(QFile::exists(first + QStringLiteral("/a.jpg")));
    EXPECT_EQ(albumPaths(), QStringList{src + QStringLiteral("/a.jpg")});
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("移动"));
}

// A cut moves files only while the clipboard still holds that very cut. Whatever replaces it turns
// the next paste into a copy, so nothing is deleted on the strength of an outdated cut.
TEST_F(TransferTest, CutBecomesACopyOnceTheClipboardChanges)
{
    const QString src = makeFiles(QStringLiteral("Src"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString a = src + QStringLiteral("/a.jpg");
    const QString b = src + QStringLiteral("/b.jpg");
    struct Case {
        const char* name;
        std::function<void(AppState&)> after;
    };
    // Each action runs between the cut and the paste. The last one offers the same path that was
    // cut, so comparing paths would not be enough to notice that the clipboard has changed hands.
    const Case cases[] = {
        {"copy of other items", [&](AppState& s) { s.copyToPasteboard({b}, {}); }},
        {"copy of a picture", [&](AppState& s) { s.sendImageToPasteboard(s.displayedImages().first()); }},
        {"another application", [&](AppState&) { pasteboard.changeFromOutside({a}); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per round, Dst1 to Dst3, because files left by an earlier round would otherwise
        // raise a conflict question.
        const QString dst = makeFolder(QStringLiteral("Dst%1").arg(++round));
        auto state = makeState();
        navigateAndWait(*state, src);
        state->cutToPasteboard({a}, {});
        c.after(*state);
        // Taken from the clipboard rather than written out, since the picture case offers
        // whichever file is displayed first.
        const QStringList offered = pasteboard.readFiles();
        navigateAndWait(*state, dst);
        pasteAndWait(*state);
        // Both sources are checked in each round, because a wrongly remembered cut would remove
        // either the file that was cut or the one now offered.
        EXPECT_TRUE(QFile::exists(a));
        EXPECT_TRUE(QFile::exists(b));
        for (const QString& source : offered)
            EXPECT_EQ(bytes(dst + QLatin1Char('/') + QFileInfo(source).fileName()), bytes(source));
        EXPECT_EQ(undo.undoActionName(), QStringLiteral("复制"));
    }
}

// Pasting a copy where the original lies makes a new name instead of a conflict: a.jpg gives "a -
// 副本.jpg", and the second paste, finding that taken, gives "a - 副本 (2).jpg". The clipboard is not
// used up by a copy, so one copy serves both pastes.
TEST_F(TransferTest, CopyIntoItsOwnFolderTwiceMakesNamedCopies)
{
    const QString src = makeFiles(QStringLiteral("Src"), {QStringLiteral("a.jpg")});
    const QByteArray original = bytes(src + QStringLiteral("/a.jpg"));
    auto state = makeState();
    navigateAndWait(*state, src);
    state->copyToPasteboard({src + QStringLiteral("/a.jpg")}, {});
    pasteAndWait(*state);
    EXPECT_EQ(state->selection(), set({src + QStringLiteral("/a - 副本.jpg")}));
    pasteAndWait(*state);
    EXPECT_EQ(state->selection(), set({src + QStringLiteral("/a - 副本 (2).jpg")}));
    // The expected order follows the listing by name, in which a space sorts before a dot: "
    // (2).jpg" comes before ".jpg", and both copies come before a.jpg.
    EXPECT_EQ(QDir(src).entryList(QDir::Files),
              (QStringList{QStringLiteral("a - 副本 (2).jpg"), QStringLiteral("a - 副本.jpg"), QStringLiteral("a.jpg")}));
    for (const QString& name : QDir(src).entryList(QDir::Files))
        EXPECT_EQ(bytes(src + QLatin1Char('/') + name), original) << name.toStdString();
    EXPECT_TRUE(prompts.calls.isEmpty());
}

// ---------------------------------------------------------------------------
// Conflicts, cancel, bulk confirmation

TEST_F(TransferTest, EveryConflictChoice)
{
    // The destinations below hold a.jpg and b.jpg but no c.jpg, so each paste of these three files
    // meets two conflicts and one item that goes through freely.
    const QString src = makeFiles(QStringLiteral("Src"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    const QStringList sources = {src + QStringLiteral("/a.jpg"), src + QStringLiteral("/b.jpg"), src + QStringLiteral("/c.jpg")};
    using Answer = AppPrompts::ConflictAnswer;
    struct Case {
        const char* name;
        // One answer is used up per question. Its second value is the box that applies the choice
        // to the remaining conflicts, so a single answer with true settles both.
        std::deque<Answer> answers;
        int asked;
        // Expected destination contents: name → source file name, or "old"
        // for the item that was there.
        QMap<QString, QString> expected;
        QString status;
    };
    const QString old = QStringLiteral("old");
    // The counts follow from two conflicts and one free item. Keeping both or replacing copies 3,
    // skipping both leaves 3 - 2 = 1, and skipping a.jpg but keeping both for b.jpg gives 2.
    // Cancelling stops the whole paste, so c.jpg is missing from the destination although nothing
    // stood in its way.
    const Case cases[] = {
        {"keep both for all", {{ConflictChoice::KeepBoth, true}}, 1,
         {{"a.jpg", old}, {"a (2).jpg", "a.jpg"}, {"b.jpg", old}, {"b (2).jpg", "b.jpg"}, {"c.jpg", "c.jpg"}},
         QStringLiteral("已复制 3 项，Ctrl+Z 撤销")},
        {"skip for all", {{ConflictChoice::Skip, true}}, 1,
         {{"a.jpg", old}, {"b.jpg", old}, {"c.jpg", "c.jpg"}}, QStringLiteral("已复制 1 项，Ctrl+Z 撤销")},
        {"replace one by one", {{ConflictChoice::Replace, false}, {ConflictChoice::Replace, false}}, 2,
         {{"a.jpg", "a.jpg"}, {"b.jpg", "b.jpg"}, {"c.jpg", "c.jpg"}}, QStringLiteral("已复制 3 项，Ctrl+Z 撤销")},
        {"skip then keep both", {{ConflictChoice::Skip, false}, {ConflictChoice::KeepBoth, false}}, 2,
         {{"a.jpg", old}, {"b.jpg", old}, {"b (2).jpg", "b.jpg"}, {"c.jpg", "c.jpg"}},
         QStringLiteral("已复制 2 项，Ctrl+Z 撤销")},
        {"cancel with the box ticked", {{std::nullopt, true}}, 1, {{"a.jpg", old}, {"b.jpg", old}},
         QStringLiteral("已取消复制")},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dst = makeFolder(QStringLiteral("Dst%1").arg(++round));
        writeFile(dst + QStringLiteral("/a.jpg"), "old a");
        writeFile(dst + QStringLiteral("/b.jpg"), "old b");
        // Calls add up over the test, and the count and the first call checked below have to
        // belong to this round.
        prompts.calls.clear();
        prompts.conflictAnswers = c.answers;
        // Written straight to the clipboard with false for a copy. A cut would empty the source
        // folder in the first round and leave the others without files.
        pasteboard.writeFiles(sources, false);
        auto state = makeState();
        navigateAndWait(*state, dst);
        pasteAndWait(*state);
        EXPECT_EQ(prompts.count(QStringLiteral("askConflict")), c.asked);
        // The question names the incoming file first and the one already there second.
        EXPECT_EQ(prompts.calls.first().paths, (QStringList{sources[0], dst + QStringLiteral("/a.jpg")}));
        EXPECT_EQ(status(*state), c.status);

        QMap<QString, QByteArray> expected;
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
            const QString name = it.key();
            // The two old files have different contents, so putting one back under the other's
            // name would show.
            expected.insert(name, it.value() == old ? (name == QStringLiteral("a.jpg") ? "old a" : "old b")
                                                    : bytes(src + QLatin1Char('/') + it.value()));
        }
        EXPECT_EQ(tree(dst), expected);

        // Undo puts everything back as it was, replaced items included.
        if (undo.canUndo()) {
            // Undoing copies sends them to the Trash and therefore needs a confirmation. The
            // cancelled round registers no step and does not get here.
            prompts.trashAnswers = {true};
            undo.undo();
            settle(*state);
            EXPECT_EQ(tree(dst), (QMap<QString, QByteArray>{{QStringLiteral("a.jpg"), "old a"},
                                                            {QStringLiteral("b.jpg"), "old b"}}));
            // The stack outlives the round's state, and the undo above has left a redo step on it.
            // Clearing it makes the next canUndo speak of the next paste alone.
            undo.removeAllActions();
        }
        // None of the choices may touch the sources, so the three files are counted after each
        // round, the cancelled one included.
        EXPECT_EQ(QDir(src).entryList(QDir::Files).size(), 3);
    }

    // A remembered answer lasts for one paste only: the next one asks again.
    const QString dst = makeFolder(QStringLiteral("DstAgain"));
    writeFile(dst + QStringLiteral("/a.jpg"), "old a");
    auto state = makeState();
    navigateAndWait(*state, dst);
    prompts.calls.clear();
    pasteboard.writeFiles({sources[0]}, false);
    prompts.conflictAnswers = {{ConflictChoice::Skip, true}, {ConflictChoice::Skip, true}};
    pasteAndWait(*state);
    // With its one item skipped, the paste copies nothing, so it says so instead of reporting a
    // count of zero and leaves no undo step.
    EXPECT_EQ(status(*state), QStringLiteral("没有需要复制的项目"));
    pasteAndWait(*state);
    EXPECT_EQ(prompts.count(QStringLiteral("askConflict")), 2);
    EXPECT_FALSE(undo.canUndo());
}

// The undo of a paste that replaced a file says both of its halves: the copy
// goes to the Trash and the file it replaced comes back.
TEST_F(TransferTest, UndoOfAReplacingPasteSaysTheReplacedFileComesBack)
{
    const QString src = makeFiles(QStringLiteral("Src"), {QStringLiteral("IMG_06.jpg"), QStringLiteral("IMG_07.jpg")});
    const QString dst = makeFolder(QStringLiteral("Dst"));
    writeFile(dst + QStringLiteral("/IMG_06.jpg"), "old 6");
    auto state = makeState();
    navigateAndWait(*state, dst);
    pasteboard.writeFiles({src + QStringLiteral("/IMG_06.jpg"), src + QStringLiteral("/IMG_07.jpg")}, false);
    // One answer is enough: IMG_06.jpg already exists in the destination and IMG_07.jpg does not.
    prompts.conflictAnswers = {{ConflictChoice::Replace, false}};
    pasteAndWait(*state);
    prompts.calls.clear();
    // Declining keeps both files in place, so the question can be examined here and the same undo
    // confirmed at the end.
    prompts.trashAnswers = {false};
    undo.undo();
    settle(*state);
    ASSERT_EQ(prompts.count(QStringLiteral("confirmTrash")), 1);
    const QStringList copies = prompts.calls.last().paths;
    // The recorded question carries the copies as its paths and the files to be put back as lines
    // of its text, hence the split at line breaks.
    const QStringList putBack = prompts.calls.last().text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(set(copies), set({dst + QStringLiteral("/IMG_06.jpg"), dst + QStringLiteral("/IMG_07.jpg")}));
    EXPECT_EQ(putBack, QStringList{dst + QStringLiteral("/IMG_06.jpg")});

    // The question a person reads, for these copies and for the replacing one alone.
    using Language = SettingsManager::AppLanguage;
    const QStringList one{dst + QStringLiteral("/IMG_06.jpg")};
    // The wording depends on two separate counts: the title on how many copies are moved, the last
    // sentence on how many files come back. The rows with two copies therefore keep the sentence
    // that names a single replaced file.
    const struct {
        Language language;
        QStringList copies;
        const char* title;
        const char* said;
        const char* button;
    } rows[] = {
        {Language::en, one, "Move \"IMG_06.jpg\" to the Trash and put back the file it replaced?",
         "The replaced \"IMG_06.jpg\" comes back from the Trash to where it was.", "Undo"},
        {Language::zhHant, one, "要將「IMG_06.jpg」移到垃圾桶，並還原被它替換的檔案嗎？",
         "被替換的「IMG_06.jpg」會從垃圾桶還原到原處。", "復原"},
        {Language::en, copies, "Move these 2 items to the Trash and put back the files they replaced?",
         "The replaced \"IMG_06.jpg\" comes back from the Trash to where it was.", "Undo"},
        {Language::zhHant, copies, "要將這 2 個項目移到垃圾桶，並還原被替換的檔案嗎？",
         "被替換的「IMG_06.jpg」會從垃圾桶還原到原處。", "復原"},
    };
    for (const auto& row : rows) {
        // The language is a setting of the whole process, since the alert texts are requested
        // without naming one.
        InterfaceLanguage::apply(row.language, QLocale::c());
        const AlertTexts::Alert alert = AlertTexts::confirmUndoCopy(row.copies, putBack);
        EXPECT_EQ(alert.title, QString::fromUtf8(row.title));
        EXPECT_TRUE(alert.informative.endsWith(QString::fromUtf8(row.said))) << alert.informative.toStdString();
        EXPECT_EQ(alert.buttons.value(0), QString::fromUtf8(row.button));
    }
    // Goes back to Simplified Chinese, which the expectations in the rest of the test are written
    // in.
    InterfaceLanguage::apply(Language::zhHans, QLocale::c());
    // Several replaced files are counted.
    const AlertTexts::Alert several = AlertTexts::confirmUndoCopy(copies, copies);
    EXPECT_TRUE(several.informative.endsWith(QStringLiteral("被替换的 2 个文件会从废纸篓放回原处。")))
        << several.informative.toStdString();
    // Without a replaced file, the plain Trash question.
    EXPECT_EQ(AlertTexts::confirmUndoCopy(copies, {}).title, AlertTexts::confirmTrash(copies).title);

    // Confirmed, both halves happen.
    turn(*state);
    prompts.trashAnswers = {true};
    undo.undo();
    settle(*state);
    // IMG_07.jpg replaced nothing, so its copy simply disappears, while IMG_06.jpg has its old
    // bytes again.
    EXPECT_EQ(tree(dst), (QMap<QString, QByteArray>{{QStringLiteral("IMG_06.jpg"), "old 6"}}));
}

// Fixes both sides of the limit: 51 items are confirmed first, 50 are transferred without a
// question.
TEST_F(TransferTest, MoreThanTheThresholdAsksFirst)
{
    QStringList names51;
    // Pads the number to two digits, from img01.jpg to img51.jpg.
    for (int i = 1; i <= 51; ++i)
        names51 << QStringLiteral("img%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    const QString many = makeFiles(QStringLiteral("Many"), names51);
    // The first 50 names, img01.jpg to img50.jpg, one short of the number that asks.
    const QString fifty = makeFiles(QStringLiteral("Fifty"), names51.mid(0, 50));
    const QString dst = makeFolder(QStringLiteral("Dst"));
    auto state = makeState();

    navigateAndWait(*state, many);
    state->selectAll();
    state->copyToPasteboard(state->selection(), {});
    navigateAndWait(*state, dst);
    // The first paste is declined and the second accepted. The same clipboard serves both, so
    // declining must not use it up.
    prompts.bulkAnswers = {false, true};
    const auto statusBefore = state->statusMessage();
    pasteAndWait(*state);
    ASSERT_EQ(prompts.kinds(), QStringList{QStringLiteral("confirmBulkTransfer")});
    EXPECT_EQ(prompts.calls[0].count, 51);
    EXPECT_FALSE(prompts.calls[0].flag);
    EXPECT_EQ(prompts.calls[0].paths, QStringList{dst});
    // Declining leaves the message as it was, unlike cancelling a conflict, which reports that the
    // copy was cancelled.
    EXPECT_EQ(state->statusMessage(), statusBefore);
    EXPECT_TRUE(tree(dst).isEmpty());
    pasteAndWait(*state);
    EXPECT_EQ(tree(dst), tree(many));

    prompts.calls.clear();
    const QString dst50 = makeFolder(QStringLiteral("Dst50"));
    navigateAndWait(*state, fifty);
    state->selectAll();
    state->cutToPasteboard(state->selection(), {});
    // Read before the move, because the source folder is empty afterwards and could no longer
    // serve as the expectation.
    const auto before = tree(fifty);
    navigateAndWait(*state, dst50);
    pasteAndWait(*state);
    EXPECT_TRUE(prompts.calls.isEmpty());
    EXPECT_EQ(tree(dst50), before);
    EXPECT_TRUE(tree(fifty).isEmpty());
}

// Pastes Trip into Trip/Day, a folder inside itself, which would never end if it were carried out.
// The plan rejects it before any file is written.
TEST_F(TransferTest, PlanningFailuresAreReportedWithoutStatus)
{
    const QString trip = makeFiles(QStringLiteral("Trip"), {QStringLiteral("a.jpg")});
    const QString day = makeFolder(QStringLiteral("Trip/Day"));
    auto state = makeState();
    navigateAndWait(*state, day);
    // A known message, so that the check below can tell a status left alone from one that was
    // rewritten.
    state->showStatus(QStringLiteral("before"));
    pasteboard.writeFiles({trip}, false);
    pasteAndWait(*state);
    ASSERT_EQ(prompts.kinds(), QStringList{QStringLiteral("reportTransferFailures")});
    EXPECT_EQ(prompts.calls[0].failures.first().description(), QStringLiteral("不能把“Trip”放进它自己里面"));
    EXPECT_EQ(status(*state), QStringLiteral("before"));
    EXPECT_FALSE(undo.canUndo());
    // Two entries, a.jpg and Day/: nothing was created inside Day before the refusal.
    EXPECT_EQ(tree(trip).size(), 2);
}

// ---------------------------------------------------------------------------
// One transfer at a time

TEST_F(TransferTest, PasteDropAndRedoWaitForTheRunningTransfer)
{
    const QString src = makeFiles(QStringLiteral("Src"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString dst = makeFolder(QStringLiteral("Dst"));
    const QString other = makeFolder(QStringLiteral("Other"));
    auto state = makeState();
    navigateAndWait(*state, dst);

    // Prepares a redo step first: a.jpg is pasted and undone, so that redo has something to refuse
    // while the next transfer runs.
    pasteboard.writeFiles({src + QStringLiteral("/a.jpg")}, false);
    pasteAndWait(*state);
    prompts.trashAnswers = {true};
    undo.undo();
    settle(*state);
    ASSERT_EQ(undo.redoActionName(), QStringLiteral("复制"));

    // The result of a transfer always arrives in a later turn, so it is still
    // running right after it started.
    pasteboard.writeFiles({src + QStringLiteral("/b.jpg")}, false);
    startPaste(*state);
    ASSERT_TRUE(state->isTransferring());

    // From here to settle nothing may run the event loop. The transfer could finish in between,
    // and the calls below would then be carried out instead of refused.
    state->pasteIntoCurrentFolder();
    EXPECT_EQ(status(*state), QStringLiteral("上一次复制 / 移动还没完成"));
    // Cleared between the attempts, so that each refusal has to set the message itself and cannot
    // pass on the text of the one before.
    state->showStatus(QString());
    state->dropFiles({QUrl::fromLocalFile(src + QStringLiteral("/a.jpg"))}, other, false);
    EXPECT_EQ(status(*state), QStringLiteral("上一次复制 / 移动还没完成"));
    state->showStatus(QString());
    undo.redo();
    EXPECT_EQ(status(*state), QStringLiteral("上一次复制 / 移动还没完成"));
    // The refused redo is still on offer at once, and the missing a.jpg shows that it did not
    // begin its work.
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("复制"));
    EXPECT_FALSE(QFile::exists(dst + QStringLiteral("/a.jpg")));

    settle(*state);
    EXPECT_EQ(QDir(dst).entryList(QDir::Files), QStringList{QStringLiteral("b.jpg")});
    // Refused means dropped, not queued: once the running transfer is over, neither the paste nor
    // the drop is made up for.
    EXPECT_EQ(QDir(other).entryList(QDir::Files), QStringList());
    EXPECT_EQ(bytes(dst + QStringLiteral("/b.jpg")), bytes(src + QStringLiteral("/b.jpg")));
    EXPECT_EQ(QDir(src).entryList(QDir::Files).size(), 2);
}

TEST_F(TransferTest, UndoWaitsForTheRunningTransfer)
{
    const QString src = makeFiles(QStringLiteral("Src"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString dst = makeFolder(QStringLiteral("Dst"));
    auto state = makeState();
    navigateAndWait(*state, dst);
    pasteboard.writeFiles({src + QStringLiteral("/a.jpg")}, false);
    pasteAndWait(*state);

    pasteboard.writeFiles({src + QStringLiteral("/b.jpg")}, false);
    // Two steps are involved now: the finished copy of a.jpg, which can be undone, and the running
    // copy of b.jpg, which has no step yet.
    startPaste(*state);
    ASSERT_TRUE(state->isTransferring());
    undo.undo(); // would move a.jpg's copy to the Trash: refused, kept
    EXPECT_EQ(status(*state), QStringLiteral("上一次复制 / 移动还没完成"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("复制"));
    // The refusal comes before the question, so the user is not asked to confirm something that
    // cannot be done.
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 0);

    settle(*state);
    EXPECT_EQ(bytes(dst + QStringLiteral("/a.jpg")), bytes(src + QStringLiteral("/a.jpg")));
    EXPECT_EQ(bytes(dst + QStringLiteral("/b.jpg")), bytes(src + QStringLiteral("/b.jpg")));
    // Both steps are there: b's on top, a's below it.
    prompts.trashAnswers = {true, true};
    // Each undo asks its own question, which is why two answers are queued.
    undo.undo();
    settle(*state);
    undo.undo();
    settle(*state);
    EXPECT_FALSE(QFile::exists(dst + QStringLiteral("/a.jpg")));
    EXPECT_FALSE(QFile::exists(dst + QStringLiteral("/b.jpg")));
}

// A question shown by an undo runs the event loop, so a copy may finish while undo() is still on
// the call stack. A step registered at that moment would normally be taken for the counterpart of
// the undo and become a redo step, and Ctrl+Z could then not take the copy back.
TEST_F(TransferTest, TransferEndingDuringAnUndoQuestionIsFiledAsAnUndo)
{
    const QString src = makeFiles(QStringLiteral("Src"), {QStringLiteral("a.jpg")});
    const QString dst = makeFolder(QStringLiteral("Dst"));
    auto state = makeState();
    navigateAndWait(*state, dst);
    // Set only if the earlier step runs. It has to stay false, since one undo may take one step
    // off the stack and no more.
    bool undone = false;
    undo.registerUndo(nullptr, [&] { undone = true; });
    undo.setActionName(QStringLiteral("earlier"));

    pasteboard.writeFiles({src + QStringLiteral("/a.jpg")}, false);
    startPaste(*state);
    ASSERT_TRUE(state->isTransferring());
    // An undo whose modal question runs the event loop until the copy is done.
    undo.registerUndo(nullptr, [&] { waitUntil([&] { return !state->isTransferring(); }); });
    // Runs the step registered last, which waits inside undo() until the copy has ended.
    undo.undo();
    settle(*state);
    // The step for the copy is filed once the undo has returned, in a later turn, so the stack is
    // inspected after that.
    turn(*state);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("复制"));
    EXPECT_FALSE(undo.canRedo());
    EXPECT_FALSE(undone);
    EXPECT_EQ(bytes(dst + QStringLiteral("/a.jpg")), bytes(src + QStringLiteral("/a.jpg")));
}

// ---------------------------------------------------------------------------
// Drops

TEST_F(TransferTest, DropsMoveWithinAVolumeAndCopyOnRequest)
{
    // The last argument of dropFiles asks for a copy. Without it a drop moves within one volume,
    // which is the case for these folders.
    const QString src = makeFiles(QStringLiteral("Src"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString dst = makeFolder(QStringLiteral("Dst"));
    const QString a = src + QStringLiteral("/a.jpg");
    const QString b = src + QStringLiteral("/b.jpg");
    // Read up front, because the files are moved away and back below and could not be compared
    // with themselves.
    const QByteArray bytesA = bytes(a);
    const QByteArray bytesB = bytes(b);
    auto state = makeState();
    navigateAndWait(*state, src);

    // Onto the folder the files are in: a move does nothing, a copy names copies.
    state->showStatus(QStringLiteral("before"));
    state->dropFiles({QUrl::fromLocalFile(a), QUrl(QStringLiteral("https://example.com/x.jpg"))}, src, false);
    EXPECT_FALSE(state->isTransferring());
    EXPECT_EQ(status(*state), QStringLiteral("before"));
    // A web address is not a file, so a drop that holds nothing else starts no transfer. In the
    // drop above it was passed over next to a real file.
    state->dropFiles({QUrl(QStringLiteral("https://example.com/x.jpg"))}, dst, false);
    EXPECT_FALSE(state->isTransferring());
    state->dropFiles({QUrl::fromLocalFile(a)}, src, true);
    settle(*state);
    EXPECT_EQ(bytes(src + QStringLiteral("/a - 副本.jpg")), bytesA);

    state->dropFiles({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}, dst, true);
    settle(*state);
    EXPECT_EQ(bytes(a), bytesA);
    EXPECT_EQ(bytes(dst + QStringLiteral("/a.jpg")), bytesA);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("复制"));

    // A move with a conflict: replace it; undo brings the replaced copy back.
    state->dropFiles({QUrl::fromLocalFile(dst + QStringLiteral("/b.jpg"))}, dst, false);
    EXPECT_FALSE(state->isTransferring()); // already there
    prompts.conflictAnswers = {{ConflictChoice::Replace, false}};
    // The copy is changed so that it differs from the incoming a.jpg. With equal bytes the checks
    // could not tell which of the two files came back.
    writeFile(dst + QStringLiteral("/a.jpg"), "edited copy");
    state->dropFiles({QUrl::fromLocalFile(a)}, dst, false);
    settle(*state);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("移动"));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(bytes(dst + QStringLiteral("/a.jpg")), bytesA);
    // No answer is queued, since undoing a move within a volume asks nothing. Both halves are
    // checked: a.jpg returns to its source, and the file it had replaced takes its place again.
    undo.undo();
    settle(*state);
    EXPECT_EQ(bytes(a), bytesA);
    EXPECT_EQ(bytes(dst + QStringLiteral("/a.jpg")), QByteArray("edited copy"));
    EXPECT_EQ(bytes(b), bytesB);
}

// A file name on Linux is a string of bytes and need not be valid text. Decoding such a name with
// a replacement character can produce the name of a neighbour, and a move would then take away the
// wrong file.
TEST_F(TransferTest, ADroppedNameThatIsNotTextNeverReachesAnotherFile)
{
    // "x\xe9.jpg" decoded lossily reads "x\uFFFD.jpg", the name of another file.
    const QString src = makeFolder(QStringLiteral("Odd"));
    const TreeRemover remover{src};
    writeFileNamed(src, "x\xe9.jpg", "not text");
    const QString lookalike = src + QStringLiteral("/x\uFFFD.jpg");
    writeFile(lookalike, "lookalike");
    const QString dst = makeFolder(QStringLiteral("Dst"));
    auto state = makeState();

    // The address is put together in its encoded form, because a QString cannot hold the single
    // byte E9. Building it from a path string would already have lost the name this test is about.
    const QUrl odd = QUrl::fromEncoded(QUrl::fromLocalFile(src).toEncoded() + "/x%E9.jpg");
    // Both modes are tried: a move would remove the lookalike, while a copy would leave it alone
    // but put its contents into the destination.
    for (bool forceCopy : {false, true}) {
        state->dropFiles({odd}, dst, forceCopy);
        settle(*state);
        EXPECT_TRUE(QDir(dst).isEmpty()) << forceCopy;
        EXPECT_EQ(bytes(lookalike), QByteArray("lookalike")) << forceCopy;
        EXPECT_FALSE(undo.canUndo()) << forceCopy;
    }
    // Beside it, a name that is text still goes through.
    writeFile(src + QStringLiteral("/y.jpg"), "plain");
    // The odd name is left out on its own and does not stop the rest of the drop.
    state->dropFiles({odd, QUrl::fromLocalFile(src + QStringLiteral("/y.jpg"))}, dst, true);
    settle(*state);
    EXPECT_EQ(QDir(dst).entryList(QDir::Files), QStringList{QStringLiteral("y.jpg")});
}

// ---------------------------------------------------------------------------
// Across volumes

TEST_F(TransferTest, CrossVolumeMoveDeletingOriginalsAndItsUndo)
{
    TmpfsMount volume(path(QStringLiteral("share")));
    REQUIRE_TMPFS(volume);
    // Without a Trash on the volume the originals have nowhere to go, which is what makes the
    // paste ask how to move.
    volume.removeTrash();
    const QString src = makeFiles(QStringLiteral("share/Src"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    makeFiles(QStringLiteral("share/Src/Sub"), {QStringLiteral("inner.jpg")});
    const QString dst = makeFolder(QStringLiteral("Dst"));
    const auto before = tree(src);
    const QString share = volume.path();

    auto state = makeState();
    // Reports paths below the mount as not local and others as local, so that the test's own mount
    // is treated like a remote share.
    state->setVolumeLocality([share](const QString& p) { return std::optional<bool>(!p.startsWith(share)); });
    navigateAndWait(*state, src);
    state->selectAll();
    // The selection holds the files alone, so Sub is passed separately. Together they make the 3
    // items counted below.
    state->cutToPasteboard(state->selection(), {src + QStringLiteral("/Sub")});
    navigateAndWait(*state, dst);

    // Cancelled: nothing moves and nothing is remembered.
    prompts.moveModeAnswers = {std::nullopt, NoTrashMoveMode::deleteOriginal};
    pasteAndWait(*state);
    EXPECT_EQ(status(*state), QStringLiteral("已取消移动"));
    EXPECT_FALSE(settingsManager->noTrashMoveMode());
    EXPECT_EQ(tree(src), before);

    // Pastes the same cut again: cancelling has neither used it up nor stored a choice, so the
    // question comes a second time.
    pasteAndWait(*state);
    EXPECT_EQ(prompts.count(QStringLiteral("askNoTrashMoveMode")), 2);
    EXPECT_EQ(prompts.calls.last().paths, QStringList{src + QStringLiteral("/Sub")});
    EXPECT_EQ(settingsManager->noTrashMoveMode(), NoTrashMoveMode::deleteOriginal);
    // The text in brackets says how many originals were deleted for good, here 3 of 3. They are in
    // no Trash, so the copies are what an undo has to work from.
    EXPECT_EQ(status(*state), QStringLiteral("已移动 3 项（3 项已从原磁盘删除原件），Ctrl+Z 撤销"));
    EXPECT_EQ(tree(dst), before);
    EXPECT_TRUE(tree(src).isEmpty());

    // Undo copies each item back, compares, then trashes the copies.
    prompts.trashAnswers = {true};
    undo.undo();
    settle(*state);
    EXPECT_EQ(prompts.kinds().last(), QStringLiteral("confirmTrash"));
    EXPECT_EQ(status(*state), QStringLiteral("已撤销移动 3 项，Ctrl+Shift+Z 重做"));
    EXPECT_EQ(tree(src), before);
    EXPECT_TRUE(tree(dst).isEmpty());
    // These are the copies from Dst, trashed after their contents were back in place. The
    // originals had been deleted and never reached the Trash.
    EXPECT_EQ(set(trashedNames()), set({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("Sub")}));

    // Redo moves again without asking for the mode.
    undo.redo();
    settle(*state);
    // The count is still 2, one question cancelled and one answered, so the redo added none.
    EXPECT_EQ(prompts.count(QStringLiteral("askNoTrashMoveMode")), 2);
    EXPECT_EQ(tree(dst), before);
    EXPECT_TRUE(tree(src).isEmpty());

    // A copy deleted meanwhile cannot give its original back: reported as
    // kept with the copy error, the others are undone.
    QFile::remove(dst + QStringLiteral("/b.jpg"));
    prompts.calls.clear();
    prompts.trashAnswers = {true};
    undo.undo();
    settle(*state);
    ASSERT_EQ(prompts.kinds(), (QStringList{QStringLiteral("confirmTrash"), QStringLiteral("reportKeptCopies")}));
    // There is no copy left to keep, so the list of kept copies is empty and b.jpg appears as a
    // failure alone.
    EXPECT_TRUE(prompts.calls[1].paths.isEmpty());
    ASSERT_EQ(prompts.calls[1].failures.size(), 1);
    EXPECT_EQ(prompts.calls[1].failures[0].path, dst + QStringLiteral("/b.jpg"));
    // Of the 3 moved items b.jpg could not return, which leaves 2.
    EXPECT_EQ(status(*state), QStringLiteral("已撤销移动 2 项，Ctrl+Shift+Z 重做"));
    // With its original deleted by the move and its copy deleted here, b.jpg exists on neither
    // side. The expected source tree is the old one without it.
    auto withoutB = before;
    withoutB.remove(QStringLiteral("b.jpg"));
    EXPECT_EQ(tree(src), withoutB);
    EXPECT_TRUE(tree(dst).isEmpty());

    // Backed up into the user's Trash instead: undo copies the backups back
    // and leaves them where they are.
    writeFile(src + QStringLiteral("/b.jpg"), before.value(QStringLiteral("b.jpg")));
    // Forgets the remembered choice. Otherwise the next move would go on deleting originals
    // without asking, and the backup could not be chosen.
    settingsManager->setNoTrashMoveMode(std::nullopt);
    prompts.moveModeAnswers = {NoTrashMoveMode::backupToLocalTrash};
    prompts.calls.clear();
    navigateAndWait(*state, src);
    state->cutToPasteboard({src + QStringLiteral("/a.jpg")}, {src + QStringLiteral("/Sub")});
    navigateAndWait(*state, dst);
    pasteAndWait(*state);
    EXPECT_EQ(prompts.kinds(), QStringList{QStringLiteral("askNoTrashMoveMode")});
    EXPECT_EQ(settingsManager->noTrashMoveMode(), NoTrashMoveMode::backupToLocalTrash);
    EXPECT_EQ(status(*state), QStringLiteral("已移动 2 项，Ctrl+Z 撤销"));
    // b.jpg was not part of this cut and is all that remains in the source.
    EXPECT_EQ(tree(src), (QMap<QString, QByteArray>{{QStringLiteral("b.jpg"), before.value(QStringLiteral("b.jpg"))}}));
    const QStringList trashedBefore = trashedNames();
    prompts.trashAnswers = {true};
    undo.undo();
    settle(*state);
    EXPECT_EQ(tree(src), before);
    EXPECT_TRUE(tree(dst).isEmpty());
    // The backups were already in the Trash when the list was taken. The undo adds the two copies
    // from Dst, a.jpg and Sub, and takes no backup out, hence plus 2.
    EXPECT_EQ(trashedNames().size(), trashedBefore.size() + 2);
}

TEST_F(TransferTest, CrossVolumeUndoKeepsCopiesWhoseSourcePlaceIsTaken)
{
    TmpfsMount volume(path(QStringLiteral("stick")));
    REQUIRE_TMPFS(volume);
    // This volume keeps its Trash, so a move off it can trash the originals and does not ask for a
    // mode.
    const QString src = makeFiles(QStringLiteral("stick/Src"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString dst = makeFolder(QStringLiteral("Dst"));
    const auto before = tree(src);
    auto state = makeState();
    navigateAndWait(*state, dst);

    // From another volume a drop copies, unless every item shares the folder's volume.
    state->dropFiles({QUrl::fromLocalFile(src + QStringLiteral("/a.jpg"))}, dst, false);
    settle(*state);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("复制"));
    EXPECT_EQ(tree(src), before);
    // Empties the folder and the stack again, since a leftover a.jpg would raise a conflict in the
    // move below.
    QFile::remove(dst + QStringLiteral("/a.jpg"));
    undo.removeAllActions();

    // A cut pasted across volumes: the sources go to the volume's own Trash.
    pasteboard.writeFiles({src + QStringLiteral("/a.jpg"), src + QStringLiteral("/b.jpg")}, true);
    state->cutToPasteboard({}, {}); // nothing chosen: clipboard untouched
    EXPECT_EQ(pasteboard.files().size(), 2);
    // Cuts the same files again through the state itself, from the folder they are in, and
    // replaces the clipboard that was written directly.
    navigateAndWait(*state, src);
    state->selectAll();
    state->cutToPasteboard(state->selection(), {});
    navigateAndWait(*state, dst);
    pasteAndWait(*state);
    EXPECT_EQ(status(*state), QStringLiteral("已移动 2 项，Ctrl+Z 撤销"));
    EXPECT_EQ(tree(dst), before);
    EXPECT_TRUE(tree(src).isEmpty());

    // a's place is taken by a new file: its copy stays and is reported; b
    // comes back from the Trash and its copy goes to the Trash.
    writeFile(src + QStringLiteral("/a.jpg"), "new a");
    prompts.trashAnswers = {true};
    undo.undo();
    settle(*state);
    ASSERT_EQ(prompts.kinds(), (QStringList{QStringLiteral("confirmTrash"), QStringLiteral("reportKeptCopies")}));
    // The question lists b.jpg alone. The copy of a.jpg is not going to the Trash, as its original
    // cannot return to a place that is taken.
    EXPECT_EQ(prompts.calls[0].paths, QStringList{dst + QStringLiteral("/b.jpg")});
    EXPECT_EQ(prompts.calls[1].paths, QStringList{dst + QStringLiteral("/a.jpg")});
    // One of the two moved items was undone. For a.jpg, neither the new file in the source nor the
    // copy in Dst was touched, so no version was lost.
    EXPECT_EQ(status(*state), QStringLiteral("已撤销移动 1 项，Ctrl+Shift+Z 重做"));
    EXPECT_EQ(bytes(src + QStringLiteral("/a.jpg")), QByteArray("new a"));
    EXPECT_EQ(bytes(src + QStringLiteral("/b.jpg")), before.value(QStringLiteral("b.jpg")));
    EXPECT_EQ(tree(dst), (QMap<QString, QByteArray>{{QStringLiteral("a.jpg"), before.value(QStringLiteral("a.jpg"))}}));
}

// ---------------------------------------------------------------------------
// A copied picture

TEST_F(TransferTest, CopiedPictureCarriesTheFileOrTheDecodedImage)
{
    const QString folder = makeFolder(QStringLiteral("Pics"));
    // The unusual size of 8 by 6 serves to recognise the decoded image on the clipboard.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Upper-case endings, so the type has to be found whatever the case of the extension. The
    // format given to save decides the contents, not the file name.
    ASSERT_TRUE(image.save(folder + QStringLiteral("/photo.PNG"), "PNG"));
    ASSERT_TRUE(image.save(folder + QStringLiteral("/shot.JPG"), "JPEG"));
    // Another format, decoded by content: its image goes on the clipboard.
    ASSERT_TRUE(image.save(folder + QStringLiteral("/scan.heic"), "PNG"));
    writeFile(folder + QStringLiteral("/broken.heic"), "not an image");
    auto state = makeState();
    navigateAndWait(*state, folder);
    // Finds the record for a file among those of the open folder. A missing name is reported as a
    // failure and gives an empty record, so the test goes on instead of reading past the list.
    auto record = [&](const QString& name) {
        for (const ImageRecord& r : state->images())
            if (r.filename == name)
                return r;
        ADD_FAILURE() << name.toStdString() << " not in " << names(state->images()).join(QLatin1Char(',')).toStdString();
        return ImageRecord();
    };

    struct Case {
        QString name;
        QString mimeType;
        bool hasImage;
    };
    // PNG and JPEG files are offered as their own bytes with a type and no decoded image. Other
    // files carry the decoded image without bytes or type, and one that cannot be decoded leaves
    // just its path.
    const Case cases[] = {
        {QStringLiteral("photo.PNG"), QStringLiteral("image/png"), false},
        {QStringLiteral("shot.JPG"), QStringLiteral("image/jpeg"), false},
        {QStringLiteral("scan.heic"), QString(), true},
        {QStringLiteral("broken.heic"), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // A cut comes before each picture, so that the paste after the loop can show that sending
        // a picture ends it.
        state->cutToPasteboard({folder + QLatin1Char('/') + c.name}, {});
        // Succeeds for the broken file too, because its path can still be pasted as a file.
        EXPECT_TRUE(state->sendImageToPasteboard(record(c.name)));
        EXPECT_EQ(status(*state), QStringLiteral("已复制图片，到聊天窗口按 Ctrl+V 粘贴"));
        ASSERT_TRUE(pasteboard.picture());
        const Pasteboard::Picture& picture = *pasteboard.picture();
        EXPECT_EQ(picture.path, folder + QLatin1Char('/') + c.name);
        EXPECT_EQ(picture.mimeType, c.mimeType);
        EXPECT_EQ(picture.data, c.mimeType.isEmpty() ? QByteArray() : bytes(picture.path));
        EXPECT_EQ(!picture.image.isNull(), c.hasImage);
        if (c.hasImage) {
            EXPECT_EQ(picture.image.size(), QSize(8, 6));
        }
    }
    // Fetched before the folder changes, since record searches the images of the folder currently
    // open.
    const ImageRecord shot = record(QStringLiteral("shot.JPG"));
    // The picture's file can be pasted; the cut before it no longer moves.
    const QString dst = makeFolder(QStringLiteral("Dst"));
    navigateAndWait(*state, dst);
    pasteAndWait(*state);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/broken.heic")));
    // broken.heic was the last case, so it is the file still on the clipboard. It arrives in Dst
    // while its original stays.
    EXPECT_EQ(bytes(dst + QStringLiteral("/broken.heic")), QByteArray("not an image"));

    // When the clipboard refuses the picture, the call returns false and the status reports the
    // failure.
    pasteboard.acceptsPictures = false;
    EXPECT_FALSE(state->sendImageToPasteboard(shot));
    EXPECT_EQ(status(*state), QStringLiteral("复制失败"));
}

TEST_F(TransferTest, RevealListsChosenFoldersThenFiles)
{
    const QString folder = makeFiles(QStringLiteral("A"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    makeFolder(QStringLiteral("A/Sub"));
    auto state = makeState();
    navigateAndWait(*state, folder);
    // The filter hides a.jpg, which is chosen below all the same. Revealing and copying treat such
    // a file differently.
    state->setSearchText(QStringLiteral("b"));
    // The unfiltered list counts: a hidden file is revealed too.
    state->revealInFinder({folder + QStringLiteral("/a.jpg"), folder + QStringLiteral("/x.jpg")}, {folder + QStringLiteral("/Sub")});
    // x.jpg is not in the folder and is left out, and the folder comes first although it was
    // passed second.
    EXPECT_EQ(desktop.revealed, (QStringList{folder + QStringLiteral("/Sub"), folder + QStringLiteral("/a.jpg")}));
    state->revealInFinder({}, {});
    // With nothing chosen the desktop is not called, so the list from the previous call is
    // unchanged.
    EXPECT_EQ(desktop.revealed.size(), 2);
    // Copy writes only what the filter shows.
    state->copyToPasteboard({folder + QStringLiteral("/a.jpg")}, {});
    // Once the hidden file is dropped nothing remains to copy, and the clipboard stays empty.
    EXPECT_TRUE(pasteboard.files().isEmpty());
}
