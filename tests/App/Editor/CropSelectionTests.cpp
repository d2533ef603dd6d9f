#include "App/Editor/CropSelection.h"
#include "App/Viewer/ZoomModel.h"

#include <gtest/gtest.h>

namespace {

// A 400 × 300 viewport showing decoded pixels one to one, picture at origin.
EditCanvasMapping identityMapping(QSizeF viewport = QSizeF(400, 300))
{
    EditCanvasMapping m;
    m.viewportSize = viewport;
    m.documentSize = QSizeF(2000, 2000);
    return m;
}

CropSelection withSelection(const QRectF& rect)
{
    CropSelection s;
    s.setMapping(identityMapping());
    s.setSelectionRect(rect);
    return s;
}

void expectRect(const std::optional<QRectF>& actual, const QRectF& expected)
{
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(actual->x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual->y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual->width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual->height(), expected.height(), 1e-9);
}

} // namespace

TEST(CropSelection, DrawingReportsUsableFromEightByEightAndDropsSmallerAtRelease)
{
    const struct {
        QPointF to;
        bool usable;
    } cases[] = {
        {{108, 108}, true},     // exactly 8 × 8
        {{107.9, 300}, false},  // 7.9 wide
        {{300, 107.9}, false},
        {{100, 100}, false},    // a click
    };
    for (const auto& c : cases) {
        CropSelection s;
        s.setMapping(identityMapping());
        s.press({100, 100});
        EXPECT_EQ(s.dragMode(), CropSelection::Drag::creating);
        if (c.to != QPointF(100, 100)) {
            EXPECT_EQ(s.drag(c.to), std::optional<bool>(c.usable));
        }
        const std::optional<bool> report = s.release();
        EXPECT_EQ(s.hasSelection(), c.usable);
        EXPECT_EQ(report, c.usable ? std::nullopt : std::optional<bool>(false));
        EXPECT_EQ(s.dragMode(), CropSelection::Drag::none);
    }
}

TEST(CropSelection, DraggingOutsideClampsToTheViewAndAcrossTheAnchorFlips)
{
    CropSelection s;
    s.setMapping(identityMapping());
    s.press({100, 100});
    s.drag({-50, 900});
    expectRect(s.selectionRect(), QRectF(0, 100, 100, 200));
    s.drag({50, 20});
    expectRect(s.selectionRect(), QRectF(50, 20, 50, 80));
}

TEST(CropSelection, CornersAreTestedBottomLeftFirstAndInsideMoves)
{
    const QRectF sel(100, 100, 10, 10); // corner squares overlap
    // Bottom-left (100, 110) wins over every other corner near the centre.
    EXPECT_EQ(CropSelection::resizeAnchor({105, 105}, sel), std::optional<QPointF>(QPointF(110, 100)));
    EXPECT_EQ(CropSelection::resizeAnchor({117, 117}, QRectF(100, 100, 100, 100)), std::nullopt);
    EXPECT_EQ(CropSelection::resizeAnchor({92, 92}, QRectF(100, 100, 100, 100)),
              std::optional<QPointF>(QPointF(200, 200)));

    // Dragging the top-right corner past the bottom-left one flips the rectangle.
    CropSelection s = withSelection(QRectF(100, 100, 100, 100));
    s.press({200, 100});
    EXPECT_EQ(s.dragMode(), CropSelection::Drag::resizing);
    s.drag({50, 250});
    expectRect(s.selectionRect(), QRectF(50, 200, 50, 50));

    // A press inside, away from the corners, moves; a click keeps it.
    s = withSelection(QRectF(100, 100, 100, 100));
    s.press({150, 150});
    EXPECT_EQ(s.dragMode(), CropSelection::Drag::moving);
    EXPECT_EQ(s.release(), std::nullopt);
    EXPECT_TRUE(s.hasSelection());
    // A click outside clears it and reports at release.
    s.press({10, 10});
    EXPECT_FALSE(s.hasSelection());
    EXPECT_EQ(s.release(), std::optional<bool>(false));
}

TEST(CropSelection, MovingStopsFlushWithTheEdgesAndPinsWhenLargerThanTheView)
{
    CropSelection s = withSelection(QRectF(100, 100, 100, 100));
    s.press({150, 150});
    s.drag({1000, 1000});
    expectRect(s.selectionRect(), QRectF(300, 200, 100, 100));
    s.drag({-100, -100});
    expectRect(s.selectionRect(), QRectF(0, 0, 100, 100));

    // The window shrank below the selection: the origin is pinned at 0.
    s = withSelection(QRectF(50, 50, 350, 250));
    s.setMapping(identityMapping(QSizeF(200, 150)));
    s.press({100, 100});
    s.drag({120, 120});
    expectRect(s.selectionRect(), QRectF(0, 0, 350, 250));
}

