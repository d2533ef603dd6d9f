/*
 * Checks a loader that gives a photo's coordinate from a small cache or else runs a reader on a
 * thread pool. The fixture plugs in a fake reader, so a test can count reads per path and hold one
 * open with two semaphores while it cancels or overlaps requests. The cache is then judged by its
 * keys, listed from the oldest insertion to the newest. heldPath has to be set before the request
 * it should hold, and a held read needs its release before anything waits for it. The last test
 * runs the shared loader on a real JPEG.
 */
#include "Services/PhotoLocationLoader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

using Key = PhotoLocationLoader::Key;
using Result = PhotoLocationLoader::Result;

// A reader that counts its reads per path, answers with a location for paths
// containing "gps", and can hold reads of one path until released.
struct FakeReader {
    // Guards reads alone, since pool threads count at the same time. heldPath is read without it,
    // so it must change only while no read is running.
    QMutex mutex;
    QHash<QString, int> reads;
    QString heldPath;
    QSemaphore entered;
    QSemaphore release;

    Result operator()(const QString& path)
    {
        {
            QMutexLocker lock(&mutex);
            ++reads[path];
        }
        // Held outside the lock, so readsOf and other reads go on while this one blocks. entered
        // tells the test that the read has begun, and each held read uses up one permit of
        // release.
        if (path == heldPath) {
            entered.release();
            release.acquire();
        }
        if (path.contains(QLatin1String("gps")))
            return PhotoCoordinate::make(1.5, 2.5);
        return std::nullopt;
    }

    int readsOf(const QString& path)
    {
        QMutexLocker lock(&mutex);
        return reads.value(path);
    }
};

struct LoaderFixture : ::testing::Test {
    FakeReader reader;
    QThreadPool pool;
    std::unique_ptr<PhotoLocationLoader> loader;

    LoaderFixture()
    {
        pool.setMaxThreadCount(4);
        loader = std::make_unique<PhotoLocationLoader>([this](const QString& p) { return reader(p); }, &pool);
    }
    // The tasks call reader through the captured this, so they have to end before any member is
    // destroyed.
    ~LoaderFixture() override { pool.waitForDone(); }

    Result ask(const Key& key)
    {
        auto future = loader->coordinateFor(key);
        future.waitForFinished();
        EXPECT_FALSE(future.isCanceled());
        return future.resultCount() ? future.result() : Result();
    }

    QStringList cachedPaths() const
    {
        QStringList paths;
        for (const Key& k : loader->cachedKeys())
            paths << k.path;
        return paths;
    }
};

} // namespace

TEST_F(LoaderFixture, SecondRequestIsAnsweredFromTheCacheAlsoWhenThereIsNoLocation)
{
    const Key withGps{QStringLiteral("/p/gps.jpg"), 100};
    const Key without{QStringLiteral("/p/plain.jpg"), 100};
    EXPECT_EQ(ask(withGps), PhotoCoordinate::make(1.5, 2.5));
    EXPECT_EQ(ask(withGps), PhotoCoordinate::make(1.5, 2.5));
    EXPECT_EQ(ask(without), std::nullopt);
    EXPECT_EQ(ask(without), std::nullopt);
    EXPECT_EQ(reader.readsOf(withGps.path), 1);
    EXPECT_EQ(reader.readsOf(without.path), 1);

    // A cached answer is ready at once.
    EXPECT_TRUE(loader->coordinateFor(withGps).isFinished());
}

TEST_F(LoaderFixture, NewModificationTimeReadsAgainAndKeepsOneEntryPerFile)
{
    const QString path = QStringLiteral("/p/gps.jpg");
    ask(Key{path, 100});
    ask(Key{QStringLiteral("/p/other.jpg"), 5});
    ask(Key{path, 200});
    EXPECT_EQ(reader.readsOf(path), 2);
    // Time 200 replaced the entry for 100 and was inserted anew at the back, so other.jpg is now
    // the oldest.
    EXPECT_EQ(cachedPaths(), (QStringList{QStringLiteral("/p/other.jpg"), path}));
    EXPECT_EQ(loader->cachedKeys().back().modifiedAt, 200);

    // The old time is a miss now.
    ask(Key{path, 100});
    EXPECT_EQ(reader.readsOf(path), 3);
}

TEST_F(LoaderFixture, OldestInsertionIsEvictedEvenIfItWasJustHit)
{
    const auto key = [](int i) { return Key{QStringLiteral("/p/%1.jpg").arg(i), 1}; };
    for (int i = 0; i < 32; ++i)
        ask(key(i));
    ask(key(0)); // a hit does not refresh the entry
    EXPECT_EQ(reader.readsOf(key(0).path), 1);
    // The 33rd key goes over the limit of 32 and pushes out key 0, the first one inserted, despite
    // its hit; key 1 is then in front.
    ask(key(32));
    EXPECT_EQ(loader->cachedKeys().size(), size_t(32));
    EXPECT_EQ(loader->cachedKeys().front().path, key(1).path);

    ask(key(0));
    EXPECT_EQ(reader.readsOf(key(0).path), 2);
    EXPECT_EQ(loader->cachedKeys().front().path, key(2).path);
}

