/*
 * Checks annotation drawing at two levels: the pixels MarkupExporter::render puts into a QImage in
 * memory, and the files exportImage writes from a picture on disk. The render tests work out from
 * an annotation's geometry where its ink must begin and end, then probe single pixels on either
 * side of that edge. The export tests write a source, export it and load the result again to
 * compare size, orientation, depth and colour, along with the log row or the Trash.
 */
#include "Editing/MarkupExporter.h"

#include "Editing/MarkupAnnotation.h"
#include "Editing/TextGlyphs.h"
#include "Editing/EditFixtures.h"
#include "Editing/ExporterFixture.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace EditFixtures;
using PixelAnnotation = MarkupExporter::PixelAnnotation;

// Fields not passed here, such as pixelsPerPoint, points, text and fontSize, keep their defaults;
// a test that depends on one sets it afterwards.
PixelAnnotation shape(MarkupTool kind, QPointF start, QPointF end, double width, const char* colour = "#0000FF")
{
    PixelAnnotation a;
    a.kind = kind;
    a.startPoint = start;
    a.endPoint = end;
    a.lineWidth = width;
    a.colorHex = QString::fromLatin1(colour);
    return a;
}

QImage white(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::white);
    return image;
}

// Looks at the red channel alone, so it suits the default blue on white: blue has red 0, white
// 255. Red ink would count as blank.
bool inked(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y).red() < 128;
}

TEST(MarkupRenderTest, ArrowHeadsHaveTheirMinimumAndScaledLength)
{
    // The least length is in points: drawn on a screen of 2 pixels per
    // point of the file, twice as many pixels.
    struct Case {
        double width;
        double perPoint;
        double head;
    };
    // The head is 3.5 line widths long but at least 14 points: width 2 would give 7, so 14
    // applies; width 10 gives 35; width 2 at 2 pixels per point gives 14 * 2 = 28.
    for (const Case& c : {Case{2, 1, 14}, Case{10, 1, 35}, Case{2, 2, 28}}) {
        QImage image = white(200, 100);
        PixelAnnotation arrow = shape(MarkupTool::arrow, {20, 50}, {180, 50}, c.width);
        arrow.pixelsPerPoint = c.perPoint;
        MarkupExporter::render(image, {arrow});
        // Each side of the head leaves the shaft at pi/7, so a side of length 14 reaches back 14 *
        // cos(pi/7), about 12.6 pixels along the shaft.
        const double spread = std::tan(M_PI / 7);
        const double inside = c.head * std::cos(M_PI / 7) - 2; // still within the head
        const double beyond = c.head * std::cos(M_PI / 7) + 2; // shaft only
        // Two pixels short of the head's edge yet clear of the shaft. For head 14, inside is about
        // 10.6 and the half-width there about 5.1, so wide is 3, while the shaft reaches only 1
        // from its middle.
        const int wide = int(inside * spread) - 2;
        EXPECT_TRUE(inked(image, int(180 - inside), 50 + wide)) << c.width;
        EXPECT_FALSE(inked(image, int(180 - beyond), 50 + int(c.width / 2) + 3)) << c.width;
        EXPECT_TRUE(inked(image, 100, 50)) << c.width;
        EXPECT_FALSE(inked(image, 184, 50)) << c.width << ": nothing past the tip";
    }
}

TEST(MarkupRenderTest, ShapesLaterOnesOnTopAndDegenerateOnesSkipped)
{
    QImage image = white(100, 100);
    PixelAnnotation under = shape(MarkupTool::rectangle, {10, 10}, {60, 60}, 8, "#FF0000");
    PixelAnnotation over = shape(MarkupTool::rectangle, {30, 10}, {60, 40}, 8, "#0000FF");
    // No width at all: stroked, it would still leave a line at x = 80, which is where the white
    // pixel is expected.
    PixelAnnotation flat = shape(MarkupTool::rectangle, {80, 10}, {80, 90}, 8, "#00FF00");
    PixelAnnotation nan = shape(MarkupTool::ellipse, {NAN, 10}, {90, 90}, 8, "#00FF00");
    PixelAnnotation huge = shape(MarkupTool::freehand, {}, {}, 1e12, "#00FF00");
    huge.points = {{0, 0}};
    MarkupExporter::render(image, {under, over, flat, nan});
    EXPECT_EQ(image.pixelColor(45, 10), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(10, 35), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(80, 50), QColor(255, 255, 255));
    // Just inside the blue outline, whose left edge covers x 26 to 34 and whose bottom edge covers
    // y 36 to 44.
    EXPECT_EQ(image.pixelColor(35, 35), QColor(255, 255, 255)); // outlines only
    // A width far beyond the picture is capped, not a hang or a crash; a
    // single sample is a round dot.
    MarkupExporter::render(image, {huge});
    // About 71 pixels from the dot's centre in the corner, so the capped width must still exceed
    // the picture's side.
    EXPECT_EQ(image.pixelColor(50, 50), QColor(0, 255, 0));
    QImage dot = white(20, 20);
    PixelAnnotation tap = shape(MarkupTool::freehand, {}, {}, 6);
    tap.points = {{10, 10}};
    MarkupExporter::render(dot, {tap});
    EXPECT_TRUE(inked(dot, 10, 10));
    // Width 6 is a radius of 3 around (10, 10): x = 12 falls within it, x = 14 outside.
    EXPECT_TRUE(inked(dot, 12, 10));
    EXPECT_FALSE(inked(dot, 14, 10));
}

