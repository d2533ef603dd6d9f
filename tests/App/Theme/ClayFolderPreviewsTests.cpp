/*
 * Drives a folder preview service through its public calls: request, cancel, cancelRequests, reset
 * and shutdown. The fixture builds a temporary tree and supplies hooks for thumbnails, locality,
 * the network setting and the wait before a job, so results depend on file names and modification
 * times alone. A first request answers later, through the event loop, while a cached folder
 * answers inside request. Tests therefore pump the loop with waitUntil before they read counters
 * such as listings and jobCount.
 */
#include "App/Theme/ClayFolderPreviews.h"

#include "App/AppNotifications.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace {

using Preview = ClayFolderPreviews::Preview;

// Thumbnails that name the file they were made from.
std::optional<QImage> namedThumbnail(const QString& path, double, int, const CancellationToken&)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // All these thumbnails have the same pixels, so the file name is carried as image text, which
    // copies of a QImage keep.
    image.setText(QStringLiteral("path"), QFileInfo(path).fileName());
    return image;
}

// Keeps the order of the images, so comparing the result checks which files were picked and how
// they were sorted. An image without the text gives an empty string.
QStringList names(const Preview& preview)
{
    QStringList out;
    for (const QImage& image : preview.images)
        out << image.text(QStringLiteral("path"));
    return out;
}

class Previews : public ::testing::Test {
protected:
    QTemporaryDir root;
    // The isLocal hook copies this pointer, so the flag lives as long as any copy of the hook, and
    // being atomic it may be read from another thread while a test changes it.
    std::shared_ptr<std::atomic_bool> local = std::make_shared<std::atomic_bool>(true);
    // Read through `this`, unlike the flag above, so a service given these hooks must be gone
    // before the fixture is.
    bool allowsNetwork = false;

    // With the default wait of 0 a job starts without delay. Tests that must act while a job is
    // still pending pass a longer wait.
    ClayFolderPreviews::Hooks hooks(int wait = 0)
    {
        ClayFolderPreviews::Hooks h;
        h.thumbnail = namedThumbnail;
        auto l = local;
        h.isLocal = [l](const QString&) { return std::optional<bool>(l->load()); };
        h.allowsNetwork = [this] { return allowsNetwork; };
        h.waitMilliseconds = wait;
        return h;
    }

    QString folder(const QString& relative)
    {
        const QString p = root.filePath(relative);
        // mkpath creates missing parents too, so a nested path needs no earlier call for its
        // parent.
        QDir().mkpath(p);
        return p;
    }

    void file(const QString& folder, const QString& name, double modified)
    {
        const QString p = folder + QLatin1Char('/') + name;
        TestSupport::writeFile(p);
        // Set after writing, because writing stamps the file with the current time and would undo
        // the date the sort relies on.
        TestSupport::setModificationTime(p, modified);
    }

    // Requests `path` and waits for the first answer.
    static Preview fetch(ClayFolderPreviews& previews, const QString& path)
    {
        std::optional<Preview> got;
        previews.request(path, [&](const Preview& p) { got = p; });
        // EXPECT, since ASSERT only works in functions that return void. On a timeout the caller
        // gets a default Preview.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return got.has_value(); }));
        return got.value_or(Preview{});
    }

    // A job can outlast an answer: after a cache hit the folder is still being checked. Waiting
    // for zero jobs lets a second callback show up, if there is one.
    static void settle(ClayFolderPreviews& previews)
    {
        EXPECT_TRUE(TestSupport::waitUntil([&] { return previews.jobCount() == 0; }));
    }
};

} // namespace