TEST_F(LoaderFixture, CancellingDuringTheReadLeavesTheCacheAlone)
{
    const Key key{QStringLiteral("/p/gps.jpg"), 1};
    reader.heldPath = key.path;
    auto future = loader->coordinateFor(key);
    reader.entered.acquire(); // the read is running
    // The cancel has to fall between entered and release: earlier the read might not start at all,
    // later its answer might already be cached.
    future.cancel();
    reader.release.release();
    future.waitForFinished();
    EXPECT_TRUE(future.isCanceled());
    EXPECT_EQ(future.resultCount(), 0);
    EXPECT_TRUE(loader->cachedKeys().empty());

    reader.heldPath.clear();
    EXPECT_EQ(ask(key), PhotoCoordinate::make(1.5, 2.5));
    EXPECT_EQ(reader.readsOf(key.path), 2);
}

TEST_F(LoaderFixture, RequestCancelledBeforeItRunsReadsNothing)
{
    // With one thread, the held read occupies the pool and the second request can't start before
    // it is cancelled.
    pool.setMaxThreadCount(1);
    const Key blocker{QStringLiteral("/p/slow.jpg"), 1};
    const Key key{QStringLiteral("/p/gps.jpg"), 1};
    reader.heldPath = blocker.path;
    auto first = loader->coordinateFor(blocker);
    reader.entered.acquire();
    auto second = loader->coordinateFor(key); // queued behind the held read
    second.cancel();
    reader.release.release();
    first.waitForFinished();
    second.waitForFinished();
    pool.waitForDone();

    EXPECT_TRUE(second.isCanceled());
    EXPECT_EQ(reader.readsOf(key.path), 0);
    EXPECT_EQ(cachedPaths(), QStringList{blocker.path});
}

TEST_F(LoaderFixture, OverlappingRequestsBothReadAndLeaveOneEntry)
{
    const Key key{QStringLiteral("/p/gps.jpg"), 1};
    reader.heldPath = key.path;
    auto first = loader->coordinateFor(key);
    auto second = loader->coordinateFor(key);
    // Neither read can finish before the release, so two permits here prove that the second
    // request did not wait for the first one's read or share it.
    reader.entered.acquire();
    reader.entered.acquire(); // both reads are running
    reader.release.release(2);
    first.waitForFinished();
    second.waitForFinished();

    EXPECT_EQ(first.result(), PhotoCoordinate::make(1.5, 2.5));
    EXPECT_EQ(second.result(), PhotoCoordinate::make(1.5, 2.5));
    EXPECT_EQ(reader.readsOf(key.path), 2);
    EXPECT_EQ(cachedPaths(), QStringList{key.path});
}

TEST(PhotoLocationLoader, KeysOfZeroTimeOfEitherSignAreEqualAndHashAlike)
{
    const Key a{QStringLiteral("/p/a.jpg"), 0.0};
    const Key b{QStringLiteral("/p/a.jpg"), -0.0};
    EXPECT_EQ(a, b);
    // Zero and minus zero compare equal but differ in their bits, so hashing the raw bits would
    // break the rule that equal keys hash alike.
    EXPECT_EQ(qHash(a, 7), qHash(b, 7));
    EXPECT_FALSE(a == (Key{QStringLiteral("/p/a.jpg"), 1.0}));
}

TEST(PhotoLocationLoader, SharedLoaderReadsLocationsFromFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gps.jpg"));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(path));
    {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        file->readMetadata();
        Exiv2::ExifData exif;
        // Degrees, minutes and seconds as fractions: 12 + 30/60 is 12.5, negative for S, and 45 +
        // 15/60 is 45.25 for E.
        exif["Exif.GPSInfo.GPSLatitude"].setValue("12/1 30/1 0/1");
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "S";
        exif["Exif.GPSInfo.GPSLongitude"].setValue("45/1 15/1 0/1");
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        file->setExifData(exif);
        file->writeMetadata();
    }

    EXPECT_EQ(&PhotoLocationLoader::shared(), &PhotoLocationLoader::shared());
    auto future = PhotoLocationLoader::shared().coordinateFor(Key{path, 1});
    future.waitForFinished();
    ASSERT_EQ(future.resultCount(), 1);
    EXPECT_EQ(future.result(), PhotoCoordinate::make(-12.5, 45.25));
}