// The label's padding is in points: a label saved into a picture shown at
// 2.5 file pixels per point keeps the padding it had on screen, not a
// sliver of it.
TEST(MarkupRenderTest, LabelBoxIsGlyphBoundsPlusMarginsAboveTheStartPoint)
{
    for (const double perPoint : {1.0, 2.5}) {
        SCOPED_TRACE(perPoint);
        QImage image(300, 200, QImage::Format_RGB888);
        image.fill(Qt::black);
        PixelAnnotation label = shape(MarkupTool::text, {20, 150}, {20, 150}, 0, "#FF0000");
        label.text = QStringLiteral("标注 Ag");
        // Stays 40 at both scales, so the glyphs keep their size and only the padding grows with
        // pixelsPerPoint.
        label.fontSize = 40;
        label.pixelsPerPoint = perPoint;
        MarkupExporter::render(image, {label});
        const QRectF glyphs = TextGlyphs::glyphBounds(markupFont(40), label.text);
        // Starts inside out, so the first pixel that isn't black sets all four edges.
        int left = 300, right = -1, top = 200, bottom = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (image.pixelColor(x, y) != Qt::black) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_EQ(left, 20);
        EXPECT_NEAR(bottom, 149, 1);
        // 8 points of padding on each side, and 5 above and below: at 2.5 pixels per point that
        // adds 40 to the width and 25 to the height.
        EXPECT_NEAR(right - left + 1, glyphs.width() + 16 * perPoint, 1.5);
        EXPECT_NEAR(bottom - top + 1, glyphs.height() + 10 * perPoint, 1.5);
        // White at 0.85 over black in the margin.
        EXPECT_NEAR(image.pixelColor(20 + int(3 * perPoint), bottom - int(2 * perPoint)).red(), 217, 2);
    }

    QImage untouched = white(50, 50);
    // The text is never set; with a usable font size and start point, only that can keep the box
    // from being drawn.
    PixelAnnotation empty = shape(MarkupTool::text, {20, 40}, {20, 40}, 0, "#FF0000");
    empty.fontSize = 40;
    MarkupExporter::render(untouched, {empty});
    EXPECT_EQ(untouched, white(50, 50));
}

class MarkupExporterTest : public ExporterFixture {};

TEST_F(MarkupExporterTest, TurnedSourceIsAnnotatedUprightAndSavedAsAMarkedCopy)
{
    const QString photo = at(QStringLiteral("IMG.jpg"));
    writeTurnedGeotaggedJpeg(photo, 200, 100); // shown 100 × 200
    list(photo);
    // The refused call must leave nothing behind: below, the copy still gets its name without a
    // number and the log holds a single row.
    EXPECT_EQ(MarkupExporter::exportImage(photo, {}, EditSaveMode::copy, CancellationToken::never(), *log).errorMessage,
              QStringLiteral("没有标注内容"));

    // A filled-looking thick rectangle at the shown bottom-left.
    const PixelAnnotation box = shape(MarkupTool::rectangle, {10, 170}, {30, 190}, 20, "#00C000");
    const EditSaveResult r
        = MarkupExporter::exportImage(photo, {box, box}, EditSaveMode::copy, CancellationToken::never(), *log);
    ASSERT_TRUE(r.succeeded()) << r.errorMessage->toStdString();
    EXPECT_EQ(*r.outputPath, at(QStringLiteral("IMG-标注.jpg")));
    vips::VImage out = load(*r.outputPath);
    EXPECT_EQ(out.width(), 100);
    EXPECT_EQ(out.height(), 200);
    const std::vector<double> green = out.getpoint(20, 180);
    EXPECT_GT(green[1], green[0] + 100);
    EXPECT_TRUE(isRed(out, 95, 5));
    // The pixels are already turned upright; keeping the old tag would make viewers turn them
    // again.
    EXPECT_EQ(metadataOf(*r.outputPath).at("Exif.Image.Orientation"), "1");

    const auto rows = logged();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("operation").toString(), QStringLiteral("markup"));
    EXPECT_EQ(QJsonDocument::fromJson(rows[0].value("parameters_json").toByteArray()).object(),
              (QJsonObject{{"annotationCount", 2}}));
}

TEST_F(MarkupExporterTest, SixteenBitPngKeepsItsDepthAndAlpha)
{
    const QString photo = at(QStringLiteral("deep.png"));
    // 257 spreads 8-bit samples over the full 16-bit range, 255 * 257 = 65535. The multiplication
    // yields floating point, hence the second cast.
    save((markedPicture(40, 30, 4).cast(VIPS_FORMAT_USHORT) * 257)
             .cast(VIPS_FORMAT_USHORT)
             .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)),
         photo);
    const EditSaveResult r = MarkupExporter::exportImage(
        photo, {shape(MarkupTool::ellipse, {5, 5}, {35, 25}, 3)}, EditSaveMode::overwrite, CancellationToken::never(), *log);
    ASSERT_TRUE(r.succeeded()) << r.errorMessage->toStdString();
    const vips::VImage out = load(photo);
    EXPECT_EQ(out.format(), VIPS_FORMAT_USHORT);
    EXPECT_EQ(out.bands(), 4);
    // Overwriting puts the result under the same name, so the original must be found in the Trash.
    EXPECT_EQ(home->trashedNames(), QStringList{QStringLiteral("deep.png")});
}

} // namespace
