/*
 * Tests the folder tile from two sides: how it requests and drops previews, and what paintTile
 * draws for a given preview. The request test runs a tile against ClayFolderPreviews with stubbed
 * hooks and real temporary folders, waiting for each preview to arrive. The painting test needs
 * neither, as it builds Preview values by hand and samples single pixels.
 */
#include "Views/MainWindow/Clay/ClayFolderTile.h"

#include "App/AppNotifications.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

namespace {

class Tiles : public ::testing::Test {
protected:
    QTemporaryDir root;

    // Every thumbnail is a plain red image whatever the path, so the files need not hold real
    // pictures. All paths count as local, the network is refused and the wait is zero.
    ClayFolderPreviews::Hooks hooks()
    {
        ClayFolderPreviews::Hooks h;
        h.thumbnail = [](const QString&, double, int, const CancellationToken&) {
            QImage image(40, 30, QImage::Format_ARGB32);
            image.fill(Qt::red);
            return std::optional<QImage>(image);
        };
        h.isLocal = [](const QString&) { return std::optional<bool>(true); };
        h.allowsNetwork = [] { return false; };
        h.waitMilliseconds = 0;
        return h;
    }

    // Makes a folder under the temporary root with files named 0.jpg, 1.jpg and so on; the
    // fixture's root removes them at the end.
    QString folder(const QString& name, int images)
    {
        const QString p = root.filePath(name);
        QDir().mkpath(p);
        for (int i = 0; i < images; ++i)
            TestSupport::writeFile(p + QStringLiteral("/%1.jpg").arg(i));
        return p;
    }
};

// The canvas starts black, so a pixel that is still black was not painted, which the checks below
// use to tell nothing from a white print or the folder's back.
QImage render(const std::optional<ClayFolderPreviews::Preview>& preview, double side)
{
    QImage image(static_cast<int>(side), static_cast<int>(side), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    ClayFolderTile::paintTile(painter, QRectF(0, 0, side, side), false, QStringLiteral("Photos"), preview);
    return image;
}

} // namespace

TEST_F(Tiles, AskOncePerFolderAndFollowResets)
{
    ClayFolderPreviews previews(hooks());
    auto tiles = std::make_shared<ClayFolderTiles>();
    int repaints = 0;
    const QString a = folder(QStringLiteral("a"), 4);
    const QString b = folder(QStringLiteral("b"), 1);
    auto tile = std::make_unique<ClayFolderTile>(previews, [&] { ++repaints; }, tiles);
    tile->setFolder(a);
    EXPECT_EQ(previews.jobCount(), 1);
    const int before = repaints;
    tile->setFolder(a);
    EXPECT_EQ(repaints, before) << "the same folder: nothing";
    EXPECT_EQ(previews.jobCount(), 1);
    // Another folder: the old request goes, the new one comes.
    tile->setFolder(b);
    // No wait stands between the two setFolder calls, so a's request is dropped while still
    // pending; the count stays 1 because b's takes its place.
    EXPECT_EQ(previews.jobCount(), 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return tile->preview().has_value(); }));
    // Folder a has four images and b has one, so a count of 1 shows that the preview belongs to b.
    EXPECT_EQ(tile->preview()->imageCount, 1);
    EXPECT_EQ(previews.listings(), 1) << "a's listing never ran";

    // A reset empties the tile and asks again.
    QObject guard;
    QObject::connect(&AppNotifications::instance(), &AppNotifications::clayFolderPreviewsDidReset, &guard,
                     [&] { tiles->reload(); });
    previews.reset();
    // Read before any further wait, so the tile must be emptied within the reset call itself, not
    // when the new preview arrives.
    EXPECT_FALSE(tile->preview().has_value());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return tile->preview().has_value(); }));
    // Gone: its request goes with it and the registry forgets it.
    tile->setFolder(a);
    // The tile dies with its request for a just made, which covers cleanup of work that has not
    // been delivered.
    tile.reset();
    EXPECT_EQ(previews.jobCount(), 0);
    EXPECT_TRUE(tiles->live.empty());
}

TEST_F(Tiles, PrintsShowTheirPhotosAndAnEmptyImageLeavesThePrintWhite)
{
    // With a side of 200 the sample point is 0.5 × 200 = 100 across and 0.24 × 200 = 48 down.
    const double u = 200;
    // Print 0 stands at (0.5u, 0.24u).
    const QPoint centre(100, 48);
    ClayFolderPreviews::Preview red;
    QImage photo(40, 30, QImage::Format_ARGB32);
    photo.fill(Qt::red);
    red.images << photo;
    red.imageCount = 1;
    EXPECT_EQ(QColor(render(red, u).pixel(centre)), QColor(Qt::red));
    ClayFolderPreviews::Preview blank;
    // The image is null yet the count is 1, so a print is still due and its white paper must show.
    blank.images << QImage();
    blank.imageCount = 1;
    EXPECT_EQ(QColor(render(blank, u).pixel(centre)), QColor(Qt::white));
    // No preview: the folder's back shows there, no print.
    const QColor back = QColor(render(std::nullopt, u).pixel(centre));
    // Not white rules out a print, and not black rules out a canvas left unpainted.
    EXPECT_NE(back, QColor(Qt::white));
    EXPECT_NE(back, QColor(Qt::black));
    // Nothing at all at 4 or less.
    EXPECT_EQ(QColor(render(red, 4).pixel(2, 2)), QColor(Qt::black));
}