TEST(CropSelection, StaysOnThePictureWhenTheViewportChanges)
{
    ZoomModel zoom;
    zoom.resize(QSizeF(800, 600));
    zoom.setDocument(QSizeF(1600, 1200));
    zoom.fit();
    zoom.setInteractionLocked(true);
    CropSelection s;
    s.setMapping(EditCanvasMapping::of(zoom, QSizeF(3200, 2400)));
    s.press({100, 100});
    s.drag({300, 200});
    const QRectF decoded = *s.decodedSelection();
    expectRect(decoded, QRectF(200, 200, 400, 200));

    // Locked zoom: the magnification stays and the picture re-centres.
    zoom.resize(QSizeF(1000, 700));
    s.setMapping(EditCanvasMapping::of(zoom, QSizeF(3200, 2400)));
    expectRect(s.decodedSelection(), decoded);
    const QRectF shown = *s.selectionRect();
    EXPECT_NEAR(shown.width(), 200, 1e-9);
    EXPECT_NEAR(shown.left(), zoom.toViewport(QPointF(200, 200)).x(), 1e-9);
    EXPECT_EQ(s.mapping().pixelSize(decoded), QSize(800, 400));
}

TEST(CropSelection, LabelGoesAboveUnlessTheTopIsTooCloseAndStaysInside)
{
    const QRectF bounds(0, 0, 400, 300);
    const QSizeF text(60, 14);
    const struct {
        QRectF selection;
        QRectF box;
    } cases[] = {
        {{100, 100, 100, 100}, {100, 100 - 6 - 24, 70, 24}}, // above
        {{100, 10, 100, 100}, {100, 110 + 6, 70, 24}},       // touching the top: below
        {{380, 100, 20, 20}, {330, 70, 70, 24}},             // at the right edge: shifted left
        {{0, 0, 400, 300}, {0, 276, 70, 24}},                // filling the view: kept inside
    };
    for (const auto& c : cases)
        EXPECT_EQ(CropSelection::labelBox(c.selection, text, bounds), c.box) << c.selection.x() << "," << c.selection.y();
}

TEST(EditCanvasMapping, MapsTheDecodedRectangleToFilePixels)
{
    EditCanvasMapping m;
    m.viewportSize = QSizeF(1600, 1000);
    m.documentSize = QSizeF(6000, 4000);
    m.originalPixelSize = QSizeF(9000, 6000);
    EXPECT_EQ(m.pixelSize(QRectF(100, 100, 300, 200)), QSize(450, 300));
    // Clipped to the picture; under 1 × 1 left: none.
    EXPECT_EQ(m.pixelSize(QRectF(5900, -50, 300, 100)), QSize(150, 75));
    EXPECT_EQ(m.pixelSize(QRectF(6000, 0, 300, 100)), std::nullopt);
    EXPECT_EQ(m.clippedToPicture(QRectF(-10, -10, 10.5, 300)), std::nullopt);
    m.originalPixelSize.reset();
    EXPECT_EQ(m.pixelSize(QRectF(100, 100, 300, 200)), std::nullopt);

    // A 4-point line at magnification m: 1.5 file pixels per decoded pixel ÷ m.
    m.originalPixelSize = QSizeF(9000, 6000);
    m.magnification = 0.25;
    EXPECT_DOUBLE_EQ(4 * m.filePixelsPerPoint(), 24.0);
    // A reduced preview (two decoded pixels per shown one) keeps the picture's place.
    m.documentSize = QSizeF(3000, 2000);
    m.pixelScale = 2;
    m.magnification = 0.5;
    EXPECT_DOUBLE_EQ(4 * m.filePixelsPerPoint(), 24.0);
    EXPECT_EQ(m.toDecoded(QPointF(100, 50)), QPointF(400, 200));
}

TEST(CropSelection, KeyboardStepsSelectThePictureThenMoveAndResizeInsideIt)
{
    // A 200 × 100 picture shown one to one in the middle of a 400 × 300 view.
    EditCanvasMapping m;
    m.viewportSize = QSizeF(400, 300);
    m.documentSize = QSizeF(200, 100);
    m.offset = QPointF(-100, -100);
    CropSelection s;
    s.setMapping(m);
    EXPECT_EQ(s.step(1, 0, false), std::optional<bool>(true)); // the first step selects the picture
    expectRect(s.selectionRect(), QRectF(100, 100, 200, 100));

    const struct {
        const char* name;
        double dx, dy;
        bool resize;
        QRectF expected;
    } steps[] = {
        {"shrinks from the right and bottom", -50, -20, true, QRectF(100, 100, 150, 80)},
        {"moves right", 10, 0, false, QRectF(110, 100, 150, 80)},
        {"stops flush with the picture's right", 100, 0, false, QRectF(150, 100, 150, 80)},
        {"stops flush with its bottom", 0, 40, false, QRectF(150, 120, 150, 80)},
        {"stops at its left and top", -500, -500, false, QRectF(100, 100, 150, 80)},
        {"grows no further than the picture", 500, 500, true, QRectF(100, 100, 200, 100)},
        {"shrinks no smaller than usable", -500, -500, true, QRectF(100, 100, 8, 8)},
    };
    for (const auto& c : steps) {
        EXPECT_EQ(s.step(c.dx, c.dy, c.resize), std::optional<bool>(true)) << c.name;
        expectRect(s.selectionRect(), c.expected);
    }
}
