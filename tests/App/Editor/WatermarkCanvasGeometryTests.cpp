/*
 * Checks the canvas geometry of watermark layers with plain numbers, without a window or image
 * files. Layers store percentages, and the functions under test turn them into canvas points and
 * back, so the expected values are worked out by hand for small round canvases. Text and logo
 * sizes go through layerSize, which takes a cache and a table of logo ratios from the caller.
 * Marquee and hit tests take a size function instead, so those tests can give each layer a fixed
 * box. Rotation turns a box about its centre, clockwise on screen, and the handle, resize and
 * bounds tests rely on that.
 */
#include "App/Editor/WatermarkCanvasGeometry.h"

#include "Editing/FontResolver.h"
#include "Editing/TextGlyphs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace G = WatermarkCanvasGeometry;

namespace {

// With the top-left anchor the offsets give the corner of the unturned box directly: 50 and 50 on
// a 600 × 400 canvas put it at (300, 200). Other anchors would change the hand-worked points in
// the tests below. Each call makes a new id, so two layers never share a cache entry or a
// selection.
WatermarkLayer layerAt(WatermarkLayerKind kind, double x, double y, double size, double rotation = 0)
{
    WatermarkLayer l;
    l.id = QUuid::createUuid();
    l.kind = kind;
    l.anchor = WatermarkAnchor::topLeft;
    l.offsetXPercent = x;
    l.offsetYPercent = y;
    l.sizePercent = size;
    l.rotation = rotation;
    if (kind == WatermarkLayerKind::text)
        l.text = QStringLiteral("水印 Mark");
    else
        l.imagePath = QStringLiteral("/logos/logo.png");
    return l;
}

// Gives the expected text size by measuring with the same font lookup and glyph bounds, so the
// tests hold whatever fonts the machine has. Both sides are raised to at least 1, as layerSize is
// expected to do.
QSizeF glyphSize(const QString& font, double pixelSize, const QString& text)
{
    const QRectF b = TextGlyphs::glyphBounds(TextGlyphs::sized(FontResolver::resolve(font), pixelSize), text);
    return {std::max(b.width(), 1.0), std::max(b.height(), 1.0)};
}

} // namespace

TEST(WatermarkCanvasGeometry, FittedSizeKeepsTheRatioWithinTheColumn)
{
    struct Case {
        QSizeF image, container, expected;
    };
    // The smaller of the two side ratios decides: 4000 × 3000 in 600 × 600 gives 0.15 and 0.2, so
    // the scale is 0.15 and the result 600 × 450. A zero or negative side in either size gives 0 ×
    // 0, not a division by zero or a negative size.
    const Case cases[] = {
        {{4000, 3000}, {600, 600}, {600, 450}},
        {{3000, 4000}, {600, 600}, {450, 600}},
        {{1000, 1000}, {800, 400}, {400, 400}},
        {{0, 3000}, {600, 600}, {0, 0}},
        {{4000, 3000}, {600, 0}, {0, 0}},
        {{4000, 3000}, {-5, 600}, {0, 0}},
    };
    for (const Case& c : cases) {
        const QSizeF fitted = G::fittedSize(c.image, c.container);
        EXPECT_NEAR(fitted.width(), c.expected.width(), 1e-9) << c.image.width() << "x" << c.image.height();
        EXPECT_NEAR(fitted.height(), c.expected.height(), 1e-9);
    }
}