TEST_F(Previews, ThreeNewestImagesAndTheCountOfEveryImage)
{
    const QString f = folder(QStringLiteral("Trip"));
    file(f, QStringLiteral("a.jpg"), 1000);
    file(f, QStringLiteral("b.JPG"), 5000);
    // Equal dates keep name order.
    file(f, QStringLiteral("d.png"), 4000);
    // Written after d.png, so c.heic coming first in the result does not follow the order of
    // creation.
    file(f, QStringLiteral("c.heic"), 4000);
    // An image type outside the fixed list counts too.
    file(f, QStringLiteral("layers.psd"), 100);
    // Not counted: hidden, a folder, other files.
    file(f, QStringLiteral(".hidden.jpg"), 9000);
    // A folder with an image's extension: the entry's kind has to be checked, not just its name.
    folder(QStringLiteral("Trip/sub.jpg"));
    file(f, QStringLiteral("notes.txt"), 9000);
    file(f, QStringLiteral("clip.mp4"), 9000);

    ClayFolderPreviews previews(hooks());
    const Preview p = fetch(previews, f);
    EXPECT_EQ(names(p), QStringList({QStringLiteral("b.JPG"), QStringLiteral("c.heic"), QStringLiteral("d.png")}));
    // The five are a, b, c, d and layers.psd. The count covers every image, while the list stops
    // at three.
    EXPECT_EQ(p.imageCount, 5);

    // Fewer than three images, a failed thumbnail skipped, an empty folder.
    const QString two = folder(QStringLiteral("Two"));
    file(two, QStringLiteral("x.jpg"), 10);
    // The newest of the two, so its thumbnail is tried, fails and is left out. It still counts,
    // which is why imageCount is 2 with a single image.
    file(two, QStringLiteral("broken.jpg"), 20);
    const QString empty = folder(QStringLiteral("Empty"));
    file(empty, QStringLiteral("readme.txt"), 10);
    ClayFolderPreviews::Hooks h = hooks();
    // The return type is spelled out because the two return statements have different types, which
    // a lambda cannot deduce from.
    h.thumbnail = [](const QString& path, double at, int px, const CancellationToken& t) -> std::optional<QImage> {
        if (path.endsWith(QLatin1String("broken.jpg")))
            return std::nullopt;
        return namedThumbnail(path, at, px, t);
    };
    ClayFolderPreviews failing(h);
    const Preview pTwo = fetch(failing, two);
    EXPECT_EQ(names(pTwo), QStringList({QStringLiteral("x.jpg")}));
    EXPECT_EQ(pTwo.imageCount, 2);
    const Preview pEmpty = fetch(failing, empty);
    EXPECT_TRUE(pEmpty.images.isEmpty());
    // Zero is a known count, unlike the missing value given for a folder that was not listed.
    EXPECT_EQ(pEmpty.imageCount, 0);
}

TEST_F(Previews, UnreadableFolderGivesAnEmptyPreviewThatIsCached)
{
    ClayFolderPreviews previews(hooks());
    const QString gone = root.filePath(QStringLiteral("gone"));
    const Preview p = fetch(previews, gone);
    EXPECT_TRUE(p.images.isEmpty());
    EXPECT_EQ(p.imageCount, 0);
    EXPECT_TRUE(previews.isCached(gone));
    // Still gone: the check finds no change and calls nobody.
    int calls = 0;
    previews.request(gone, [&](const Preview&) { ++calls; });
    // Read before the loop runs again, so this call came from the cache inside request.
    EXPECT_EQ(calls, 1);
    settle(previews);
    EXPECT_EQ(calls, 1);
}

TEST_F(Previews, NetworkFolderWithTheSettingOffIsNeverListed)
{
    const QString parent = folder(QStringLiteral("share"));
    const QString f = folder(QStringLiteral("share/photos"));
    file(f, QStringLiteral("a.jpg"), 10);
    local->store(false);
    ClayFolderPreviews previews(hooks());
    const Preview p = fetch(previews, f);
    EXPECT_TRUE(p.images.isEmpty());
    EXPECT_FALSE(p.imageCount.has_value());
    EXPECT_EQ(previews.listings(), 0);
    // Locality is remembered for the parent, not for the folder asked about. An empty optional
    // does not equal false, so this also proves that a value was stored.
    EXPECT_EQ(previews.rememberedLocality(parent), false);
    // Cached, and nothing to check on a hit.
    int calls = 0;
    previews.request(f, [&](const Preview&) { ++calls; });
    EXPECT_EQ(calls, 1);
    // A hit on a local folder starts a check; here no job is started, since checking would touch
    // the share.
    EXPECT_EQ(previews.jobCount(), 0);

    // With the setting on, the same share is read.
    allowsNetwork = true;
    // A new service, because the first one has the unlisted answer in its cache.
    ClayFolderPreviews allowed(hooks());
    EXPECT_EQ(fetch(allowed, f).imageCount, 1);
}

