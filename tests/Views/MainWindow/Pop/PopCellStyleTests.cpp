#include "Views/MainWindow/Pop/PopCellStyle.h"

#include "App/Theme/PopPalette.h"
#include "App/Theme/ThumbnailCellLook.h"

#include <gtest/gtest.h>

namespace {

ThumbnailCellLook::Tag selectedTag()
{
    const ThumbnailCellLook look = ThumbnailCellLook::make(ThemeKind::pop, true, false, QPalette());
    return *look.tag;
}

} // namespace

TEST(PopCellStyle, TagImageSizePerPixelRatio)
{
    const ThumbnailCellLook::Tag tag = selectedTag();
    ASSERT_FALSE(tag.text.isEmpty());
    const QImage one = PopCellStyle::tagImage(tag, 1);
    // Whole points wide: the text's width rounded up, plus 16; 18 high.
    ASSERT_GT(one.width(), 16 + 10);
    EXPECT_EQ(one.height(), 18);
    EXPECT_EQ(one.devicePixelRatio(), 1);
    const QSizeF points = one.deviceIndependentSize();
    for (const qreal dpr : {1.5, 2.0, 3.0}) {
        const QImage image = PopCellStyle::tagImage(tag, dpr);
        EXPECT_EQ(image.devicePixelRatio(), dpr) << dpr;
        EXPECT_EQ(image.size(), (points * dpr).toSize()) << dpr;
        EXPECT_EQ(image.deviceIndependentSize(), points) << dpr;
    }
    // Drawn as the rounded plate: the corners are clear, the leading inside
    // is the tag's colour under a white outline.
    const QImage two = PopCellStyle::tagImage(tag, 2).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(two.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(two.pixelColor(two.width() - 1, two.height() - 1).alpha(), 0);
    EXPECT_EQ(two.pixelColor(1, two.height() / 2), QColor(Qt::white));
    EXPECT_EQ(two.pixelColor(8, two.height() / 2), PopPalette::selectedTag());
}

TEST(PopCellStyle, TagImageDrawnOncePerPixelRatio)
{
    const ThumbnailCellLook::Tag tag = selectedTag();
    const QImage first = PopCellStyle::tagImage(tag, 1.25);
    const int drawn = PopCellStyle::tagImagesDrawn();
    EXPECT_EQ(PopCellStyle::tagImage(tag, 1.25).cacheKey(), first.cacheKey());
    EXPECT_EQ(PopCellStyle::tagImagesDrawn(), drawn);
    PopCellStyle::tagImage(tag, 1.75);
    EXPECT_EQ(PopCellStyle::tagImagesDrawn(), drawn + 1);
    PopCellStyle::tagImage(tag, 1.75);
    EXPECT_EQ(PopCellStyle::tagImagesDrawn(), drawn + 1);
}

TEST(PopCellStyle, TagSitsAtTheTopRightCorner)
{
    const ThumbnailCellLook::Tag tag = selectedTag();
    const QRectF tile(100, 50, 120, 144);
    const QSizeF size(60, 18);
    EXPECT_EQ(PopCellStyle::tagRect(tile, size, tag), QRectF(220 - 60 - 2, 50 + 1, 60, 18));
}
