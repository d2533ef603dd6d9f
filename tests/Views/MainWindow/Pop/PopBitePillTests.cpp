#include "Views/MainWindow/Pop/PopBitePill.h"

#include <gtest/gtest.h>

TEST(PopBitePill, SquareTrailingEndRoundLeadingEnd)
{
    struct Case {
        const char* name;
        QRectF rect;
    };
    const Case cases[] = {
        {"row", QRectF(0, 0, 200, 28)},
        {"moved off the origin", QRectF(12.5, 40, 120, 20)},
        {"barely wider than tall", QRectF(3, 3, 30, 28)},
    };
    for (const Case& c : cases) {
        const QPainterPath path = PopBitePill::path(c.rect);
        const QRectF r = c.rect;
        const qreal e = 0.5; // just inside an edge
        EXPECT_EQ(path.boundingRect(), r) << c.name;
        // The trailing corners are square: filled right up to them.
        EXPECT_TRUE(path.contains(QPointF(r.right() - e, r.top() + e))) << c.name;
        EXPECT_TRUE(path.contains(QPointF(r.right() - e, r.bottom() - e))) << c.name;
        // The leading corners are cut by the half circle, whose far point
        // touches the leading edge half-way down.
        EXPECT_FALSE(path.contains(QPointF(r.left() + e, r.top() + e))) << c.name;
        EXPECT_FALSE(path.contains(QPointF(r.left() + e, r.bottom() - e))) << c.name;
        EXPECT_TRUE(path.contains(QPointF(r.left() + e, r.center().y()))) << c.name;
        // The arc has radius h/2: a point at 45 degrees just inside it is
        // filled, one just outside is not.
        const qreal radius = r.height() / 2;
        const QPointF centre(r.left() + radius, r.center().y());
        const qreal d = radius / std::sqrt(2.0);
        EXPECT_TRUE(path.contains(centre + QPointF(-d + e, -d + e))) << c.name;
        EXPECT_FALSE(path.contains(centre + QPointF(-d - e, -d - e))) << c.name;
    }
}

TEST(PopBitePill, DegenerateRectangles)
{
    EXPECT_TRUE(PopBitePill::path(QRectF()).isEmpty());
    EXPECT_TRUE(PopBitePill::path(QRectF(0, 0, 0, 20)).isEmpty());
    // Narrower than its height: the leading half circle stays whole rather
    // than folding back over itself.
    const QPainterPath narrow = PopBitePill::path(QRectF(0, 0, 6, 20));
    EXPECT_EQ(narrow.boundingRect(), QRectF(0, 0, 10, 20));
    EXPECT_TRUE(narrow.contains(QPointF(9.5, 10)));
}
