#include "App/Editor/MarkupEditing.h"
#include "App/Viewer/ImageCanvasState.h"

#include <gtest/gtest.h>

namespace {

// A viewport of 800 × 600 showing a 1600 × 1200 decoded picture at half size.
EditCanvasMapping halfSize()
{
    EditCanvasMapping m;
    m.magnification = 0.5;
    m.viewportSize = QSizeF(800, 600);
    m.documentSize = QSizeF(1600, 1200);
    m.originalPixelSize = QSizeF(3200, 2400);
    return m;
}

struct Fixture {
    ImageCanvasState state;
    MarkupEditing editing{state};
    Fixture()
    {
        editing.setMapping(halfSize());
        state.setMarkingUp(true);
    }
    void draw(QPointF from, QPointF to, MarkupTool tool)
    {
        state.setMarkupTool(tool);
        editing.press(from, 1);
        editing.drag((from + to) / 2);
        editing.drag(to);
        editing.release();
    }
    MarkupAnnotation shown(qsizetype i) const { return editing.toViewport(state.markupAnnotations()[i]); }
};

} // namespace

TEST(MarkupEditing, ShapesBelowSixPointsAreDroppedAndClicksCreateNothing)
{
    const struct {
        MarkupTool tool;
        QPointF to;
        bool kept;
    } cases[] = {
        {MarkupTool::rectangle, {105, 95}, false}, {MarkupTool::rectangle, {106, 100}, true},
        {MarkupTool::arrow, {100, 100}, false},    {MarkupTool::ellipse, {100, 130}, true},
        {MarkupTool::freehand, {104, 104}, false}, {MarkupTool::freehand, {100, 120}, true},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.draw({100, 100}, c.to, c.tool);
        EXPECT_EQ(f.state.markupAnnotations().size(), c.kept ? 1 : 0) << int(c.tool) << " " << c.to.x();
        EXPECT_EQ(f.state.markupSelectedID().has_value(), c.kept);
        EXPECT_FALSE(f.editing.draft());
    }
}

TEST(MarkupEditing, HandlesResizeBeforeTheBodyMovesAndOverlapPicksTheSelected)
{
    Fixture f;
    f.draw({100, 100}, {200, 180}, MarkupTool::rectangle);
    // Within 9 points of the bottom-right corner, inside the rectangle.
    f.editing.press({195, 175}, 1);
    f.editing.drag({50, 60});
    f.editing.release();
    EXPECT_EQ(f.shown(0).boundingRect(), QRectF(50, 60, 50, 40));

    // A press in the middle moves by the total offset from the press.
    f.editing.press({75, 80}, 1);
    f.editing.drag({85, 80});
    f.editing.drag({95, 90});
    f.editing.release();
    EXPECT_EQ(f.shown(0).boundingRect(), QRectF(70, 70, 50, 40));

    // Another shape over it: a press on both keeps moving the selected one.
    f.draw({60, 60}, {140, 140}, MarkupTool::ellipse);
    f.state.setMarkupSelectedID(f.state.markupAnnotations()[0].id);
    f.editing.press({90, 90}, 1);
    f.editing.drag({100, 90});
    f.editing.release();
    EXPECT_EQ(f.shown(0).boundingRect(), QRectF(80, 70, 50, 40));
    EXPECT_EQ(f.shown(1).boundingRect(), QRectF(60, 60, 80, 80));
}

TEST(MarkupEditing, TextIsMadeAtOnceAndItsCommitTrimsOrRemovesIt)
{
    Fixture f;
    f.state.setMarkupTool(MarkupTool::text);
    const std::optional<QUuid> opened = f.editing.press({300, 300}, 1);
    ASSERT_TRUE(opened);
    f.state.setMarkupEditingID(opened);
    EXPECT_EQ(f.state.markupSelectedID(), opened);
    f.editing.updateEditingText(QStringLiteral("  第一行\n第二行 "));
    EXPECT_EQ(f.state.markupAnnotations()[0].text, QStringLiteral("  第一行 第二行 "));
    f.editing.commitEditingText(QStringLiteral("  第一行\n第二行 "));
    EXPECT_EQ(f.state.markupAnnotations()[0].text, QStringLiteral("第一行 第二行"));
    EXPECT_FALSE(f.state.markupEditingID());

    // A blank label goes away, with its selection.
    const std::optional<QUuid> second = f.editing.press({100, 500}, 1);
    f.state.setMarkupEditingID(second);
    f.editing.commitEditingText(QStringLiteral(" \n "));
    EXPECT_EQ(f.state.markupAnnotations().size(), 1);
    EXPECT_FALSE(f.state.markupSelectedID());
}

TEST(MarkupEditing, ToolbarFollowsTheSelectionAndRestylesIt)
{
    Fixture f;
    f.state.setMarkupColorHex(QStringLiteral("#007AFF"));
    f.state.setMarkupLineWidth(8);
    f.draw({100, 100}, {200, 200}, MarkupTool::arrow);
    f.state.setMarkupColorHex(QStringLiteral("#34C759"));
    f.state.setMarkupLineWidth(2);
    f.state.setMarkupSelectedID(std::nullopt);
    // Selecting it brings its values back into the toolbar.
    f.editing.press({150, 150}, 1);
    f.editing.release();
    EXPECT_EQ(f.state.markupColorHex(), QStringLiteral("#007AFF"));
    EXPECT_EQ(f.state.markupLineWidth(), 8);
    f.state.setMarkupColorHex(QStringLiteral("#FFCC00"));
    f.editing.applyToolbarValues();
    EXPECT_EQ(f.state.markupAnnotations()[0].colorHex, QStringLiteral("#FFCC00"));
}

TEST(MarkupEditing, StoredOnThePictureAndExportedByFilePixelsPerPoint)
{
    Fixture f;
    f.state.setMarkupLineWidth(4);
    f.draw({100, 100}, {300, 200}, MarkupTool::rectangle);
    // Decoded pixels: twice the viewport's at magnification 0.5.
    EXPECT_EQ(f.state.markupAnnotations()[0].startPoint, QPointF(200, 200));

    // The viewport grows; the zoom stays and the picture re-centres: the
    // rectangle stays where it was on the picture.
    EditCanvasMapping wider = halfSize();
    wider.viewportSize = QSizeF(1000, 600);
    wider.offset = QPointF(-100, 0);
    f.editing.setMapping(wider);
    EXPECT_EQ(f.shown(0).startPoint, QPointF(200, 100));

    const QList<MarkupExporter::PixelAnnotation> pixels
        = MarkupEditing::pixelAnnotations(f.state.markupAnnotations(), wider);
    ASSERT_EQ(pixels.size(), 1);
    EXPECT_EQ(pixels[0].startPoint, QPointF(400, 400));
    EXPECT_EQ(pixels[0].endPoint, QPointF(1200, 800));
    // 4 points at magnification 0.5 over a file twice the decoded size: 16 px;
    // the padding and least sizes drawn with it, 4 px a point.
    EXPECT_DOUBLE_EQ(pixels[0].lineWidth, 16);
    EXPECT_DOUBLE_EQ(pixels[0].pixelsPerPoint, 4);
}