// Text is measured at sizePercent of the canvas height, never below 1 point;
// logos take sizePercent of the width with their ratio; an unknown ratio is square.
TEST(WatermarkCanvasGeometry, LayerSizesFollowTheRendererAtCanvasScale)
{
    TextLayerSizeCache cache;
    // The ratio is height divided by width, so 0.5 means a logo twice as wide as it is high.
    const QHash<QString, double> aspects{{QStringLiteral("/logos/logo.png"), 0.5}};

    WatermarkLayer text = layerAt(WatermarkLayerKind::text, 0, 0, 8);
    text.fontName = QStringLiteral("NoSuchFont-Bold");
    // 8 percent of the height 450 is 36; the canvas width plays no part for text.
    EXPECT_EQ(G::layerSize(text, {600, 450}, cache, aspects), glyphSize(text.fontName, 36, text.text));
    // 8 percent of 10 would be 0.8, which is raised to 1.
    EXPECT_EQ(G::layerSize(text, {600, 10}, cache, aspects), glyphSize(text.fontName, 1, text.text));

    // Empty text is measured as a space, and every box is at least 1 × 1.
    WatermarkLayer empty = text;
    // The cache is looked up by layer id, so a new id keeps the blank text apart from the entry of
    // the layer it was copied from.
    empty.id = QUuid::createUuid();
    empty.text.clear();
    const QSizeF blank = G::layerSize(empty, {600, 450}, cache, aspects);
    EXPECT_GE(blank.width(), 1);
    EXPECT_GE(blank.height(), 1);

    WatermarkLayer logo = layerAt(WatermarkLayerKind::image, 0, 0, 20);
    // 20 percent of the width 600 is 120, and 120 × 0.5 gives the height 60.
    EXPECT_EQ(G::layerSize(logo, {600, 450}, cache, aspects), QSizeF(120, 60));
    logo.imagePath = QStringLiteral("/logos/unknown.png");
    EXPECT_EQ(G::layerSize(logo, {600, 450}, cache, aspects), QSizeF(120, 120));
    logo.sizePercent = 0.05;
    // 0.05 percent of 600 is 0.3, so both sides are raised to 1.
    EXPECT_EQ(G::layerSize(logo, {600, 450}, cache, aspects), QSizeF(1, 1));

    // Stored sizes far out of range stay finite and bounded.
    for (double wild : {1e9, std::nan(""), -1e9}) {
        // A new layer for each value has its own id, so no size can come from the cache entry of
        // the value before.
        WatermarkLayer huge = layerAt(WatermarkLayerKind::text, 0, 0, wild);
        const QSizeF t = G::layerSize(huge, {600, 450}, cache, aspects);
        EXPECT_TRUE(std::isfinite(t.width()) && std::isfinite(t.height())) << wild;
        // The text limit is 4800, twice the 2400 allowed for a logo's width, since glyph bounds
        // need not equal the font size. These comparisons also fail for NaN, so they catch a NaN
        // that gets through.
        EXPECT_LE(t.height(), 4 * 600 * 2) << wild;
        logo.sizePercent = wild;
        const QSizeF l = G::layerSize(logo, {600, 450}, cache, aspects);
        EXPECT_LE(l.width(), 2400) << wild;
        EXPECT_GE(l.width(), 1) << wild;
    }
}

TEST(WatermarkCanvasGeometry, TheTextCacheMeasuresAgainOnlyWhenItsKeyChanges)
{
    // measurements() counts real glyph measurements, so a call answered from the cache leaves it
    // unchanged.
    TextLayerSizeCache cache;
    WatermarkLayer text = layerAt(WatermarkLayerKind::text, 10, 10, 8);
    G::layerSize(text, {600, 450}, cache, {});
    EXPECT_EQ(cache.measurements(), 1);

    // Position, rotation, opacity and colour do not change the glyph bounds. If one of them were
    // part of the key, dragging a layer would measure its text again at each step.
    text.offsetXPercent = 60;
    text.rotation = 45;
    text.opacity = 20;
    text.colorHex = QStringLiteral("#000000");
    G::layerSize(text, {600, 450}, cache, {});
    G::layerSize(text, {900, 450}, cache, {}); // the width is not in the key
    EXPECT_EQ(cache.measurements(), 1);

    text.text = QStringLiteral("新的文字");
    const QSizeF edited = G::layerSize(text, {600, 450}, cache, {});
    EXPECT_EQ(cache.measurements(), 2);
    EXPECT_EQ(cache[text.id]->size, edited);
    // The stored key must equal the one built from the layer and the canvas height, or the next
    // lookup would miss.
    EXPECT_EQ(cache[text.id]->key, G::textKey(text, 450));
    // Three more measurements follow, one for each change: the size percent gives 3, the canvas
    // height 4 and the font 5.
    text.sizePercent = 9;
    G::layerSize(text, {600, 450}, cache, {});
    G::layerSize(text, {600, 300}, cache, {});
    text.fontName = QStringLiteral("Other");
    G::layerSize(text, {600, 300}, cache, {});
    EXPECT_EQ(cache.measurements(), 5);
}

