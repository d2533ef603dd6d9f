#include "Services/ThumbnailCache.h"
#include "TestSupport.h"
#include "Views/MainWindow/Browser/RowThumbnails.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace TestSupport;

// A thumbnail arrives for a visible row and is kept under the file's date:
// the same file with a new date (edited) has none until asked again; an
// undecodable file never arrives.
TEST(RowThumbnailsTest, ArrivesForVisibleRowsUnderTheirDate)
{
    QTemporaryDir dir;
    ThumbnailCache cache(dir.filePath(QStringLiteral("cache")));
    cache.setSharedThumbnailsRoot(dir.filePath(QStringLiteral("shared")));
    RowThumbnails thumbnails(cache);

    const QString path = dir.filePath(QStringLiteral("a.png"));
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path));
    ImageRecord record = recordAt(path);
    ImageRecord broken = recordAt(dir.filePath(QStringLiteral("b.png")));
    writeFile(broken.path, "not a picture");
    broken = recordAt(broken.path);

    QSignalSpy arrived(&thumbnails, &RowThumbnails::arrived);
    thumbnails.request({record, broken}, 80);
    thumbnails.request({record, broken}, 80); // asked again while pending: one request
    ASSERT_TRUE(waitUntil([&] { return arrived.size() >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived[0][0].toString(), path);
    const std::optional<QPixmap> pixmap = thumbnails.pixmap(record, 80);
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(pixmap->width(), 80);
    EXPECT_FALSE(thumbnails.pixmap(record, 32));
    EXPECT_FALSE(thumbnails.pixmap(broken, 80));

    ImageRecord edited = record;
    edited.modifiedAt += 10;
    EXPECT_FALSE(thumbnails.pixmap(edited, 80));
}

// A file that gave no picture is not asked again (each ask costs a worker a
// read and a decode, on every scroll and theme switch) until it changes.
TEST(RowThumbnailsTest, AFailureIsAskedAgainOnlyOnceTheFileChanges)
{
    QTemporaryDir dir;
    ThumbnailCache cache(dir.filePath(QStringLiteral("cache")));
    cache.setSharedThumbnailsRoot(dir.filePath(QStringLiteral("shared")));
    RowThumbnails thumbnails(cache);
    const QString path = dir.filePath(QStringLiteral("b.png"));
    writeFile(path, "not a picture");
    const ImageRecord broken = recordAt(path);

    auto pending = [&] { return thumbnails.findChildren<QFutureWatcherBase*>().size(); };
    auto settled = [&] {
        return waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return pending() == 0;
        });
    };
    thumbnails.request({broken}, 80);
    EXPECT_EQ(pending(), 1);
    ASSERT_TRUE(settled());
    thumbnails.request({broken}, 80);
    EXPECT_EQ(pending(), 0);

    ImageRecord edited = broken;
    edited.modifiedAt += 10;
    thumbnails.request({edited}, 80);
    EXPECT_EQ(pending(), 1);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(thumbnails.pixmap(edited, 80));
}