TEST_F(Previews, RequestsShareAJobAndCancellingOneKeepsTheOther)
{
    const QString f = folder(QStringLiteral("Shared"));
    file(f, QStringLiteral("a.jpg"), 10);
    // The wait of 20 ms keeps the job pending until the second request has joined it and the first
    // is cancelled.
    ClayFolderPreviews previews(hooks(20));
    int first = 0;
    int second = 0;
    const auto t1 = previews.request(f, [&](const Preview&) { ++first; });
    // The trailing slash must not make this a different folder, or there would be two jobs.
    previews.request(f + QStringLiteral("/"), [&](const Preview&) { ++second; });
    EXPECT_EQ(previews.jobCount(), 1);
    // Takes away only the first request's callback; the job goes on because the second still waits
    // for it.
    previews.cancel(t1, f);
    EXPECT_EQ(previews.jobCount(), 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return second == 1; }));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(previews.listings(), 1);
}

TEST_F(Previews, HitAnswersAtOnceAndCallsAgainOnlyWhenTheFolderChanged)
{
    const QString f = folder(QStringLiteral("Live"));
    file(f, QStringLiteral("a.jpg"), 10);
    // Adding a file changes the folder's own time, so it is fixed by hand. The later 2000 then
    // reads as a change even where time stamps are coarse.
    TestSupport::setModificationTime(f, 1000);
    ClayFolderPreviews previews(hooks());
    fetch(previews, f);
    ASSERT_EQ(previews.listings(), 1);

    QList<Preview> calls;
    previews.request(f, [&](const Preview& p) { calls << p; });
    ASSERT_EQ(calls.size(), 1) << "a hit answers before request returns";
    settle(previews);
    EXPECT_EQ(calls.size(), 1);
    // The check after the hit compared without listing again.
    EXPECT_EQ(previews.listings(), 1);

    file(f, QStringLiteral("b.jpg"), 20);
    TestSupport::setModificationTime(f, 2000);
    calls.clear();
    previews.request(f, [&](const Preview& p) { calls << p; });
    ASSERT_EQ(calls.size(), 1);
    // The old preview comes at once with a count of 1; the new listing follows as a second call
    // with 2.
    EXPECT_EQ(calls[0].imageCount, 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls[1].imageCount, 2);

    // A request cancelled while its check runs hears nothing more.
    TestSupport::setModificationTime(f, 3000);
    int late = 0;
    const auto t = previews.request(f, [&](const Preview&) { ++late; });
    previews.cancel(t, f);
    EXPECT_EQ(previews.jobCount(), 0);
    // The one call is the immediate answer from the cache.
    EXPECT_EQ(late, 1);
}

