#include "Views/Common/ShadowCache.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

namespace {

QImage paintShadow(const QRectF& shape, qreal radius, qreal blur, QPointF offset = {}, qreal dpr = 1)
{
    QImage image((QSizeF(400, 300) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ShadowCache::paint(p, shape, radius, blur, QColor(0, 0, 0, 255), offset);
    return image;
}

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

// One blur per radius, blur, colour and ratio, whatever the shape's size.
TEST(ShadowCache, BlursEachKindOnce)
{
    ShadowCache::clear();
    paintShadow(QRectF(50, 50, 200, 100), 16, 15);
    paintShadow(QRectF(60, 40, 300, 220), 16, 15);
    EXPECT_EQ(ShadowCache::cachedCount(), 1);
    paintShadow(QRectF(60, 40, 300, 220), 16, 15, {}, 2);
    paintShadow(QRectF(60, 40, 300, 220), 14, 15);
    EXPECT_EQ(ShadowCache::cachedCount(), 3);
    const ShadowCache::Patch& patch = ShadowCache::ninePatch(16, 15, Qt::black, 1);
    EXPECT_EQ(patch.image.width(), 2 * patch.corner + 1);
    EXPECT_GE(patch.margin, 22); // three sigmas of a 15 px blur
}

// A stretched shadow has no seams: the edge's profile is the same next to
// the corner piece and in the middle, and it fades from the shape outwards.
TEST(ShadowCache, StretchedShadowIsSmoothAndSoft)
{
    ShadowCache::clear();
    const QRectF shape(100, 80, 200, 140);
    const QImage image = paintShadow(shape, 16, 12, QPointF(0, 10));
    const int midX = 200;
    // Moved 10 down: the top edge lies at y 90.
    for (int y : {70, 80, 90, 100}) {
        for (int x : {150, 170, 230, 250})
            EXPECT_NEAR(alphaAt(image, x, y), alphaAt(image, midX, y), 2) << x << "," << y;
    }
    EXPECT_EQ(alphaAt(image, midX, 40), 0);
    EXPECT_LT(alphaAt(image, midX, 75), alphaAt(image, midX, 90));
    EXPECT_LT(alphaAt(image, midX, 90), alphaAt(image, midX, 110));
    EXPECT_GT(alphaAt(image, midX, 150), 250);
    // About half strength on the outline itself.
    EXPECT_NEAR(alphaAt(image, midX, 90), 128, 25);
    // Symmetric left and right.
    EXPECT_NEAR(alphaAt(image, 95, 160), alphaAt(image, 304, 160), 2);
}

// A shape smaller than a nine-patch's corners still gets its whole shadow,
// and a capsule's radius is bounded by its height.
TEST(ShadowCache, SmallShapesAndCapsules)
{
    ShadowCache::clear();
    const QImage small = paintShadow(QRectF(190, 140, 20, 20), 4, 12);
    EXPECT_GT(alphaAt(small, 200, 150), 100);
    EXPECT_GT(alphaAt(small, 200, 164), 0);
    EXPECT_EQ(alphaAt(small, 200, 190), 0);

    const QImage capsule = paintShadow(QRectF(100, 130, 200, 42), 100, 12);
    EXPECT_GT(alphaAt(capsule, 200, 151), 200);
    // The round end: less shadow at the corner than at the straight edge.
    EXPECT_LT(alphaAt(capsule, 101, 131), alphaAt(capsule, 200, 131));
}

// The middle of a large shadow is the nine-patch's middle pixel stretched:
// whatever lies under it, at each ratio and colour, the shadow gives those
// very pixels, to its edges.
TEST(ShadowCache, MiddleIsTheStretchedMiddlePixel)
{
    const QColor grounds[] = {Qt::transparent, QColor(40, 90, 200), QColor(250, 240, 230, 140)};
    const QColor colours[] = {QColor(0, 0, 0, 36), QColor(255, 120, 40, 115), QColor(30, 200, 90, 3)};
    for (qreal dpr : {1.0, 1.5, 2.0}) {
        for (const QPointF& at : {QPointF(40, 30), QPointF(40.5, 30.25)}) {
            for (const QColor& ground : grounds) {
                for (const QColor& colour : colours) {
                    SCOPED_TRACE(testing::Message() << dpr << " at " << at.x() << "," << at.y() << " on "
                                                    << ground.name(QColor::HexArgb).toStdString() << " of "
                                                    << colour.name(QColor::HexArgb).toStdString());
                    const QRectF shape(at, QSizeF(300, 220));
                    QImage shadow((QSizeF(400, 300) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
                    shadow.setDevicePixelRatio(dpr);
                    shadow.fill(ground);
                    QImage expected = shadow;
                    {
                        QPainter p(&shadow);
                        p.setRenderHint(QPainter::Antialiasing);
                        ShadowCache::paint(p, shape, 16, 15, colour, QPointF(0, 10));
                    }
                    const ShadowCache::Patch& patch = ShadowCache::ninePatch(16, 15, colour, dpr);
                    const qreal corner = patch.corner / dpr;
                    const QRectF outer = shape.translated(0, 10).adjusted(-patch.margin / dpr, -patch.margin / dpr,
                                                                          patch.margin / dpr, patch.margin / dpr);
                    const QRectF middle = outer.adjusted(corner, corner, -corner, -corner);
                    {
                        QPainter p(&expected);
                        p.setRenderHint(QPainter::Antialiasing);
                        p.drawImage(middle, patch.image, QRectF(patch.corner, patch.corner, 1, 1));
                    }
                    // Inside the middle piece, device pixels; off whole
                    // pixels or at a fractional ratio, its rim is shared
                    // with the edge pieces.
                    const bool whole = dpr == std::floor(dpr) && at.x() == std::floor(at.x())
                                       && at.y() == std::floor(at.y());
                    const QRect inside = QRectF(middle.topLeft() * dpr, middle.size() * dpr)
                                             .toAlignedRect()
                                             .adjusted(whole ? 0 : 1, whole ? 0 : 1, whole ? 0 : -1, whole ? 0 : -1);
                    int differing = 0;
                    for (int y = inside.top(); y <= inside.bottom(); ++y) {
                        for (int x = inside.left(); x <= inside.right(); ++x)
                            differing += shadow.pixel(x, y) != expected.pixel(x, y);
                    }
                    EXPECT_EQ(differing, 0);
                }
            }
        }
    }
}

// Every piece is the nine-patch's piece stretched, whatever bands the tall
// pieces are drawn in: the shadow is the same as one drawn piece by piece,
// and painted only within a clip it is the same there.
TEST(ShadowCache, BandedPiecesMatchThePatchAndAClip)
{
    const QColor colour(0, 0, 0, 36);
    for (qreal dpr : {1.0, 1.5, 2.0}) {
        for (const QPointF& at : {QPointF(40, 30), QPointF(40.5, 30.25)}) {
            SCOPED_TRACE(testing::Message() << dpr << " at " << at.x() << "," << at.y());
            const QRectF shape(at, QSizeF(300, 220));
            QImage ground((QSizeF(400, 300) * dpr).toSize(), QImage::Format_RGB32);
            ground.setDevicePixelRatio(dpr);
            ground.fill(QColor(200, 180, 240));
            QImage shadow = ground;
            {
                QPainter p(&shadow);
                ShadowCache::paint(p, shape, 16, 15, colour, QPointF(0, 10));
            }

            QImage expected = ground;
            {
                const ShadowCache::Patch& patch = ShadowCache::ninePatch(16, 15, colour, dpr);
                const qreal corner = patch.corner / dpr, reach = patch.margin / dpr;
                const QRectF outer = shape.translated(0, 10).adjusted(-reach, -reach, reach, reach);
                const qreal xs[] = {outer.left(), outer.left() + corner, outer.right() - corner};
                const qreal ys[] = {outer.top(), outer.top() + corner, outer.bottom() - corner};
                const qreal ws[] = {corner, outer.width() - 2 * corner, corner};
                const qreal hs[] = {corner, outer.height() - 2 * corner, corner};
                const int c = patch.corner;
                const int ss[] = {0, c, c + 1}, sl[] = {c, 1, c};
                QPainter p(&expected);
                for (int row = 0; row < 3; ++row) {
                    for (int col = 0; col < 3; ++col)
                        p.drawImage(QRectF(xs[col], ys[row], ws[col], hs[row]), patch.image,
                                    QRectF(ss[col], ss[row], sl[col], sl[row]));
                }
            }
            // (Off whole pixels or at a fractional ratio the middle is a
            // fill whose rim the edge pieces share: see above.)
            const bool whole = dpr == std::floor(dpr) && at.x() == std::floor(at.x()) && at.y() == std::floor(at.y());
            if (whole) {
                int differing = 0;
                for (int y = 0; y < shadow.height(); ++y) {
                    for (int x = 0; x < shadow.width(); ++x)
                        differing += shadow.pixel(x, y) != expected.pixel(x, y);
                }
                EXPECT_EQ(differing, 0);
            }

            // Within a clip: the same pixels there, nothing outside.
            for (const QRect& clip : {QRect(10, 200, 380, 60), QRect(300, 0, 60, 300), QRect(120, 100, 100, 80)}) {
                SCOPED_TRACE(testing::Message() << "within " << clip.x() << "," << clip.y());
                QImage part = ground;
                {
                    QPainter p(&part);
                    p.setClipRect(clip);
                    ShadowCache::paint(p, shape, 16, 15, colour, QPointF(0, 10), QRectF(clip));
                }
                const QRect device(QPointF(clip.topLeft() * dpr).toPoint(), (QSizeF(clip.size()) * dpr).toSize());
                int wrong = 0;
                for (int y = 0; y < part.height(); ++y) {
                    for (int x = 0; x < part.width(); ++x) {
                        const QRgb want = device.contains(x, y) ? shadow.pixel(x, y) : ground.pixel(x, y);
                        wrong += part.pixel(x, y) != want;
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}
