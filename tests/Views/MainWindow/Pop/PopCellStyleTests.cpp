/*
 * Checks the drawing of a thumbnail cell's tag and tile at several device pixel ratios: sizes,
 * single pixels, placement and reuse of images already drawn. The inputs come from
 * ThumbnailCellLook::make, so plates, cards and tags are the ones the theme yields. One test
 * paints a tile layer by layer and again through the kept images, then compares the two results
 * pixel by pixel. The draw counters carry over from one test to the next, so the tests compare
 * them with a value read earlier and not with fixed totals.
 */
#include "Views/MainWindow/Pop/PopCellStyle.h"

#include "App/Theme/PopPalette.h"
#include "App/Theme/ThumbnailCellLook.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Returns a copy, because the look it is taken from dies with the function. The dereference relies
// on a selected pop look having a tag.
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
    // Whole points wide: the text's width rounded up, plus 16; 22 high.
    ASSERT_GT(one.width(), 16 + 10);
    EXPECT_EQ(one.height(), 22);
    EXPECT_EQ(one.devicePixelRatio(), 1);
    // At ratio 1 points and pixels are the same, so this size is the reference for the other
    // ratios: the 22 points of height must become 33 pixels at 1.5, 44 at 2 and 66 at 3.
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
    // Pixel 8 at ratio 2 lies 4 points in: past the outline, and it has to stay left of the text
    // for the plain fill colour to show.
    EXPECT_EQ(two.pixelColor(8, two.height() / 2), PopPalette::selectedTag());
}

TEST(PopCellStyle, TagImageDrawnOncePerPixelRatio)
{
    const ThumbnailCellLook::Tag tag = selectedTag();
    const QImage first = PopCellStyle::tagImage(tag, 1.25);
    const int drawn = PopCellStyle::tagImagesDrawn();
    // Copies of a QImage share their cache key while neither is changed, so equal keys mean the
    // same stored image came back, not a second one with equal pixels.
    EXPECT_EQ(PopCellStyle::tagImage(tag, 1.25).cacheKey(), first.cacheKey());
    EXPECT_EQ(PopCellStyle::tagImagesDrawn(), drawn);
    // This ratio must not have been asked for earlier in the process for this tag, or the count
    // would not rise. The other tests here use different ratios.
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
    // The tile's right edge is at 100 + 120 = 220, so the tag starts at x = 158, 2 points short of
    // that edge, and at y = 51, 1 point below the top.
    EXPECT_EQ(PopCellStyle::tagRect(tile, size, tag), QRectF(220 - 60 - 2, 50 + 1, 60, 18));
}