TEST(WatermarkCanvasGeometry, MovesAreClampedPerLayer)
{
    const QSizeF canvas(600, 400);
    struct Case {
        QPointF origin, translation, expected;
    };
    // The translation is in canvas points and becomes percent of the matching side: 60 of 600 adds
    // 10 to x, and 40 of 400 adds 10 to y. Each result is held within 0 to 100, so 95 + 10 ends at
    // 100 and 5 - 10 at 0.
    const Case cases[] = {
        {{20, 20}, {60, 0}, {30, 20}},
        {{95, 20}, {60, 0}, {100, 20}},
        {{5, 5}, {-60, -40}, {0, 0}},
        {{50, 50}, {0, 40}, {50, 60}},
    };
    for (const Case& c : cases) {
        const QPointF moved = G::movedOffsets(c.origin, c.translation, canvas);
        EXPECT_NEAR(moved.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(moved.y(), c.expected.y(), 1e-9);
    }
}

TEST(WatermarkCanvasGeometry, RotationHandleAngleAboutTheBoxCentre)
{
    const QSizeF canvas(600, 400);
    const WatermarkLayer l = layerAt(WatermarkLayerKind::image, 50, 50, 10); // box centre (330, 230) for 60 × 60
    const QSizeF box(60, 60);
    struct Case {
        QPointF pointer;
        double expected;
    };
    // Angles run clockwise from straight up, because y grows downwards on the canvas: a pointer
    // right of the centre gives 90, one below it 180.
    const Case cases[] = {
        {{330, 100}, 0}, {{500, 230}, 90}, {{330, 380}, 180}, {{100, 230}, 270}, {{430, 130}, 45},
        {{329.999, 100}, 359.99956}, // just left of straight up: below 360, never 360
    };
    for (const Case& c : cases)
        EXPECT_NEAR(G::rotationToward(l, box, c.pointer, canvas), c.expected, 1e-5) << c.pointer.x() << "," << c.pointer.y();
}

TEST(WatermarkCanvasGeometry, ResizeProjectsThePointerOnTheBoxAxis)
{
    const QSizeF canvas(600, 450);
    const QSizeF box(100, 30);
    struct Case {
        WatermarkLayerKind kind;
        double rotation;
        QPointF pointer; // relative to the unturned box's top-left corner (60, 45)
        double expected;
    };
    // The new size is the old one scaled by the pointer's distance along the box's x axis over the
    // box width: 10 × 150 / 100 = 15. The upper limit depends on the kind: 600 gives 60, which a
    // logo keeps and text cuts to 50, while 2000 gives 200, cut to 100 for a logo.
    const Case cases[] = {
        {WatermarkLayerKind::text, 0, {150, 0}, 15},
        {WatermarkLayerKind::text, 0, {150, 200}, 15}, // only the box's x axis counts
        {WatermarkLayerKind::text, 0, {600, 0}, 50},
        {WatermarkLayerKind::image, 0, {600, 0}, 60},
        {WatermarkLayerKind::image, 0, {2000, 0}, 100},
        {WatermarkLayerKind::text, 0, {-40, 0}, 1}, // 3 points wide: 0.3 raised to 1
        {WatermarkLayerKind::image, 0, {-40, 0}, 1},
    };
    for (const Case& c : cases) {
        WatermarkLayer l = layerAt(c.kind, 10, 10, 10, c.rotation);
        const std::optional<double> size = G::resizedSizePercent(l, box, QPointF(60, 45) + c.pointer, canvas);
        ASSERT_TRUE(size);
        EXPECT_NEAR(*size, c.expected, 1e-9) << c.pointer.x();
    }
    // Turned by 90°, the box's own x axis points down the screen.
    WatermarkLayer turned = layerAt(WatermarkLayerKind::text, 10, 10, 10, 90);
    // Resizing measures from the corner where it stands after the turn. The box at (60, 45) has
    // its centre at (110, 60), so a quarter turn takes its top-left corner to (125, 10).
    const QPointF topLeft = G::boxPointOnCanvas(G::boxOrigin(turned, canvas), box, 90, {0, 0});
    EXPECT_NEAR(*G::resizedSizePercent(turned, box, topLeft + QPointF(0, 150), canvas), 15, 1e-9);
    // A pointer moved across the turned axis projects to no width, so the size falls to the lower
    // limit of 1.
    EXPECT_NEAR(*G::resizedSizePercent(turned, box, topLeft + QPointF(150, 0), canvas), 1, 1e-9);

    // Without a canvas width or a box width there is nothing to scale by, so no size is returned
    // and the caller must check the optional.
    EXPECT_FALSE(G::resizedSizePercent(turned, box, {0, 0}, {0, 450}));
    EXPECT_FALSE(G::resizedSizePercent(turned, {0, 30}, {0, 0}, canvas));
}

TEST(WatermarkCanvasGeometry, BoundingBoxOfATurnedBox)
{
    const QRectF straight = G::layerBoundingBox(10, 20, {100, 50}, 0);
    EXPECT_EQ(straight, QRectF(10, 20, 100, 50));
    // The centre (60, 45) stays and the sides swap to 50 × 100, so left is 60 - 25 = 35 and top is
    // 45 - 50 = -5. Bounds may lie outside the canvas.
    const QRectF quarter = G::layerBoundingBox(10, 20, {100, 50}, 90);
    EXPECT_NEAR(quarter.left(), 35, 1e-9);
    EXPECT_NEAR(quarter.top(), -5, 1e-9);
    EXPECT_NEAR(quarter.width(), 50, 1e-9);
    EXPECT_NEAR(quarter.height(), 100, 1e-9);
    const QRectF diagonal = G::layerBoundingBox(0, 0, {100, 100}, 45);
    EXPECT_NEAR(diagonal.width(), 100 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(diagonal.center().x(), 50, 1e-9);
}

// The band meets the turned box's axis-aligned bounds, not the box: a band in
// a corner of the bounds outside a 45° layer still selects it.
TEST(WatermarkCanvasGeometry, MarqueeHitsTheBoundsOfTurnedBoxes)
{
    const QSizeF canvas(1000, 1000);
    const WatermarkLayer turned = layerAt(WatermarkLayerKind::image, 40, 40, 10, 45); // 100 × 100 at (400, 400)
    const WatermarkLayer far = layerAt(WatermarkLayerKind::image, 80, 80, 10);
    const QList<WatermarkLayer> layers{turned, far};
    auto sizeOf = [](const WatermarkLayer&) { return QSizeF(100, 100); };
    const QRectF bounds = G::layerBoundingBox(400, 400, {100, 100}, 45);
    // A band just inside the bounds' top-left corner, outside the turned square.
    const QRectF corner(bounds.left() - 5, bounds.top() - 5, 8, 8);
    EXPECT_EQ(G::marqueeHits(layers, corner, canvas, sizeOf), QList<QUuid>{turned.id});
    // Hits come back in layer order.
    EXPECT_EQ(G::marqueeHits(layers, QRectF(0, 0, 1000, 1000), canvas, sizeOf), (QList<QUuid>{turned.id, far.id}));
    EXPECT_TRUE(G::marqueeHits(layers, QRectF(0, 0, 30, 30), canvas, sizeOf).isEmpty());

    // A band 2 × 2 is too small to count, but 3 × 1 counts, so one side of 3 is enough. This keeps
    // a slightly shaky click from acting as a band.
    EXPECT_FALSE(G::marqueeCounts(G::marqueeRect({10, 10}, {12, 12})));
    EXPECT_TRUE(G::marqueeCounts(G::marqueeRect({10, 10}, {7, 11})));
    // The corners may come in any order; the rectangle has positive sides either way.
    EXPECT_EQ(G::marqueeRect({30, 5}, {10, 25}), QRectF(10, 5, 20, 20));
}

// Handles of selected layers come before any body, the topmost layer first;
// handles turn with their layer.
TEST(WatermarkCanvasGeometry, HitTestTakesHandlesFirstAndTheTopmostLayer)
{
    const QSizeF canvas(1000, 1000);
    const WatermarkLayer below = layerAt(WatermarkLayerKind::image, 10, 10, 10);       // (100,100) 100 × 100
    const WatermarkLayer above = layerAt(WatermarkLayerKind::image, 15, 15, 10);       // (150,150)
    const WatermarkLayer turned = layerAt(WatermarkLayerKind::image, 50, 50, 10, 90);  // (500,500)
    // Later layers are drawn over earlier ones, so above wins over below where they overlap.
    const QList<WatermarkLayer> layers{below, above, turned};
    auto sizeOf = [](const WatermarkLayer&) { return QSizeF(100, 100); };
    using P = G::Hit::Part;
    struct Case {
        QSet<QUuid> selected;
        QPointF point;
        std::optional<G::Hit> expected;
    };
    // Handles can be hit only on selected layers: the point (200, 200) gives the resize handle of
    // below when it is selected, and otherwise the body of above. An unturned rotation handle
    // stands 24 above the middle of the top edge, so for below it is at (150, 76). The last case
    // aims where that handle would be without the turn, and must miss.
    const Case cases[] = {
        {{}, {175, 175}, G::Hit{above.id, P::body}},
        {{}, {120, 120}, G::Hit{below.id, P::body}},
        {{}, {98, 120}, G::Hit{below.id, P::body}}, // within the slop
        {{}, {90, 120}, std::nullopt},
        // The selected lower layer's resize handle at (200, 200) lies over the upper body.
        {{below.id}, {200, 200}, G::Hit{below.id, P::resizeHandle}},
        {{}, {200, 200}, G::Hit{above.id, P::body}},
        {{below.id}, {150, 76}, G::Hit{below.id, P::rotationHandle}},
        // Turned 90°: the rotation handle stands 24 right of the right edge,
        // the resize handle at the bottom-left corner on screen.
        {{turned.id}, {624, 550}, G::Hit{turned.id, P::rotationHandle}},
        {{turned.id}, {500, 600}, G::Hit{turned.id, P::resizeHandle}},
        {{turned.id}, {550, 476}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<G::Hit> hit = G::hitTest(layers, c.selected, c.point, canvas, sizeOf);
        EXPECT_EQ(hit, c.expected) << c.point.x() << "," << c.point.y();
    }
}
