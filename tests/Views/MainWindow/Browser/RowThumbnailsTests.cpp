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
