#include "App/Theme/LumvexTheme.h"
#include "Services/ThumbnailCache.h"
#include "TestSupport.h"
#include "Views/Viewer/ThumbnailImageView.h"
#include "Views/Viewer/ViewerBackdrop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QTemporaryDir>

using namespace TestSupport;

namespace {

// The active theme for one test.
struct ActiveKind {
    explicit ActiveKind(ThemeKind kind) { LumvexTheme::setActiveKind(kind); }
    ~ActiveKind() { LumvexTheme::setActiveKind(ThemeKind::classic); }
};

ImageRecord photo(const QString& path, QColor top, QColor bottom)
{
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(top);
    QPainter(&image).fillRect(QRect(0, 200, 600, 200), bottom);
    EXPECT_TRUE(image.save(path, "JPEG"));
    ImageRecord r = recordAt(path);
    r.modifiedAt = QFileInfo(path).lastModified().toSecsSinceEpoch();
    r.fileSize = QFileInfo(path).size();
    return r;
}

// Returns once whatever was asked of the cache or the backdrop has been
// answered and the answers have arrived.
void settleBackdrop(const ThumbnailCache& cache, const ViewerBackdrop* backdrop = nullptr)
{
    ASSERT_TRUE(waitUntilQuiet([&] { return cache.isIdle() && (!backdrop || backdrop->isIdle()); }));
}

QImage shot(ViewerBackdrop& backdrop)
{
    QImage image(backdrop.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    backdrop.paintArea(painter, backdrop.rect());
    return image;
}

class ViewerBackdropTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ThumbnailCache> cache;
    std::unique_ptr<ViewerBackdrop> backdrop;

    void SetUp() override
    {
        cache = std::make_unique<ThumbnailCache>(dir.filePath(QStringLiteral("cache")));
        backdrop = std::make_unique<ViewerBackdrop>(*cache);
        backdrop->resize(640, 400);
    }
};

} // namespace

TEST_F(ViewerBackdropTest, ClassicIsItsPlainColourEvenForImages)
{
    backdrop->setRecord(photo(dir.filePath(QStringLiteral("a.jpg")), Qt::red, Qt::blue));
    settleBackdrop(*cache, backdrop.get());
    EXPECT_TRUE(backdrop->isUniform());
    EXPECT_TRUE(backdrop->wash().isNull());
    const QImage image = shot(*backdrop);
    EXPECT_EQ(image.pixelColor(10, 10), image.pixelColor(630, 390));
    EXPECT_EQ(image.pixelColor(10, 10), LumvexTheme::color(LumvexTheme::Token::viewerBackground, backdrop->palette()));
}

TEST_F(ViewerBackdropTest, AuroraWashesWithTheBlurredThumbnailOfTheShownVersion)
{
    ActiveKind aurora(ThemeKind::aurora);
    const ImageRecord first = photo(dir.filePath(QStringLiteral("a.jpg")), QColor(230, 40, 40), QColor(40, 40, 230));
    backdrop->setRecord(first);
    ASSERT_TRUE(waitUntil([&] { return !backdrop->wash().isNull(); }));
    EXPECT_FALSE(backdrop->isUniform());
    EXPECT_FALSE(backdrop->wash().hasAlphaChannel());
    EXPECT_LE(std::max(backdrop->wash().width(), backdrop->wash().height()), ViewerBackdrop::thumbnailPixelSize);
    // Reddish at the top, bluish at the bottom, softened by the veil; the
    // clamped edges keep colour right up to the border.
    const QImage image = shot(*backdrop);
    const QColor top = image.pixelColor(320, 2), bottom = image.pixelColor(320, 397);
    EXPECT_GT(top.red(), top.blue() + 40) << top.name().toStdString();
    EXPECT_GT(bottom.blue(), bottom.red() + 40) << bottom.name().toStdString();

    // The same file rewritten is another version: washed again.
    const QImage before = backdrop->wash();
    const QString path = first.path;
    ImageRecord second = photo(path, QColor(40, 200, 40), QColor(40, 200, 40));
    second.modifiedAt = first.modifiedAt + 10;
    backdrop->setRecord(second);
    ASSERT_TRUE(waitUntil([&] { return backdrop->wash().cacheKey() != before.cacheKey(); }));
    const QColor green = shot(*backdrop).pixelColor(320, 200);
    EXPECT_GT(green.green(), green.red() + 40);

    // Back to the first version: from the wash cache, in the same turn.
    backdrop->setRecord(first);
    EXPECT_EQ(backdrop->wash().cacheKey(), before.cacheKey());

    // A video has no wash: the wall under the veil.
    ImageRecord video = recordAt(dir.filePath(QStringLiteral("clip.mp4")));
    backdrop->setRecord(video);
    EXPECT_TRUE(backdrop->wash().isNull());
    EXPECT_TRUE(backdrop->isUniform());
}

TEST_F(ViewerBackdropTest, ThumbnailImageLoadsAgainOnlyForAnotherVersion)
{
    ThumbnailImageView view(*cache, 64, ThumbnailImageView::ContentMode::fill);
    const ImageRecord r = photo(dir.filePath(QStringLiteral("b.jpg")), Qt::red, Qt::blue);
    int changes = 0;
    QObject::connect(&view, &ThumbnailImageView::imageChanged, [&] { ++changes; });
    view.setRecord(r);
    ASSERT_TRUE(waitUntil([&] { return !view.image().isNull(); }));
    EXPECT_EQ(std::max(view.image().width(), view.image().height()), 64);
    view.setRecord(r); // the same record again: nothing
    settleBackdrop(*cache);
    EXPECT_EQ(changes, 1);
    // A file without a thumbnail shows nothing.
    writeFile(dir.filePath(QStringLiteral("broken.jpg")), "\xff\xd8 nope");
    view.setRecord(recordAt(dir.filePath(QStringLiteral("broken.jpg"))));
    ASSERT_TRUE(waitUntil([&] { return view.image().isNull(); }));
}
