#include "App/State/AppStateTestSupport.h"

#include "Platform/PosixFile.h"

#include <QCoreApplication>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>
#include <chrono>
#include <thread>

using namespace TestSupport;
using namespace std::chrono_literals;

namespace {

// Every stat under a "slow-share" folder takes this long, or, while `hung`,
// does not return at all. Counts the ones made on the main thread.
std::atomic_int slowMilliseconds {0};
std::atomic_bool hung {false};
std::atomic_int onMainThread {0};
std::atomic_int slowStatsBegun {0};

// While `watchMainThread`, a stat off the main thread answers only once the
// main thread's event loop has turned after it began: a main thread that
// waits for the stat cannot turn, and after a generous ceiling the stat
// counts in `mainThreadWaited` and answers anyway.
std::atomic_bool watchMainThread {false};
std::atomic_int mainThreadWaited {0};

void slowShare(const QString& path)
{
    if (!path.contains(QLatin1String("/slow-share")))
        return;
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        ++onMainThread;
        return;
    }
    ++slowStatsBegun;
    if (watchMainThread) {
        auto turned = std::make_shared<std::atomic_bool>(false);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [turned] { *turned = true; }, Qt::QueuedConnection);
        const auto ceiling = std::chrono::steady_clock::now() + 30s;
        while (!*turned && std::chrono::steady_clock::now() < ceiling)
            std::this_thread::sleep_for(1ms);
        if (!*turned)
            ++mainThreadWaited;
    }
    while (hung.load())
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(slowMilliseconds.load()));
}

} // namespace

class SlowDiskTest : public TrashHomeFixture {
protected:
    QStringList statuses; // every status line shown

    void SetUp() override
    {
        TrashHomeFixture::SetUp();
        slowMilliseconds = 300;
        onMainThread = 0;
        mainThreadWaited = 0;
        PosixFile::setProbeHook(slowShare);
    }
    void TearDown() override
    {
        hung = false;
        watchMainThread = false;
        PosixFile::setProbeHook(nullptr);
        TrashHomeFixture::TearDown();
    }

    void recordStatuses(AppState& state)
    {
        QObject::connect(&state, &AppState::statusMessageChanged, &state, [this, &state] {
            if (state.statusMessage())
                statuses << *state.statusMessage();
        });
    }
};