TEST_F(Previews, CancelRequestsKeepsOnlyTheChildrenOfTheFolder)
{
    const QString a = folder(QStringLiteral("A"));
    const QStringList paths = {folder(QStringLiteral("A/x")), folder(QStringLiteral("A/y")),
                               folder(QStringLiteral("B/z")), folder(QStringLiteral("A/x/deeper"))};
    ClayFolderPreviews previews(hooks(40));
    int calls = 0;
    for (const QString& p : paths)
        previews.request(p, [&](const Preview&) { ++calls; });
    // Four jobs, none started yet thanks to the 40 ms wait. Keeping the children of A leaves A/x
    // and A/y; B/z has another parent and A/x/deeper lies one level too low.
    EXPECT_EQ(previews.jobCount(), 4);
    previews.cancelRequests(a + QStringLiteral("/"));
    EXPECT_EQ(previews.jobCount(), 2);
    previews.cancelRequests(std::nullopt);
    EXPECT_EQ(previews.jobCount(), 0);
    // jobCount drops as soon as jobs are cancelled, but work behind them may still be winding
    // down, so the zeros below are read only once the service is idle.
    ASSERT_TRUE(TestSupport::waitUntilQuiet([&] { return previews.isIdle(); }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(previews.listings(), 0);
}

TEST_F(Previews, ResetClearsCancelsPostsOnceAndKeepsLocality)
{
    const QString done = folder(QStringLiteral("P/done"));
    const QString pending = folder(QStringLiteral("P/pending"));
    ClayFolderPreviews previews(hooks());
    fetch(previews, done);
    // Fetching P/done stored the locality of its parent P, the entry that reset must keep.
    ASSERT_TRUE(previews.rememberedLocality(root.filePath(QStringLiteral("P"))).has_value());
    // The 50 ms wait leaves this request pending when the notification comes.
    ClayFolderPreviews slow(hooks(50));
    int pendingCalls = 0;
    slow.request(pending, [&](const Preview&) { ++pendingCalls; });

    int posts = 0;
    // Ties the connection's life to this scope: when guard is destroyed the lambda, which refers
    // to the local posts, is disconnected.
    QObject guard;
    QObject::connect(&AppNotifications::instance(), &AppNotifications::clayFolderPreviewsDidReset, &guard,
                     [&] { ++posts; });
    previews.reset();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(previews.cachedCount(), 0);
    EXPECT_EQ(previews.cachedBytes(), 0);
    EXPECT_TRUE(previews.rememberedLocality(root.filePath(QStringLiteral("P"))).has_value());

    // The setting's notification resets every service.
    posts = 0;
    AppNotifications::instance().post(AppNotifications::clayFolderPreviewSettingDidChangeName);
    EXPECT_EQ(posts, 2); // one per service alive
    EXPECT_EQ(slow.jobCount(), 0);
    ASSERT_TRUE(TestSupport::waitUntilQuiet([&] { return slow.isIdle(); }));
    EXPECT_EQ(pendingCalls, 0);
}

TEST_F(Previews, CancelledJobsNeverListAndHandTheirSlotBack)
{
    // Starts empty, so each thumbnail call blocks until the test releases it, holding its job's
    // slot meanwhile. It is declared before the service, whose hook refers to it, and so is
    // destroyed after it.
    QSemaphore release;
    std::atomic_int loading{0};
    ClayFolderPreviews::Hooks h = hooks();
    h.thumbnail = [&](const QString& path, double at, int px, const CancellationToken& t) {
        loading.fetch_add(1);
        release.acquire();
        return namedThumbnail(path, at, px, t);
    };
    ClayFolderPreviews previews(h);
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << folder(QStringLiteral("Q/%1").arg(i));
        file(paths.last(), QStringLiteral("a.jpg"), 10);
    }
    int calls = 0;
    previews.request(paths[0], [&](const Preview&) { ++calls; });
    previews.request(paths[1], [&](const Preview&) { ++calls; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return loading.load() == 2; }));
    // Both slots are held: the third waits for one, then is cancelled.
    const auto t = previews.request(paths[2], [&](const Preview&) { ++calls; });
    // The condition never holds, so this just runs the event loop for 50 ms, giving the third job
    // time to reach the queue for a slot.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    previews.cancel(t, paths[2]);
    // One release for each blocked thumbnail; a third call would block for good.
    release.release(2);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return calls == 2; }));
    previews.shutdown();
    // The cancelled third job adds no listing, though both slots came free.
    EXPECT_EQ(previews.listings(), 2);

    // A thousand cells passing by within the wait cost nothing (the wait's
    // timer cannot fire before the loop gives the event loop back).
    ClayFolderPreviews passing(hooks(300));
    for (int i = 0; i < 1000; ++i) {
        const QString p = root.filePath(QStringLiteral("many/%1").arg(i));
        // Request and cancel happen in one expression, and the folders need not exist because
        // nothing ever lists them.
        passing.cancel(passing.request(p, [&](const Preview&) { ++calls; }), p);
    }
    EXPECT_EQ(passing.jobCount(), 0);
    ASSERT_TRUE(TestSupport::waitUntilQuiet([&] { return passing.isIdle(); }));
    EXPECT_EQ(passing.listings(), 0);
    EXPECT_EQ(calls, 2);
}

TEST_F(Previews, CacheIsBoundedInBytes)
{
    ClayFolderPreviews::Hooks h = hooks();
    // 2000 × 2000 × 4 bytes: 16 MB a preview.
    h.thumbnail = [](const QString&, double, int, const CancellationToken&) {
        QImage big(2000, 2000, QImage::Format_ARGB32);
        big.fill(Qt::gray);
        return std::optional<QImage>(big);
    };
    ClayFolderPreviews previews(h);
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths << folder(QStringLiteral("B/%1").arg(i));
        file(paths.last(), QStringLiteral("a.jpg"), 10);
        fetch(previews, paths.last());
        // Lets each job finish before the next folder is requested, so the order of use is known
        // and paths[0] is the oldest.
        settle(previews);
    }
    EXPECT_LE(previews.cachedBytes(), ClayFolderPreviews::byteLimit);
    // Three previews of 16 MB stay within the limit; the fourth would bring 64 MB and pushes one
    // out.
    EXPECT_EQ(previews.cachedCount(), 3);
    EXPECT_FALSE(previews.isCached(paths[0])) << "the least recently used goes first";
    EXPECT_TRUE(previews.isCached(paths[3]));
}