namespace {

// The largest difference of any channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    // 8-bit channels differ by 255 at most, so the 256 for unequal sizes fails every limit a
    // caller could sensibly set.
    if (x.size() != y.size())
        return 256;
    int most = 0;
    for (int row = 0; row < x.height(); ++row) {
        // The cast is valid because both copies were converted to a format holding one 32-bit QRgb
        // per pixel.
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            most = std::max({most, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                             std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
        }
    }
    return most;
}

// An area of 240 by 240 points in device pixels, 480 by 480 at ratio 2. A new QImage holds
// undefined pixels, so the fill is needed before anything is blended over it or compared.
QImage ground(qreal dpr)
{
    QImage image((QSizeF(240, 240) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(PopPalette::cream(false));
    return image;
}

} // namespace

// A tile drawn from the kept images looks as one painted layer by layer on
// the ground: plate, card, square or folder icon and the turned tag, at both
// ratios, for a file, a selected file and a folder card of a fractional width.
TEST(PopCellStyle, KeptImagesLookAsThePaintedLayers)
{
    // The cases point to these two looks, which therefore have to outlive the loops. Both need a
    // plate and a card, since these are dereferenced for every case; only the tag is tested first.
    const ThumbnailCellLook plain = ThumbnailCellLook::make(ThemeKind::pop, false, false, QPalette());
    const ThumbnailCellLook selected = ThumbnailCellLook::make(ThemeKind::pop, true, false, QPalette());
    struct Case {
        const char* name;
        const ThumbnailCellLook* look;
        QSizeF size;
        bool square;
        bool icon;
    } cases[] = {
        {"file", &plain, {120, 144}, true, false},
        {"selected file", &selected, {120, 144}, true, false},
        {"folder card, fractional width", &selected, {171.4, 205.68}, false, true},
    };
    for (const qreal dpr : {1.0, 2.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dpr == 1 ? " @1" : " @2"));
            // The largest tile ends at 37 + 171.4 = 208.4 across and 21 + 205.68 = 226.68 down,
            // inside the 240-point ground.
            const QRectF tile(QPointF(37, 21), c.size);
            // Relative to the tile's corner, as the icon's rectangle is: a 120-point tile gets a
            // 108-point square inset by 6. The layered painting has to translate both to the tile,
            // while drawBase receives them untranslated.
            const QRectF square = c.square ? QRectF(QPointF(6, 6), QSizeF(c.size.width() - 12, c.size.width() - 12))
                                           : QRectF();
            const std::optional<PopCellStyle::Base::Icon> icon =
                c.icon ? std::optional(PopCellStyle::Base::Icon{QRectF(QPointF(20.3, 20.3), QSizeF(90.7, 90.7)),
                                                                FolderIcon::Style::systemBlue, false})
                       : std::nullopt;
            QImage painted = ground(dpr);
            {
                // The inner block ends the painter before the image is read for the comparison.
                QPainter p(&painted);
                p.setRenderHint(QPainter::Antialiasing);
                PopCellStyle::paintPlate(p, tile, *c.look->plate);
                PopCellStyle::paintCard(p, tile, *c.look->card);
                if (c.square) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(c.look->thumbnailBackground);
                    p.drawRoundedRect(square.translated(tile.topLeft()), c.look->thumbnailRadius,
                                      c.look->thumbnailRadius);
                }
                if (icon) {
                    p.setRenderHint(QPainter::SmoothPixmapTransform);
                    FolderIcon::draw(p, icon->rect.translated(tile.topLeft()), icon->style, icon->dark);
                    // Switched off again so that the tag is painted under the same hints as in the
                    // second pass, where the test sets only antialiasing.
                    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
                }
                if (c.look->tag)
                    PopCellStyle::paintTag(p, tile, *c.look->tag, dpr);
            }
            QImage kept = ground(dpr);
            {
                QPainter p(&kept);
                p.setRenderHint(QPainter::Antialiasing);
                // The base carries the tile's size but not its position, which is passed
                // separately; that lets one image serve tiles in different places.
                PopCellStyle::drawBase(p, tile,
                                       {c.size, *c.look->plate, *c.look->card, square, c.look->thumbnailBackground,
                                        c.look->thumbnailRadius, dpr, icon});
                if (c.look->tag)
                    PopCellStyle::drawTurnedTag(p, tile, *c.look->tag, dpr);
            }
            // Rounding of the blends only.
            EXPECT_LE(largestDifference(painted, kept), 2);
        }
    }
}

// One image per look, size and ratio, however many tiles show it; another
// colour or size draws another.
TEST(PopCellStyle, KeptImagesDrawnOncePerLook)
{
    const ThumbnailCellLook look = ThumbnailCellLook::make(ThemeKind::pop, true, false, QPalette());
    // No square and no icon, so the image holds just the plate and the card.
    const PopCellStyle::Base base{{130, 156}, *look.plate, *look.card, {}, {}, 0, 1.5};
    QImage canvas = ground(1.5);
    QPainter p(&canvas);
    const int before = PopCellStyle::cellImagesDrawn();
    for (int column = 0; column < 4; ++column) {
        // The steps give left edges at 10.4, 147.7, 285 and 422.3, so the fractional offset
        // changes between tiles and must not cause another drawing. The last two lie beyond the
        // canvas, which doesn't matter as only the counter is checked.
        const QRectF tile(QPointF(10.4 + column * 137.3, 10), base.size);
        PopCellStyle::drawBase(p, tile, base);
        PopCellStyle::drawTurnedTag(p, tile, *look.tag, 1.5);
    }
    // One image for the base and one for the turned tag, shared by all four tiles.
    EXPECT_EQ(PopCellStyle::cellImagesDrawn(), before + 2);
    PopCellStyle::Base recoloured = base;
    recoloured.card.fill = PopPalette::tile(2, false);
    PopCellStyle::drawBase(p, QRectF(QPointF(10, 10), base.size), recoloured);
    PopCellStyle::Base wider = base;
    wider.size.setWidth(140);
    PopCellStyle::drawBase(p, QRectF(QPointF(10, 10), wider.size), wider);
    // Each changed copy differs from the base in one field, the card's fill or the width, and adds
    // one image. The tag is not drawn again, so the total is 2 + 2.
    EXPECT_EQ(PopCellStyle::cellImagesDrawn(), before + 4);
}