TEST_F(SlowDiskTest, TheWindowKeepsTurningWhileAShareAnswersSlowly)
{
    const QString share = makeFolder(QStringLiteral("slow-share/in"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString pinned = makeFolder(QStringLiteral("slow-share/pinned"));
    const QString recent = makeFolder(QStringLiteral("slow-share/recent"));
    const QString dst = makeFolder(QStringLiteral("dst"));
    const Album album = database->createAlbum(QStringLiteral("旅行"));
    AppState state(dependencies());
    state.setUndoManager(&undo);
    state.pinFolder(pinned);
    recordStatuses(state);

    const struct {
        const char* action;
        std::function<void()> start;
        std::function<bool()> done;
        QString waiting;
    } cases[] = {
        {"drop", [&] { state.dropFiles({QUrl::fromLocalFile(share + QStringLiteral("/a.jpg"))}, dst, false); },
         [&] { return QFile::exists(dst + QStringLiteral("/a.jpg")) && !state.isTransferring(); },
         QStringLiteral("正在查看拖入的 1 项…")},
        {"pinned folder", [&] { state.openPinnedFolder(pinned); }, [&] { return state.currentFolder() == pinned; },
         QStringLiteral("正在打开“pinned”…")},
        {"recent folder", [&] { state.openRecentFolder(recent); },
         [&] { return state.currentFolder() == recent && !state.isScanning(); }, QStringLiteral("正在打开“recent”…")},
        {"opened from outside", [&] { state.openExternally({share + QStringLiteral("/b.jpg")}); },
         [&] { return state.selection().contains(share + QStringLiteral("/b.jpg")); },
         QStringLiteral("正在打开“b.jpg”…")},
        {"album", [&] { state.addToAlbum(album, QStringList{share + QStringLiteral("/b.jpg")}); },
         [&] { return state.statusMessage() == QStringLiteral("已添加 1 项到“旅行”，Ctrl+Z 撤销"); },
         QStringLiteral("正在添加 1 项到“旅行”…")},
    };
    for (const auto& c : cases) {
        statuses.clear();
        watchMainThread = true;
        // The share holds its answer until the waiting status shows, so a
        // late turn of the loop cannot take both at once.
        hung = true;
        c.start();
        EXPECT_TRUE(waitUntil([&] { return statuses.contains(c.waiting); }))
            << c.action << ": " << statuses.join(QLatin1Char('|')).toStdString();
        hung = false;
        ASSERT_TRUE(waitUntil(c.done)) << c.action;
        watchMainThread = false;
        EXPECT_EQ(onMainThread.load(), 0) << c.action;
        EXPECT_EQ(mainThreadWaited.load(), 0) << c.action;
        ASSERT_TRUE(waitUntil([&] { return !state.isCheckingFiles() && !state.isScanning(); }));
    }

    // The folder reached last was watched off the main thread, and watches:
    // a file appearing there shows up by itself.
    onMainThread = 0;
    writeFile(recent + QStringLiteral("/new.jpg"));
    EXPECT_TRUE(waitUntil([&] { return state.images().size() == 1 && !state.isScanning(); }, 5s));
    EXPECT_EQ(onMainThread.load(), 0);
}

TEST_F(SlowDiskTest, AHungPinnedFolderIsAbandonedWhenTheUserMovesOn)
{
    const QString dead = makeFolder(QStringLiteral("slow-share/dead"));
    const QString local = makeFolder(QStringLiteral("local"));
    const QString dst = makeFolder(QStringLiteral("dst"), {QStringLiteral("c.jpg")});
    auto state = std::make_unique<AppState>(dependencies());
    state->pinFolder(dead);
    state->pinFolder(local);
    recordStatuses(*state);

    // Back here while the share hangs: nothing waited for it.
    hung = true;
    state->openPinnedFolder(dead);
    EXPECT_TRUE(state->isCheckingFiles());
    // Shown while the share hangs, however late the loop turns.
    EXPECT_TRUE(waitUntil([&] { return !statuses.isEmpty(); }));
    EXPECT_EQ(statuses.value(0), QStringLiteral("正在打开“dead”…"));

    // Another pinned folder opens at once, and so does any other folder.
    state->openPinnedFolder(local);
    ASSERT_TRUE(waitUntil([&] { return state->currentFolder() == local; }, 2s));
    state->navigateTo(dst);
    EXPECT_EQ(onMainThread.load(), 0);

    // The dead share answers at last: nothing comes of it.
    hung = false;
    waitForQuiet(*state);
    EXPECT_EQ(state->currentFolder(), dst);
    EXPECT_FALSE(state->isCheckingFiles());

    // Quitting never waits on a stat that does not return (nothing ends
    // this one: a quit that waited would never end).
    hung = true;
    const int begun = slowStatsBegun;
    state->dropFiles({QUrl::fromLocalFile(dead)}, dst, false);
    ASSERT_TRUE(waitUntil([&] { return slowStatsBegun > begun; }));
    state.reset();
}

TEST_F(SlowDiskTest, AnAdditionToAnAlbumDeletedMeanwhileIsDropped)
{
    const QString share = makeFolder(QStringLiteral("slow-share/in"), {QStringLiteral("a.jpg")});
    const Album album = database->createAlbum(QStringLiteral("旅行"));
    AppState state(dependencies());
    state.setUndoManager(&undo);
    hung = true; // the share answers only once the album is gone
    state.addToAlbum(album, QStringList{share + QStringLiteral("/a.jpg")});
    prompts.confirmAnswers = {true};
    state.confirmDeleteAlbum(album);
    ASSERT_TRUE(waitUntil([&] { return state.statusMessage() == QStringLiteral("已删除相册“旅行”，里面的照片没有删除"); }));
    hung = false;

    waitForQuiet(state);
    EXPECT_EQ(state.statusMessage(), QStringLiteral("已删除相册“旅行”，里面的照片没有删除"));
    EXPECT_FALSE(undo.canUndo());
    const int rows = database->read([](SqliteConnection& db) {
        return db.fetchValue(QStringLiteral("SELECT COUNT(*) FROM album_items"), {})->toInt();
    });
    EXPECT_EQ(rows, 0);
}

TEST_F(SlowDiskTest, APasteFromAHungShareIsAbandonedWhenTheUserMovesOn)
{
    const QString dead = makeFolder(QStringLiteral("slow-share/dead"), {QStringLiteral("a.jpg")});
    const QString dst = makeFolder(QStringLiteral("dst"));
    const QString other = makeFolder(QStringLiteral("other"));
    AppState state(dependencies());
    state.setUndoManager(&undo);
    navigateAndWait(state, dst);
    recordStatuses(state);
    pasteboard.writeFiles({dead + QStringLiteral("/a.jpg")}, false);

    // Back here while the share hangs: nothing waited for it.
    hung = true;
    state.pasteIntoCurrentFolder();
    EXPECT_TRUE(state.isCheckingFiles());
    // Shown while the share hangs, however late the loop turns.
    EXPECT_TRUE(waitUntil([&] { return !statuses.isEmpty(); }));
    EXPECT_EQ(statuses.value(0), QStringLiteral("正在准备复制 1 项…"));

    // The user goes elsewhere; when the share answers, nothing is copied.
    state.navigateTo(other);
    hung = false;
    waitForQuiet(state);
    EXPECT_FALSE(state.isCheckingFiles());
    EXPECT_FALSE(state.isTransferring());
    EXPECT_TRUE(QDir(dst).isEmpty());
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(onMainThread.load(), 0);
}

TEST_F(SlowDiskTest, TheStartFolderWaitsForItemsOpenedFromOutside)
{
    const QString share = makeFolder(QStringLiteral("slow-share/in"), {QStringLiteral("a.jpg")});
    const QString last = makeFolder(QStringLiteral("last"));
    const struct {
        const char* what;
        QString opened;
        QString shown;
    } cases[] = {
        {"an item that exists", share + QStringLiteral("/a.jpg"), share},
        {"a missing item in a folder that exists", share + QStringLiteral("/gone.jpg"), share},
        {"nothing that exists", share + QStringLiteral("/gone/gone.jpg"), last},
    };
    for (const auto& c : cases) {
        settings->setValue(QStringLiteral("lastFolderPath"), last);
        AppState state(dependencies());
        state.openExternally({c.opened});
        state.reopenLastFolder(); // the window's first paint, before the share answers
        // Only named, as the path tells: the last folder does not take its place.
        EXPECT_EQ(state.folderAhead(), QFileInfo(c.opened).path()) << c.what;
        EXPECT_EQ(state.currentFolder(), state.folderAhead()) << c.what;
        ASSERT_TRUE(waitUntil([&] { return !state.isCheckingFiles() && state.currentFolder(); })) << c.what;
        EXPECT_EQ(state.currentFolder(), c.shown) << c.what;
        ASSERT_TRUE(waitUntil([&] { return !state.isScanning(); }));
    }
}

namespace {

QStringList numberedFiles(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

QSet<QString> pathsOf(const ImageRows& records)
{
    QSet<QString> out;
    for (const ImageRecord& r : records)
        out << r.path;
    return out;
}

} // namespace

TEST_F(SlowDiskTest, ATrashOfManyFilesReturnsAtOnceCountsUpAndEndsWithItsUndo)
{
    const QString share = makeFolder(QStringLiteral("slow-share/many"), numberedFiles(30));
    slowMilliseconds = 0;
    AppState state(dependencies());
    state.setUndoManager(&undo);
    navigateAndWait(state, share);
    recordStatuses(state);
    const QSet<QString> all = pathsOf(state.images());
    slowMilliseconds = 25;
    onMainThread = 0;

    prompts.trashAnswers = {true};
    watchMainThread = true;
    state.trash(all);
    EXPECT_TRUE(state.isTrashing());
    EXPECT_EQ(state.images().size(), 30); // nothing has gone yet
    state.trash(all); // Delete again meanwhile: nothing asked, nothing queued twice
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 1);
    ASSERT_TRUE(waitUntil([&] { return !state.isTrashing(); }, 20s));
    watchMainThread = false;
    EXPECT_EQ(mainThreadWaited.load(), 0);
    auto counted = [&](const QString& prefix) {
        return std::any_of(statuses.cbegin(), statuses.cend(), [&](const QString& s) {
            return s.startsWith(prefix) && s.endsWith(QStringLiteral(" / 30"));
        });
    };
    EXPECT_TRUE(counted(QStringLiteral("正在移到废纸篓… "))) << statuses.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(state.statusMessage(), QStringLiteral("已移到废纸篓 30 项，Ctrl+Z 撤销"));
    EXPECT_EQ(prompts.count(QStringLiteral("reportTrashFailures")), 0);
    EXPECT_TRUE(state.images().isEmpty());
    EXPECT_TRUE(QDir(share).isEmpty());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("移到废纸篓"));

    statuses.clear();
    undo.undo();
    EXPECT_TRUE(state.isTrashing());
    ASSERT_TRUE(waitUntil([&] { return !state.isTrashing() && !state.isScanning(); }, 20s));
    EXPECT_TRUE(counted(QStringLiteral("正在放回原处… "))) << statuses.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QDir(share).entryList(QDir::Files).size(), 30);
    EXPECT_EQ(state.statusMessage(), QStringLiteral("已放回原处 30 项，Ctrl+Shift+Z 重做"));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("移到废纸篓"));
    EXPECT_EQ(onMainThread.load(), 0);
}

