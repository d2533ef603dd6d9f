/*
 * Checks the drawing pieces of a navigation row without opening a window: first the background
 * path and content colour for five combinations of selected, hovered and drop-targeted, then the
 * recolouring of a pixmap into one tint. The first test makes a new chrome for each case and
 * probes its path by bounding rectangle and corner points. The second sends a tiny image with
 * opaque, half and clear pixels through the recolouring and reads the result back pixel by pixel.
 */
#include "Views/MainWindow/Pop/PopNavRowChrome.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

// Which state wins is NavRowLook's table; here, the shapes each state draws.
TEST(PopNavRowChrome, BackgroundShapePerState)
{
    const QRectF row(6, 100, 200, 28);
    // Half a unit in from a corner: (205.5, 100.5) lies inside the row's rectangle but outside a
    // rounded corner, so containment tells round from square.
    const qreal e = 0.5;
    enum class Shape { none, bitePill, capsule };
    struct Case {
        const char* name;
        bool selected, hovered, dropTargeted;
        Shape shape;
    };
    const Case cases[] = {
        {"plain", false, false, false, Shape::none},
        {"hovered", false, true, false, Shape::capsule},
        {"drop target", false, true, true, Shape::capsule},
        {"selected", true, false, false, Shape::bitePill},
        {"selected drop target keeps the pill", true, true, true, Shape::bitePill},
    };
    for (const Case& c : cases) {
        const PopNavRowChrome chrome(c.selected, c.hovered, c.dropTargeted);
        const QPainterPath shape = chrome.backgroundShape(row);
        switch (c.shape) {
        case Shape::none:
            EXPECT_TRUE(shape.isEmpty()) << c.name;
            break;
        case Shape::capsule:
            EXPECT_EQ(shape.boundingRect(), row) << c.name;
            EXPECT_FALSE(shape.contains(QPointF(row.right() - e, row.top() + e))) << c.name;
            EXPECT_FALSE(shape.contains(QPointF(row.left() + e, row.top() + e))) << c.name;
            break;
        case Shape::bitePill:
            // Square and 6 beyond the row's trailing edge, round at the leading end.
            EXPECT_EQ(shape.boundingRect(), row.adjusted(0, 0, PopNavRowChrome::pillOverhang, 0)) << c.name;
            EXPECT_TRUE(shape.contains(QPointF(row.right() + 6 - e, row.top() + e))) << c.name;
            EXPECT_FALSE(shape.contains(QPointF(row.left() + e, row.top() + e))) << c.name;
            break;
        }
        const QColor accent(0x0A, 0x84, 0xFF);
        // Selection alone decides the colour: hovered and drop-target capsules keep white content,
        // like the plain row.
        EXPECT_EQ(chrome.contentColor(accent), c.selected ? accent : QColor(Qt::white)) << c.name;
    }
}

TEST(PopNavRowChrome, SilhouetteKeepsCoverageAndDropsColour)
{
    QImage image(4, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setPixelColor(0, 0, QColor(200, 30, 30));      // opaque red
    image.setPixelColor(1, 0, QColor(30, 200, 30, 128)); // half green
    QPixmap content = QPixmap::fromImage(image);
    content.setDevicePixelRatio(2);

    const QColor tint(0x3B, 0x47, 0xE0);
    const QPixmap shape = PopNavRowChrome::silhouette(content, tint);
    const QImage out = shape.toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(out.size(), image.size());
    EXPECT_EQ(shape.devicePixelRatio(), 2);
    EXPECT_EQ(out.pixelColor(0, 0), tint);
    EXPECT_EQ(out.pixelColor(1, 0).alpha(), 128);
    // Premultiplied storage rounds: blue 224 at alpha 128 is kept as 112 and reads back as about
    // 223, hence the tolerance.
    EXPECT_NEAR(out.pixelColor(1, 0).blue(), tint.blue(), 2);
    EXPECT_EQ(out.pixelColor(2, 0).alpha(), 0);
    // The source is left as it was (it is a cached pixmap).
    EXPECT_EQ(content.toImage().pixelColor(0, 0), QColor(200, 30, 30));
}
