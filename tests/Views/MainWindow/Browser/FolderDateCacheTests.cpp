#include "TestSupport.h"
#include "Views/MainWindow/Browser/FolderDateCache.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace TestSupport;

// Dates arrive from a worker; a folder that cannot be read has none; a new
// set of folders drops the old dates at once.
TEST(FolderDateCacheTest, ReadsOffThreadAndDropsOnChange)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString gone = dir.filePath(QStringLiteral("gone"));
    QDir().mkpath(a);
    setModificationTime(a, 1'000'000);

    FolderDateCache cache;
    QSignalSpy changed(&cache, &FolderDateCache::datesChanged);
    cache.request({a, gone});
    EXPECT_TRUE(cache.dates().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !cache.dates().isEmpty(); }));
    EXPECT_DOUBLE_EQ(cache.dates().value(a), 1'000'000);
    EXPECT_FALSE(cache.dates().contains(gone));

    cache.request({a, gone}); // the same folders: nothing read again
    const qsizetype signals = changed.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.size(), signals);

    cache.request({gone});
    EXPECT_TRUE(cache.dates().isEmpty());
}
