#include "Services/ThumbnailCache.h"

#include "Gate.h"
#include "TestSupport.h"
#include "Utilities/DetachedCall.h"
#include "Utilities/ImageInput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace TestSupport;

namespace {

struct DiskFixture {
    QTemporaryDir dir;
    QString cacheDir = dir.filePath(QStringLiteral("cache/Lumvex/Thumbnails"));
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QString photo(const char* name) const
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        EXPECT_TRUE(image.save(file(name), "JPEG"));
        return file(name);
    }
};

mode_t modeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.toUtf8().constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

QString diskFile(const QString& cacheDir, const QString& path, int size, std::optional<double> time)
{
    return cacheDir + QLatin1Char('/') + ThumbnailCache::cacheKey(path, size, time) + QStringLiteral(".v")
           + QString::number(ThumbnailCache::kDiskFormatVersion);
}

} // namespace

// A thumbnail of a newer version of a file takes the place of the older
// versions' at every size; the same version's other sizes and other files'
// thumbnails stay.
TEST(ThumbnailCacheDisk, ANewerVersionsThumbnailRemovesTheOlderOnes)
{
    DiskFixture f;
    const QString photo = f.photo("a.jpg");
    const QString other = f.photo("b.jpg");
    ThumbnailCache cache(f.cacheDir);
    ASSERT_TRUE(waitUntil([&] { return cache.isIdle(); }));
    ASSERT_TRUE(cache.thumbnailFor(photo, 1000.0, 64));
    ASSERT_TRUE(cache.thumbnailFor(photo, 1000.0, 128));
    ASSERT_TRUE(cache.thumbnailFor(other, 1000.0, 64));
    ASSERT_TRUE(QFile::exists(diskFile(f.cacheDir, photo, 64, 1000.0)));

    ASSERT_TRUE(cache.thumbnailFor(photo, 2000.0, 64));
    EXPECT_TRUE(QFile::exists(diskFile(f.cacheDir, photo, 64, 2000.0)));
    EXPECT_FALSE(QFile::exists(diskFile(f.cacheDir, photo, 64, 1000.0)));
    EXPECT_FALSE(QFile::exists(diskFile(f.cacheDir, photo, 128, 1000.0)));
    EXPECT_TRUE(QFile::exists(diskFile(f.cacheDir, other, 64, 1000.0)));

    ASSERT_TRUE(cache.thumbnailFor(photo, 2000.0, 128));
    EXPECT_TRUE(QFile::exists(diskFile(f.cacheDir, photo, 64, 2000.0)));
    // An older time asked late (a stale listing) leaves the newer one.
    ASSERT_TRUE(cache.thumbnailFor(photo, 1500.0, 64));
    EXPECT_TRUE(QFile::exists(diskFile(f.cacheDir, photo, 64, 2000.0)));
    EXPECT_EQ(QDir(f.cacheDir).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// A start clears what an earlier run left: a day of edits' twenty versions
// of one file keep only the newest (at each of its sizes), outdated formats
// go, and names the cache does not make stay.
TEST(ThumbnailCacheDisk, AStartKeepsOnlyTheNewestVersionOfEachFile)
{
    DiskFixture f;
    QDir().mkpath(f.cacheDir);
    const QString photo = f.file("a.jpg");
    const QString other = f.file("b.jpg");
    for (int hour = 1; hour <= 20; ++hour) {
        writeFile(diskFile(f.cacheDir, photo, 64, hour * 3600.0), "x");
        writeFile(diskFile(f.cacheDir, photo, 256, hour * 3600.0), "x");
    }
    writeFile(diskFile(f.cacheDir, photo, 64, std::nullopt), "x");
    writeFile(diskFile(f.cacheDir, other, 64, 3600.0), "x");
    const QString outdated = f.cacheDir + QLatin1Char('/') + ThumbnailCache::cacheKey(other, 64, 3600.0);
    writeFile(outdated, "x");
    writeFile(f.cacheDir + QStringLiteral("/notes.txt"), "x");

    ThumbnailCache cache(f.cacheDir);
    ASSERT_TRUE(waitUntil([&] { return cache.isIdle(); }));
    QStringList expected = {
        QFileInfo(diskFile(f.cacheDir, photo, 64, 20 * 3600.0)).fileName(),
        QFileInfo(diskFile(f.cacheDir, photo, 256, 20 * 3600.0)).fileName(),
        QFileInfo(diskFile(f.cacheDir, other, 64, 3600.0)).fileName(),
        QStringLiteral("notes.txt"),
    };
    expected.sort();
    EXPECT_EQ(QDir(f.cacheDir).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

// An undo puts a file's older version back (a copy that keeps times does
// the same): the thumbnail made from the file as it is now takes the newer
// version's place, a late ask under the time the file no longer has leaves
// it, and it stays at every later start instead of being made again.
TEST(ThumbnailCacheDisk, TheThumbnailOfTheFileAsItIsNowStaysAfterAnUndo)
{
    DiskFixture f;
    const QString photo = f.photo("a.jpg");
    const double edited = 1700002000.0;
    const double original = 1700001000.0;
    const QString editedFile = diskFile(f.cacheDir, photo, 64, edited);
    const QString originalFile = diskFile(f.cacheDir, photo, 64, original);
    {
        ThumbnailCache cache(f.cacheDir);
        ASSERT_TRUE(waitUntil([&] { return cache.isIdle(); }));
        setModificationTime(photo, edited);
        ASSERT_TRUE(cache.thumbnailFor(photo, edited, 64));
        setModificationTime(photo, original);
        ASSERT_TRUE(cache.thumbnailFor(photo, original, 64));
        EXPECT_TRUE(QFile::exists(originalFile));
        EXPECT_FALSE(QFile::exists(editedFile));
        cache.clearMemoryCache();
        ASSERT_TRUE(cache.thumbnailFor(photo, edited, 64)); // a listing read before the undo
        EXPECT_TRUE(QFile::exists(originalFile));
        EXPECT_FALSE(QFile::exists(editedFile));
    }
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ThumbnailCache cache(f.cacheDir);
        std::atomic_int opens{0};
        cache.setPictureOpener([&opens](const QString& path) {
            ++opens;
            return ImageInput::open(path);
        });
        ASSERT_TRUE(waitUntil([&] { return cache.isIdle(); }));
        EXPECT_TRUE(QFile::exists(originalFile));
        ASSERT_TRUE(cache.thumbnailFor(photo, original, 64));
        EXPECT_EQ(opens.load(), 0) << "made again at the start";
    }
}

// Thumbnails show private pictures: the cache's folder is 0700 and its
// files 0600, whatever the umask; a folder an earlier run left open (0755
// with 0644 files) is closed at the start.
TEST(ThumbnailCacheDisk, ThumbnailsArePrivateToTheirUser)
{
    const mode_t umaskBefore = ::umask(022);
    {
        DiskFixture f;
        const QString photo = f.photo("a.jpg");
        ThumbnailCache cache(f.cacheDir);
        ASSERT_TRUE(cache.thumbnailFor(photo, 1000.0, 64));
        EXPECT_EQ(modeOf(f.cacheDir), 0700u);
        EXPECT_EQ(modeOf(f.dir.filePath(QStringLiteral("cache/Lumvex"))), 0700u) << "a folder made for the cache";
        EXPECT_EQ(modeOf(diskFile(f.cacheDir, photo, 64, 1000.0)), 0600u);
    }
    {
        DiskFixture f;
        QDir().mkpath(f.cacheDir);
        ASSERT_EQ(::chmod(f.cacheDir.toUtf8().constData(), 0755), 0);
        const QString photo = f.photo("a.jpg");
        const QString left = diskFile(f.cacheDir, photo, 64, 1000.0);
        writeFile(left, "x");
        ASSERT_EQ(::chmod(left.toUtf8().constData(), 0644), 0);
        ThumbnailCache cache(f.cacheDir);
        ASSERT_TRUE(waitUntil([&] { return cache.isIdle(); }));
        EXPECT_EQ(modeOf(f.cacheDir), 0700u);
        EXPECT_EQ(modeOf(left), 0600u);
    }
    ::umask(umaskBefore);
}

// Quitting while a clip's frame is read on a dead mount (a FIFO no writer
// opens stands in for it) does not wait out the read's budget: the wait
// ends at once and the clip gets its icon; the read is left to its thread.
TEST(ThumbnailCacheDisk, QuittingDoesNotWaitForAClipOnADeadMount)
{
    DiskFixture f;
    const QString fifo = f.file("dead.mp4");
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    ThumbnailCache cache(f.cacheDir);
    cache.setSharedThumbnailsRoot(f.file("no-shared-thumbnails"));
    std::atomic_bool reading{false};
    cache.setFrameReader(
        [&reading](const QString& path, int) -> std::optional<QImage> {
            reading = true;
            const int fd = ::open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC); // blocks: no writer
            if (fd >= 0)
                ::close(fd);
            return std::nullopt;
        },
        std::chrono::minutes(10));
    std::atomic_bool returned{false};
    QImage icon;
    std::thread grid([&] {
        icon = cache.fileThumbnailFor(fifo, 64);
        returned = true;
    });
    ASSERT_TRUE(waitUntil([&] { return reading.load(); }));
    EXPECT_FALSE(returned);
    struct Resume {
        ~Resume() { DetachedCall::resumeAfterAbandon(); }
    } resume;
    DetachedCall::abandonAll();
    const bool ended = waitUntil([&] { return returned.load(); }, std::chrono::minutes(2));
    releaseFifo(fifo);
    grid.join();
    EXPECT_TRUE(ended) << "the quit waited for the read";
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(waitUntil([] { return DetachedCall::stuck() == 0; }));
}

// At quit the thumbnail work under way is waited for as long as it works,
// however long that is, and a worker stuck on a file that never answers is
// given up on after a quiet stretch. The thumbnail's file in the cache is a
// FIFO: one the test keeps feeding is read on past several quiet
// stretches; one no writer opens blocks for good, as a dead mount would.
TEST(ThumbnailCacheDisk, TheQuitWaitsForWorkThatGoesOnAndGivesUpAStuckRead)
{
    using namespace std::chrono_literals;
    constexpr std::chrono::milliseconds quiet = ThumbnailCache::kQuitQuiet;
    for (const bool fed : {true, false}) {
        SCOPED_TRACE(fed ? "fed" : "stuck");
        DiskFixture f;
        ASSERT_TRUE(QDir().mkpath(f.cacheDir));
        const QString picture = f.file("far.jpg");
        const QString fifo = diskFile(f.cacheDir, picture, 128, 1000.0);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        ThumbnailCache cache(f.cacheDir);
        QFuture<std::optional<QImage>> lookup = cache.cachedOnlyAsync(picture, 1000.0, 128);
        ASSERT_TRUE(waitUntil([] { return waitsOnAFifo(); }));

        std::atomic_int stopped{-1};
        int progressed = 0;
        std::thread quitting([&] { stopped = cache.stop(quiet, [&] { ++progressed; }) ? 1 : 0; });
        if (fed) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            // A slow read, a little at a time, for three quiet stretches.
            const char chunk[512] = {};
            const auto until = std::chrono::steady_clock::now() + 3 * quiet;
            while (std::chrono::steady_clock::now() < until) {
                ASSERT_EQ(::write(fd, chunk, sizeof chunk), ssize_t(sizeof chunk));
                std::this_thread::sleep_for(20ms);
            }
            EXPECT_EQ(stopped.load(), -1) << "the quit gave up on a read that went on";
            ::close(fd);
        }
        quitting.join();
        EXPECT_EQ(stopped.load(), fed ? 1 : 0);
        if (fed)
            EXPECT_GE(progressed, 1);
        else
            releaseFifo(fifo);
        lookup.waitForFinished();
        EXPECT_FALSE(lookup.resultCount() > 0 && lookup.result().has_value());
    }
}
