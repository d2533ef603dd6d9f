#include "Services/ThumbnailCache.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFutureWatcher>
#include <QImage>
#include <QTemporaryDir>

using namespace TestSupport;

// The viewer shows the grid's thumbnail while the picture decodes: these
// lookups must answer from what is kept and never decode.
TEST(ThumbnailCacheLookup, LookupsNeverDecode)
{
    QTemporaryDir dir;
    ThumbnailCache cache(dir.filePath(QStringLiteral("cache")));
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    ASSERT_TRUE(image.save(photo, "JPEG", 90));
    const double time = 1'700'000'000.25;
    setModificationTime(photo, time);
    const QString diskFile = cache.diskFileFor(ThumbnailCache::cacheKey(photo, 128, time));

    // Nothing made yet: both give nothing and make nothing.
    EXPECT_FALSE(cache.memoryOnly(photo, time, 128));
    EXPECT_FALSE(cache.cachedOnly(photo, time, 128));
    EXPECT_FALSE(cache.cachedOnly(photo, std::nullopt, 128)); // its own time, read from the file
    EXPECT_EQ(cache.memoryCacheCount(), 0);
    EXPECT_FALSE(QFile::exists(diskFile));

    ASSERT_TRUE(cache.thumbnailFor(photo, time, 128));
    ASSERT_TRUE(QFile::exists(diskFile));

    // From memory without touching the file: it may be gone by now.
    ASSERT_TRUE(QFile::remove(photo));
    const auto fromMemory = cache.memoryOnly(photo, time, 128);
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromMemory->size(), QSize(128, 96));
    EXPECT_FALSE(cache.memoryOnly(photo, std::nullopt, 128)); // the key needs the time
    EXPECT_FALSE(cache.memoryOnly(photo, time + 1, 128));     // another version
    EXPECT_FALSE(cache.memoryOnly(photo, time, 256));         // another size

    // From the disk cache, then kept in memory.
    cache.clearMemoryCache();
    EXPECT_FALSE(cache.memoryOnly(photo, time, 128));
    const auto fromDisk = cache.cachedOnly(photo, time, 128);
    ASSERT_TRUE(fromDisk);
    EXPECT_EQ(fromDisk->size(), QSize(128, 96));
    EXPECT_TRUE(cache.memoryOnly(photo, time, 128));
    EXPECT_FALSE(cache.cachedOnly(photo, time + 1, 128));
}

TEST(ThumbnailCacheLookup, CachedOnlyNeverWaitsForASlot)
{
    QTemporaryDir dir;
    ThumbnailCache cache(dir.filePath(QStringLiteral("cache")), 1);
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(photo, "JPEG", 90));
    const double time = 1'700'000'000;
    setModificationTime(photo, time);
    ASSERT_TRUE(cache.thumbnailFor(photo, time, 64));
    cache.clearMemoryCache();

    // Every slot is taken by decodes (here: held by the test).
    cache.limiter().acquire();
    QFuture<std::optional<QImage>> lookup = cache.cachedOnlyAsync(photo, time, 64);
    const bool answered = waitUntil([&] { return lookup.isFinished(); }, std::chrono::seconds(5));
    cache.limiter().release();
    ASSERT_TRUE(answered);
    ASSERT_EQ(lookup.resultCount(), 1);
    ASSERT_TRUE(lookup.result());
    EXPECT_EQ(lookup.result()->size(), QSize(64, 32));

    // A memory hit is ready at once.
    QFuture<std::optional<QImage>> ready = cache.cachedOnlyAsync(photo, time, 64);
    EXPECT_TRUE(ready.isFinished());
}