TEST_F(SlowDiskTest, QuittingDuringATrashStopsAfterTheItemUnderWay)
{
    const QString share = makeFolder(QStringLiteral("slow-share/many"), numberedFiles(30));
    slowMilliseconds = 0;
    auto state = std::make_unique<AppState>(dependencies());
    state->setUndoManager(&undo);
    navigateAndWait(*state, share);
    slowMilliseconds = 40;

    prompts.trashAnswers = {true};
    state->trash(pathsOf(state->images()));
    // Under way: the first file has gone.
    ASSERT_TRUE(waitUntil([&] { return QDir(share).entryList(QDir::Files).size() < 30; }));
    state->shutdown();
    state.reset();

    // Every file is in one place or the other, and no step is left to undo.
    const qsizetype left = QDir(share).entryList(QDir::Files).size();
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 30);
    EXPECT_EQ(left + home->trashedNames().size(), 30);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(SlowDiskTest, StartFolderPinAndTransferUndoLookAtTheShareOffTheMainThread)
{
    const QString share = makeFolder(QStringLiteral("slow-share/in"), {QStringLiteral("a.jpg")});
    const QString pinned = makeFolder(QStringLiteral("slow-share/pinned"));
    const QString src = makeFolder(QStringLiteral("src"), {QStringLiteral("b.jpg")});
    settings->setValue(QStringLiteral("lastFolderPath"), share);
    slowMilliseconds = 100;
    AppState state(dependencies());
    state.setUndoManager(&undo);
    watchMainThread = true;

    state.reopenLastFolder();
    EXPECT_FALSE(state.currentFolder()); // not before the share answered
    ASSERT_TRUE(waitUntil([&] { return state.currentFolder() == share && !state.isScanning(); }, 10s));

    state.pinFolder(pinned);
    EXPECT_EQ(state.pinnedFolders(), QStringList{pinned});
    ASSERT_TRUE(waitUntil(
        [&] { return settings->value(QStringLiteral("pinnedFolderBookmarks")).toMap().contains(pinned); }, 10s));

    // A copy into the share, undone: the undo looks at the copy off the main thread too.
    pasteboard.writeFiles({src + QStringLiteral("/b.jpg")}, false);
    state.pasteIntoCurrentFolder();
    ASSERT_TRUE(waitUntil([&] {
        return QFile::exists(share + QStringLiteral("/b.jpg")) && !state.isCheckingFiles() && !state.isTransferring();
    }, 10s));
    prompts.trashAnswers = {true};
    undo.undo();
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(share + QStringLiteral("/b.jpg")) && !state.isTransferring(); },
                          10s));
    EXPECT_EQ(state.statusMessage(), QStringLiteral("已撤销复制 1 项，Ctrl+Shift+Z 重做"));
    watchMainThread = false;
    EXPECT_EQ(onMainThread.load(), 0);
    EXPECT_EQ(mainThreadWaited.load(), 0);
    ASSERT_TRUE(waitUntil([&] { return !state.isScanning(); }, 10s));
}
