/*
 * Pins the rules behind markup annotations with exact numbers: how colour text is read, how
 * freehand samples become a path, what counts as a hit, how large a label is and which names map
 * to tools. Annotations are built in memory by one helper, and no file is read or written. Many
 * inputs sit right on or just past a limit, so a small change in tolerance or margin fails a test.
 */
#include "Editing/MarkupAnnotation.h"
#include "Editing/TextGlyphs.h"

#include <gtest/gtest.h>

namespace {

// Leaves points and text empty, so freehand and label tests fill those in themselves. The font
// size of 20 must match the markupFont(20) used when measuring the label.
MarkupAnnotation annotation(MarkupTool kind, QPointF start, QPointF end, double width = 4)
{
    MarkupAnnotation a;
    a.id = QUuid::createUuid();
    a.kind = kind;
    a.startPoint = start;
    a.endPoint = end;
    a.colorHex = QStringLiteral("#FF3B30");
    a.lineWidth = width;
    a.fontSize = 20;
    return a;
}

TEST(MarkupAnnotationTest, ColourTexts)
{
    const QColor red = QColor::fromRgbF(1.0f, 0.23f, 0.19f);
    struct Case {
        const char* text;
        QColor expected;
    };
    // Surrounding blanks and every # are dropped, then six characters must remain, so "#0F0" falls
    // back to red. Leading hex digits are read as one number: "1234zz" gives 0x001234, while
    // "#GG0000" has none and gives red. Comparing rgba() keeps the check at 8 bits a channel.
    for (const Case& c : {Case{"#00FF00", Qt::green}, Case{"00ff00", Qt::green}, Case{" \n#00ff00\t ", Qt::green},
                          Case{"#0F0", red}, Case{"#GG0000", red}, Case{"", red}, Case{"#12#3456", QColor(0x12, 0x34, 0x56)},
                          Case{"1234zz", QColor(0, 0x12, 0x34)}})
        EXPECT_EQ(markupColor(QString::fromUtf8(c.text)).rgba(), c.expected.rgba()) << c.text;
}

TEST(MarkupAnnotationTest, FreehandPathRunsThroughMidpoints)
{
    // Two samples give a move and two lines, by way of the midpoint (5, 10).
    const QPainterPath two = smoothedFreehandPath({{0, 0}, {10, 20}});
    ASSERT_EQ(two.elementCount(), 3);
    EXPECT_EQ(QPointF(two.elementAt(1)), QPointF(5, 10));
    EXPECT_EQ(QPointF(two.elementAt(2)), QPointF(10, 20));
    EXPECT_TRUE(two.elementAt(1).isLineTo() && two.elementAt(2).isLineTo());

    // A zero-length line: the exporter draws it as a dot.
    const QPainterPath one = smoothedFreehandPath({{3, 4}});
    EXPECT_EQ(one.currentPosition(), QPointF(3, 4));
    EXPECT_EQ(one.boundingRect(), QRectF(3, 4, 0, 0));

    // The midpoints are (5, 0) and (10, 5). Each small rectangle below surrounds one of them, and
    // the last surrounds the corner sample (10, 0).
    const QPainterPath three = smoothedFreehandPath({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(three.pointAtPercent(0), QPointF(0, 0));
    EXPECT_EQ(three.pointAtPercent(1), QPointF(10, 10));
    // Through the midpoints, never through the middle sample itself.
    EXPECT_TRUE(three.intersects(QRectF(4.9, -0.1, 0.2, 0.2)));
    EXPECT_TRUE(three.intersects(QRectF(9.9, 4.9, 0.2, 0.2)));
    EXPECT_FALSE(three.intersects(QRectF(9.8, -0.1, 0.3, 0.3)));
    EXPECT_TRUE(smoothedFreehandPath({}).isEmpty());
}

TEST(MarkupAnnotationTest, HitTesting)
{
    const MarkupAnnotation arrow = annotation(MarkupTool::arrow, {0, 0}, {100, 0}, 4);
    // The reach is half the line width plus the tolerance: 2 + 3 = 5, so 5 away hits and 6 misses.
    EXPECT_TRUE(arrow.bodyContains({50, 5}, 3));
    EXPECT_FALSE(arrow.bodyContains({50, 6}, 3));
    EXPECT_TRUE(arrow.bodyContains({105, 0}, 3));

    // Dragged from bottom right to top left: hits and handle order must not depend on the drag's
    // direction.
    const MarkupAnnotation box = annotation(MarkupTool::rectangle, {100, 80}, {0, 0});
    EXPECT_TRUE(box.bodyContains({50, 40}, 0));
    EXPECT_TRUE(box.bodyContains({0, 0}, 0));
    EXPECT_FALSE(box.bodyContains({100, 40}, 0)); // far edge excluded
    EXPECT_TRUE(box.bodyContains({102, 40}, 3));
    EXPECT_EQ(box.handlePositions(), (QList<QPointF>{{0, 0}, {100, 0}, {0, 80}, {100, 80}}));
    EXPECT_TRUE(annotation(MarkupTool::text, {0, 0}, {0, 0}).handlePositions().isEmpty());

    MarkupAnnotation line = annotation(MarkupTool::freehand, {}, {}, 2);
    // With no samples there is nothing to hit, however large the tolerance.
    EXPECT_FALSE(line.bodyContains({0, 0}, 10));
    line.points = {{0, 0}};
    // (3, 4) lies 5 from the only sample, and half the width of 2 plus 4 just reaches it; 3.9
    // falls short.
    EXPECT_TRUE(line.bodyContains({3, 4}, 4));
    EXPECT_FALSE(line.bodyContains({3, 4}, 3.9));
    line.points = {{0, 0}, {10, 0}, {10, 10}};
    EXPECT_TRUE(line.bodyContains({12, 5}, 1));
    EXPECT_EQ(line.boundingRect(), QRectF(0, 0, 10, 10));

    // A segment of no length is measured as a point. Past an end, the distance runs to that end:
    // from (13, 4) to (10, 0) is 5.
    EXPECT_DOUBLE_EQ(distanceToSegment({3, 4}, {0, 0}, {0, 0}), 5);
    EXPECT_DOUBLE_EQ(distanceToSegment({13, 4}, {0, 0}, {10, 0}), 5);
    EXPECT_DOUBLE_EQ(distanceToSegment({5, -2}, {0, 0}, {10, 0}), 2);
}

TEST(MarkupAnnotationTest, EmptyLabelMeasuresAsThePlaceholderAndGrowsUp)
{
    MarkupAnnotation empty = annotation(MarkupTool::text, {10, 100}, {10, 100});
    MarkupAnnotation placeholder = empty;
    placeholder.text = QStringLiteral("文字");
    const QSizeF size = empty.textBoxSize();
    EXPECT_EQ(size, placeholder.textBoxSize());
    // The exporter's box: the glyphs' outline plus the margins, so the
    // label selected on screen is the one saved.
    const QRectF glyphs = TextGlyphs::glyphBounds(markupFont(20), QStringLiteral("文字"));
    EXPECT_EQ(size, QSizeF(glyphs.width() + 16, glyphs.height() + 10));
    EXPECT_GT(glyphs.width(), 30); // two ideographs at 20 pixels
    // The start point is the label's bottom left, so a taller label moves its top up and leaves
    // the bottom at 100.
    EXPECT_EQ(empty.boundingRect(), QRectF(QPointF(10, 100 - size.height()), size));
}

TEST(MarkupAnnotationTest, ToolRawValuesAreExact)
{
    EXPECT_EQ(fromRawValue<MarkupTool>(u"arrow"), MarkupTool::arrow);
    EXPECT_EQ(fromRawValue<MarkupTool>(u"text"), MarkupTool::text);
    // Matching is case-sensitive, and an unknown name gives no tool instead of a default one.
    EXPECT_FALSE(fromRawValue<MarkupTool>(u"Arrow"));
    EXPECT_EQ(title(MarkupTool::freehand), QStringLiteral("画笔"));
}

} // namespace
