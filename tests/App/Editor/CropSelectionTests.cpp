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

// With the file's size known the keys keep the frame on whole file pixels:
// however the picture is zoomed or reduced, a move never changes the frame's
// size, each key moves it at least one pixel the way it points, and it stops
// flush with the picture's edges; Ctrl+arrows change the size alone.
TEST(CropSelection, KeyboardMovesKeepTheFramesSizeInFilePixelsAtAnyZoom)
{
    const struct {
        const char* name;
        double magnification;
        QSizeF document;
        double pixelScale;
        QSizeF file;
    } zooms[] = {
        {"fitted down", 0.3137, QSizeF(3000, 2000), 1, QSizeF(3000, 2000)},
        {"an odd size at an odd fit", 0.6667, QSizeF(1183, 789), 1, QSizeF(1183, 789)},
        {"magnified", 1.7, QSizeF(301, 203), 1, QSizeF(301, 203)},
        {"magnified past three points a pixel", 3.3, QSizeF(97, 61), 1, QSizeF(97, 61)},
        {"a reduced decode of a larger file", 0.4513, QSizeF(1000, 750), 1, QSizeF(4032, 3024)},
        {"a reduced preview of the decode", 0.9, QSizeF(500, 375), 2, QSizeF(1000, 750)},
    };
    for (const auto& z : zooms) {
        SCOPED_TRACE(z.name);
        EditCanvasMapping m;
        m.magnification = z.magnification;
        m.documentSize = z.document;
        m.pixelScale = z.pixelScale;
        m.originalPixelSize = z.file;
        // The picture in the middle of the view, 20 points from each side.
        m.offset = QPointF(-20, -20);
        m.viewportSize = z.document * z.magnification + QSizeF(40, 40);
        CropSelection s;
        s.setMapping(m);
        const QRect file(QPoint(), z.file.toSize());
        const auto pixels = [&] {
            const std::optional<QRectF> decoded = s.decodedSelection();
            return decoded ? m.pixelRect(*decoded).value_or(QRect()) : QRect();
        };

        ASSERT_EQ(s.step(1, 0, false), std::optional<bool>(true));
        EXPECT_EQ(pixels(), file) << "the first key selects the whole picture";
        for (int i = 0; i < 3; ++i)
            s.step(-10, -10, true);
        const QRect shrunk = pixels();
        EXPECT_EQ(shrunk.topLeft(), QPoint(0, 0)) << "Ctrl+arrows move the right and bottom edges only";
        EXPECT_LT(shrunk.width(), file.width());
        EXPECT_LT(shrunk.height(), file.height());

        const struct {
            double dx, dy;
            int presses;
        } moves[] = {
            {10, 0, 400}, {0, 1, 3}, {0, 10, 400}, {-1, 0, 5}, {-10, 0, 400}, {1, 0, 7}, {0, -10, 400}, {10, 10, 20},
        };
        for (const auto& move : moves) {
            for (int i = 0; i < move.presses; ++i) {
                const QRect before = pixels();
                s.step(move.dx, move.dy, false);
                const QRect after = pixels();
                ASSERT_EQ(after.size(), shrunk.size()) << move.dx << "," << move.dy << " press " << i;
                ASSERT_TRUE(file.contains(after)) << after.x() << "," << after.y();
                // Each key moves a pixel or more its way, unless the frame is
                // flush with that edge already.
                const auto went = [](int by, double way, int at, int low, int high) {
                    if (way == 0)
                        return by == 0;
                    if (way > 0)
                        return by >= 1 || at == high;
                    return by <= -1 || at == low;
                };
                EXPECT_TRUE(went(after.x() - before.x(), move.dx, before.x(), 0, file.width() - after.width()))
                    << move.dx << " from " << before.x() << " to " << after.x();
                EXPECT_TRUE(went(after.y() - before.y(), move.dy, before.y(), 0, file.height() - after.height()))
                    << move.dy << " from " << before.y() << " to " << after.y();
            }
        }
        // 400 presses of ten points reach every edge.
        s.step(10000, 10000, false);
        EXPECT_EQ(pixels().bottomRight(), file.bottomRight()) << "flush with the right and bottom";
        s.step(-10000, -10000, false);
        EXPECT_EQ(pixels().topLeft(), file.topLeft()) << "flush with the left and top";
        EXPECT_EQ(pixels().size(), shrunk.size());
        // Grown from the top-left as far as it goes: the whole picture again.
        s.step(10000, 10000, true);
        EXPECT_EQ(pixels(), file);
    }
}
