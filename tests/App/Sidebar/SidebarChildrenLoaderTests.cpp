/*
 * Checks how `SidebarChildrenLoader` lists the subfolders of wanted folders in the background and
 * delivers them. A test makes real folders, calls `want`, lets events run until the loader is idle
 * and reads the results gathered from its `listed` signal. The cases cover batching, early
 * delivery, repeated and dropped requests, and reuse of a recent listing from the shared cache.
 */
#include "App/Sidebar/SidebarChildrenLoader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

namespace {

class LoaderFolders : public ::testing::Test {
protected:
    QTemporaryDir root;
    QList<SidebarChildrenLoader::Result> results;

    QString make(const QString& relative)
    {
        const QString p = root.filePath(relative);
        QDir().mkpath(p);
        return p;
    }

    // Must be called before `want`, or early results are missed. The loader is also the
    // connection's context, so the connection ends with it, before the fixture's `results` goes
    // away.
    void collect(SidebarChildrenLoader& loader)
    {
        QObject::connect(&loader, &SidebarChildrenLoader::listed, &loader,
                         [this](const QList<SidebarChildrenLoader::Result>& batch) { results << batch; });
    }

    // A failed ASSERT here leaves only this helper: the test is marked as failed but its body goes
    // on, so callers check the result count themselves.
    static void waitIdle(SidebarChildrenLoader& loader)
    {
        ASSERT_TRUE(TestSupport::waitUntil([&] { return loader.isIdle(); }));
    }
};

} // namespace

TEST_F(LoaderFolders, ListsTheWantedFoldersInBatches)
{
    const QString a = make(QStringLiteral("A"));
    make(QStringLiteral("A/x"));
    make(QStringLiteral("A/y"));
    make(QStringLiteral("A/.hidden"));
    const QString b = make(QStringLiteral("B"));
    const QString gone = root.filePath(QStringLiteral("gone"));
    // Declared before the loader that refers to it, so it is destroyed after it.
    FolderChildrenCache cache;
    SidebarChildrenLoader loader(cache);
    collect(loader);
    loader.want({a, b, gone});
    waitIdle(loader);
    ASSERT_EQ(results.size(), 3);
    QHash<QString, std::optional<QStringList>> byPath;
    for (const auto& r : results)
        byPath.insert(r.path, r.children);
    // Hidden folders are left out: A holds x, y and .hidden, and two come back.
    EXPECT_EQ(byPath.value(a), (QStringList{a + QStringLiteral("/x"), a + QStringLiteral("/y")}));
    EXPECT_FALSE(byPath.value(b).has_value());
    // `value` also gives an empty optional for a key that isn't there, so this line is what proves
    // that a result for the missing folder arrived.
    EXPECT_TRUE(byPath.contains(gone));
    EXPECT_FALSE(byPath.value(gone).has_value()) << "an unlistable folder has no subfolders, nothing reported";
}

TEST_F(LoaderFolders, AnUnfoldedRowIsDeliveredWithoutWaitingForTheBatch)
{
    const QString a = make(QStringLiteral("A"));
    const QString b = make(QStringLiteral("B"));
    make(QStringLiteral("B/y"));
    FolderChildrenCache cache;
    SidebarChildrenLoader loader(cache);
    collect(loader);
    loader.want({a});
    waitIdle(loader); // a batch just went out: the next one waits for its window
    ASSERT_EQ(results.size(), 1);
    // The extra argument is what sets this request apart from the one above, which goes out with a
    // batch.
    loader.want({b}, 1);
    // Posted calls only, no timers: a batch held for its window never comes.
    QElapsedTimer t;
    t.start();
    while (results.size() < 2 && t.elapsed() < 5000) {
        // Delivers calls queued from another thread but fires no timer, so B can arrive here only
        // if it was posted at once. The loop gives up after 5 seconds.
        QCoreApplication::sendPostedEvents(&loader, QEvent::MetaCall);
        QThread::msleep(1);
    }
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[1].path, b);
    EXPECT_EQ(results[1].names, QStringList{QStringLiteral("y")}) << "names are made on the worker";
}

TEST_F(LoaderFolders, AListingWaitingForItsBatchIsNotListedAgain)
{
    const QString a = make(QStringLiteral("A"));
    make(QStringLiteral("A/x"));
    const QString b = make(QStringLiteral("B"));
    FolderChildrenCache cache;
    SidebarChildrenLoader loader(cache);
    collect(loader);
    loader.want({a, b});
    // No events: both are listed and wait to be delivered.
    QThread::msleep(300);
    loader.want({a, b}); // asked again, as a narrowed viewport does
    waitIdle(loader);
    QStringList delivered;
    for (const auto& r : results)
        delivered << r.path;
    // The order of delivery isn't part of the rule, so the paths are sorted before they are
    // compared.
    delivered.sort();
    EXPECT_EQ(delivered, (QStringList{a, b})) << "each delivered once";
}

TEST_F(LoaderFolders, FoldersNoLongerWantedAreDropped)
{
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << make(QStringLiteral("F%1").arg(i));
    FolderChildrenCache cache;
    SidebarChildrenLoader loader(cache);
    collect(loader);
    loader.want(many);
    // Replaces the first request before this thread has run any events, so a result for F0 to F198
    // must not be delivered even if its listing was already made.
    loader.want({many.last()}); // the tree collapsed before most were listed
    waitIdle(loader);
    ASSERT_FALSE(results.isEmpty());
    for (const auto& r : results)
        EXPECT_EQ(r.path, many.last()) << "stale result delivered";
}

TEST_F(LoaderFolders, ANewSubfolderShowsOnceTheListingIsOlderThanFiveSeconds)
{
    const QString a = make(QStringLiteral("A"));
    make(QStringLiteral("A/old"));
    // Atomic, so that the clock can be read on another thread while the test moves it.
    std::atomic<double> now{100};
    auto clock = [&now] { return now.load(); };
    FolderChildrenCache cache(clock);
    SidebarChildrenLoader loader(cache, clock);
    collect(loader);

    loader.want({a});
    waitIdle(loader);
    make(QStringLiteral("A/new"));
    now = 104;
    loader.want({a});
    waitIdle(loader);
    // The listing was read at 100. At 104 it is 4 seconds old and is delivered again with one
    // child; at 105.5 it is 5.5 seconds old and is read anew. Reuse at 104 must not renew its age,
    // or it would count as 1.5 seconds old here.
    now = 105.5;
    loader.want({a});
    waitIdle(loader);
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[1].children->size(), 1) << "reused within five seconds";
    EXPECT_EQ(results[2].children->size(), 2);
    EXPECT_EQ(results[2].readAt, 105.5);
}
