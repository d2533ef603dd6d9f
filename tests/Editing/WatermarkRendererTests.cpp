/*
 * Paints watermark layers onto plain in-memory canvases and measures what changed. The canvas is
 * one solid colour, so the bounds of the differing pixels are the bounds of the mark.
 * WatermarkRenderer::apply paints straight into the image it is given; the placement, glyph box
 * and font functions are also called on their own to compare with what was drawn. Two tests call
 * drawLayer with a painter of their own, to check painting in bands and painting at preview scale.
 */
#include "Editing/WatermarkRenderer.h"

#include "Editing/EditFixtures.h"
#include "TestSupport.h"
#include "Services/ImageLoader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Pure blue, so red, green, white and yellow marks all differ from it, and a half-faded red shows
// as an even mix of both.
const QColor kBackground(0, 0, 255);

// The default format has three bytes a pixel and no alpha; the band comparison counts its bytes on
// that basis.
QImage canvas(int w, int h, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(w, h, format);
    image.fill(kBackground);
    return image;
}

// Opacity and rotation stay at the layer's defaults unless a test sets them. The default margins
// of zero put the box right in the corner.
WatermarkLayer logoLayer(const QString& path, double size, WatermarkAnchor anchor = WatermarkAnchor::topLeft,
                         double x = 0, double y = 0)
{
    WatermarkLayer l;
    l.kind = WatermarkLayerKind::image;
    l.imagePath = path;
    l.sizePercent = size;
    l.anchor = anchor;
    l.offsetXPercent = x;
    l.offsetYPercent = y;
    return l;
}

// The font name is one no system is expected to have, so a substitute is used. Its measures vary
// between machines, which is why the tests compare with textGlyphBox and not with fixed sizes. The
// 10 % margins keep the glyphs off the edge.
WatermarkLayer textLayer(const QString& text, double size, const char* colour = "#FFFFFF")
{
    WatermarkLayer l;
    l.kind = WatermarkLayerKind::text;
    l.text = text;
    l.fontName = QStringLiteral("NoSuchFont-Regular");
    l.colorHex = QString::fromLatin1(colour);
    l.sizePercent = size;
    l.anchor = WatermarkAnchor::topLeft;
    l.offsetXPercent = 10;
    l.offsetYPercent = 10;
    return l;
}

// The pixels that differ from the background.
QRect inkBounds(const QImage& image)
{
    // Starts null, and uniting a null rectangle with another gives the other. Ink at (2, 3) and
    // (5, 3) yields QRect(2, 3, 4, 1); no ink at all yields QRect(), which the tests compare
    // against.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != kBackground)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

class WatermarkRendererTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A solid logo file; `left` fills its left half when given.
    QString logo(const char* name, int w, int h, QColor colour, std::optional<QColor> left = {})
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        // The half is w / 2 columns: for a width of 200, columns 0 to 99.
        if (left)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w / 2; ++x)
                    image.setPixelColor(x, y, *left);
        // The suffix in the name picks the file format; the tests use PNG, which is lossless, so
        // exact colours can be expected later.
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(WatermarkRendererTest, AnchorsPlaceTheBoxByEdgeAndMargin)
{
    struct Case {
        WatermarkAnchor anchor;
        QPointF topLeft;
    };
    // 1000 × 800, a 100 × 50 box, margins 35 % and 35 % (350 and 280 pixels).
    const Case cases[] = {
        {WatermarkAnchor::topLeft, {350, 280}},      {WatermarkAnchor::topCenter, {450, 280}},
        {WatermarkAnchor::topRight, {550, 280}},     {WatermarkAnchor::centerLeft, {350, 375}},
        {WatermarkAnchor::center, {450, 375}},       {WatermarkAnchor::centerRight, {550, 375}},
        {WatermarkAnchor::bottomLeft, {350, 470}},   {WatermarkAnchor::bottomCenter, {450, 470}},
        {WatermarkAnchor::bottomRight, {550, 470}},
    };
    for (const Case& c : cases) {
        // No logo file is needed, as the box size is passed in. Margins count from the anchored
        // edge: right is 1000 - 350 - 100 = 550, bottom is 800 - 280 - 50 = 470. A centred axis
        // gives (1000 - 100) / 2 = 450 and (800 - 50) / 2 = 375.
        const WatermarkLayer l = logoLayer({}, 10, c.anchor, 35, 35);
        EXPECT_EQ(WatermarkRenderer::boxOrigin(l, 1000, 800, {100, 50}), c.topLeft) << rawValue(c.anchor).toStdString();
    }
    // Negative margins move outwards; a central axis ignores its margin.
    EXPECT_EQ(WatermarkRenderer::boxOrigin(logoLayer({}, 10, WatermarkAnchor::topLeft, -5, -5), 1000, 800, {100, 50}),
              QPointF(-50, -40));
    EXPECT_EQ(WatermarkRenderer::boxOrigin(logoLayer({}, 10, WatermarkAnchor::center, -80, 300), 1000, 800, {100, 50}),
              QPointF(450, 375));

    // Drawn: a 100 × 50 logo fills exactly that box.
    QImage image = canvas(1000, 800);
    // 10 % of 1000 is 100, the file's own width, so nothing is scaled and the edges fall on whole
    // pixels.
    WatermarkRenderer::apply(image, {logoLayer(logo("red.png", 100, 50, Qt::red), 10, WatermarkAnchor::topLeft, 35, 35)});
    EXPECT_EQ(inkBounds(image), QRect(350, 280, 100, 50));
    EXPECT_EQ(image.pixelColor(400, 300), QColor(Qt::red));
}

TEST_F(WatermarkRendererTest, LogoIsSizedByWidthAndKeepsItsShape)
{
    // 400 × 200 at 20 % of a 2000-pixel-wide picture: 400 × 200.
    QImage image = canvas(2000, 600);
    WatermarkRenderer::apply(image, {logoLayer(logo("wide.png", 400, 200, Qt::red), 20)});
    EXPECT_EQ(inkBounds(image), QRect(0, 0, 400, 200));
    // Larger than its file: stretched, shape kept.
    QImage big = canvas(1000, 1000);
    // 50 % of 1000 is 500 wide, and 500 × 20 / 40 is 250 high.
    WatermarkRenderer::apply(big, {logoLayer(logo("small.png", 40, 20, Qt::red), 50)});
    EXPECT_EQ(inkBounds(big), QRect(0, 0, 500, 250));
}

TEST_F(WatermarkRendererTest, TurnedLogoIsDrawnUpright)
{
    // Stored 400 × 200 with orientation 6: upright it is 200 × 400 with the
    // stored top-left block at its top right.
    const QString path = dir.filePath(QStringLiteral("turned.jpg"));
    EditFixtures::writeTurnedGeotaggedJpeg(path, 400, 200);
    QImage image = canvas(2000, 1000);
    // 10 % of 2000 is 200 wide, and the upright shape makes it 400 high. Sized by the stored shape
    // it would be only 100 high.
    WatermarkRenderer::apply(image, {logoLayer(path, 10)});
    const QRect ink = inkBounds(image);
    EXPECT_EQ(ink.size(), QSize(200, 400));
    // Thresholds in place of an exact colour, since the logo is a JPEG and was scaled.
    auto red = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.red() > 150 && c.green() < 100 && c.blue() < 100;
    };
    EXPECT_TRUE(red(195, 10));
    EXPECT_FALSE(red(5, 10));
    EXPECT_FALSE(red(195, 390));
}

TEST_F(WatermarkRendererTest, OpacityIsClampedAndRotationTurnsClockwise)
{
    const QString path = logo("halves.png", 200, 100, Qt::green, QColor(Qt::red));
    struct Case {
        double opacity;
        QColor centre;
    };
    // The box is 200 × 100 about the centre, x 100 to 299 and y 150 to 249, so the point 120, 200
    // lies in the red half. 150 acts as 100 and -20 as 0.
    for (const Case& c : {Case{150, Qt::red}, Case{100, Qt::red}, Case{-20, kBackground}, Case{0, kBackground}}) {
        QImage image = canvas(400, 400);
        WatermarkLayer l = logoLayer(path, 50, WatermarkAnchor::center);
        l.opacity = c.opacity;
        WatermarkRenderer::apply(image, {l});
        EXPECT_EQ(image.pixelColor(120, 200), c.centre) << c.opacity;
    }
    QImage half = canvas(400, 400);
    WatermarkLayer faded = logoLayer(path, 50, WatermarkAnchor::center);
    faded.opacity = 50;
    WatermarkRenderer::apply(half, {faded});
    // Half of 255 over a background with no red is about 128, and the blue drops to the same; 2
    // allows for rounding.
    EXPECT_NEAR(half.pixelColor(120, 200).red(), 128, 2);
    EXPECT_NEAR(half.pixelColor(120, 200).blue(), 128, 2);

    // Turned a quarter clockwise about the box centre: the left (red) half
    // now lies on top, the box stands 100 × 200 about the same centre.
    QImage turned = canvas(400, 400);
    WatermarkLayer l = logoLayer(path, 50, WatermarkAnchor::center);
    l.rotation = 90;
    WatermarkRenderer::apply(turned, {l});
    EXPECT_EQ(inkBounds(turned), QRect(150, 100, 100, 200));
    EXPECT_EQ(turned.pixelColor(200, 150), QColor(Qt::red));
    EXPECT_EQ(turned.pixelColor(200, 250), QColor(Qt::green));
    // A full turn more is the same.
    QImage again = canvas(400, 400);
    // 450 is 360 + 90, so the whole picture must equal the quarter turn pixel for pixel.
    l.rotation = 450;
    WatermarkRenderer::apply(again, {l});
    EXPECT_EQ(again, turned);
}

TEST_F(WatermarkRendererTest, TextFillsItsGlyphBoxAndTurns)
{
    const WatermarkLayer l = textLayer(QStringLiteral("水印 Lumvex"), 10, "#00FF00");
    const QRectF glyphs = WatermarkRenderer::textGlyphBox(l, 1000, 800);
    // Guards against an empty or collapsed box, with which the comparisons below would mean
    // little.
    ASSERT_GT(glyphs.width(), glyphs.height());
    QImage image = canvas(1000, 800);
    WatermarkRenderer::apply(image, {l});
    const QRect ink = inkBounds(image);
    // 10 % of 1000 and of 800. The tolerances here allow for soft glyph edges, which reach a
    // little over or stop short of the computed box.
    EXPECT_NEAR(ink.left(), 100, 1.5);
    EXPECT_NEAR(ink.top(), 80, 1.5);
    EXPECT_NEAR(ink.width(), glyphs.width(), 2.5);
    EXPECT_NEAR(ink.height(), glyphs.height(), 2.5);
    // Edge pixels are blends, so one pixel in the full text colour is enough; both loops stop at
    // the first.
    bool green = false;
    for (int x = ink.left(); x <= ink.right() && !green; ++x)
        for (int y = ink.top(); y <= ink.bottom() && !green; ++y)
            green = image.pixelColor(x, y) == QColor(0, 255, 0);
    EXPECT_TRUE(green);

    // A quarter turn: the line reads top to bottom, about the same centre,
    // its start (heavy glyphs; the end is light dots) at the top.
    WatermarkLayer flat = textLayer(QStringLiteral("水印水印 . . ."), 10);
    // Centred, so that the turn leaves the middle of the box where it was and the two pictures can
    // be compared.
    flat.anchor = WatermarkAnchor::center;
    WatermarkLayer turned = flat;
    turned.rotation = 90;
    QImage lying = canvas(1000, 800);
    WatermarkRenderer::apply(lying, {flat});
    QImage standing = canvas(1000, 800);
    WatermarkRenderer::apply(standing, {turned});
    const QRect across = inkBounds(lying);
    const QRect up = inkBounds(standing);
    EXPECT_NEAR(up.width(), across.height(), 3);
    EXPECT_NEAR(up.height(), across.width(), 3);
    EXPECT_NEAR(up.center().x(), across.center().x(), 2);
    EXPECT_NEAR(up.center().y(), across.center().y(), 2);
    // Counts the pixels with ink in an area; a double, so the counts can be scaled and compared
    // with a tolerance.
    auto inkIn = [](const QImage& image, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixelColor(x, y) != kBackground;
        return double(n);
    };
    const double first = inkIn(lying, QRect(across.left(), across.top(), across.width() / 4, across.height()));
    const double last = inkIn(lying, QRect(across.right() - across.width() / 4, across.top(), across.width() / 4,
                                           across.height()));
    // The two ends must differ clearly, or a turn the wrong way round would pass the checks that
    // follow.
    ASSERT_GT(first, 3 * last);
    // The first quarter of the lying line must now be the top quarter of the standing one. Turned
    // anticlockwise, the light dots would be here.
    EXPECT_NEAR(inkIn(standing, QRect(up.left(), up.top(), up.width(), up.height() / 4)), first, first * 0.1);
    EXPECT_NEAR(inkIn(standing, QRect(up.left(), up.bottom() - up.height() / 4, up.width(), up.height() / 4)), last,
                first * 0.1);
}

TEST_F(WatermarkRendererTest, LayersThatCannotDrawAreLeftOutAndTheRestDraw)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.png"))).constData(), 0600), 0);
    const QString marker = logo("marker.png", 10, 10, Qt::red);
    // NaN makes every ordered comparison false, so a test such as "size <= 0" does not catch it;
    // margin, opacity and size are each tried.
    WatermarkLayer nanMargin = logoLayer(marker, 10);
    nanMargin.offsetXPercent = NAN;
    WatermarkLayer nanOpacity = textLayer(QStringLiteral("x"), 10);
    nanOpacity.opacity = NAN;
    WatermarkLayer nanSize = textLayer(QStringLiteral("x"), NAN);
    // Each entry has its own reason to draw nothing: no visible text, a size of zero or below, a
    // NaN, a path that is no readable picture file, or a place far outside the picture.
    const QList<WatermarkLayer> nothing = {
        textLayer(QString(), 10),
        textLayer(QStringLiteral("   "), 10),
        textLayer(QStringLiteral("x"), 0),
        textLayer(QStringLiteral("x"), -5),
        nanSize,
        nanOpacity,
        nanMargin,
        logoLayer(dir.filePath(QStringLiteral("missing.png")), 10),
        logoLayer(dir.filePath(QStringLiteral("pipe.png")), 10),
        logoLayer(QStringLiteral("/dev/zero"), 10),
        logoLayer(dir.path(), 10),
        logoLayer(QString(), 10),
        logoLayer(marker, 0),
        logoLayer(marker, 10, WatermarkAnchor::topLeft, 1e300, 0), // far off the picture
    };
    QImage image = canvas(200, 100);
    // No writer ever opens the pipe: a renderer that read it would still be
    // waiting.
    EXPECT_TRUE(TestSupport::returnsWhileHeld([&] { WatermarkRenderer::apply(image, nothing); },
                                              [&] { TestSupport::releaseFifo(dir.filePath(QStringLiteral("pipe.png"))); }))
        << "nothing waits on a pipe or device";
    EXPECT_EQ(inkBounds(image), QRect());

    QList<WatermarkLayer> mixed = nothing;
    // Put in the middle, with undrawable layers before and after it, so a renderer that gave up at
    // the first bad one would leave the picture empty.
    mixed.insert(3, logoLayer(marker, 10, WatermarkAnchor::bottomRight, 0, 0));
    WatermarkRenderer::apply(image, mixed);
    // 10 % of 200 is 20, so the box starts at 200 - 20 = 180 and 100 - 20 = 80.
    EXPECT_EQ(inkBounds(image), QRect(180, 80, 20, 20)) << "a square logo 10 % of the width";
}

TEST_F(WatermarkRendererTest, HugeSizesAreCappedAndUnpaintablePicturesUntouched)
{
    const QString marker = logo("marker.png", 10, 10, Qt::red);
    QImage image = canvas(300, 200);
    WatermarkLayer giant = logoLayer(marker, 1e9, WatermarkAnchor::center);
    // The logo comes after the text and is painted over it, so the centre must be red whatever the
    // glyph covers.
    WatermarkRenderer::apply(image, {textLayer(QStringLiteral("字"), 1e9), giant});
    EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::red)) << "capped, still covering the picture";
    // The cap is four times the longer side, 4 × 300 = 1200 pixels, turned into points at 96 dots
    // an inch: 1200 × 72 / 96 = 900.
    EXPECT_LE(WatermarkRenderer::textFont(textLayer(QStringLiteral("字"), 1e9), 300, 200).pointSizeF(),
              1200 * 72.0 / 96.0 + 0.01);
    // A long line at a huge size: its box sides stay within four times the
    // picture's longer side.
    const QRectF line = WatermarkRenderer::textGlyphBox(textLayer(QString(200, QLatin1Char('W')), 1e6), 300, 200);
    // The lower bound shows that the cap only limits the line: it is still wider than twice the
    // picture.
    EXPECT_GT(line.width(), 600);
    EXPECT_LE(line.width(), 1200.5);

    // Empty list and pictures a painter cannot paint on stay as they are.
    QImage indexed(50, 50, QImage::Format_Indexed8);
    // One colour is enough, as every pixel is filled with index 0. QPainter cannot paint on an
    // indexed image.
    indexed.setColorTable({qRgb(0, 0, 0)});
    indexed.fill(0);
    const QImage before = indexed;
    WatermarkRenderer::apply(indexed, {logoLayer(marker, 50)});
    EXPECT_EQ(indexed, before);
    QImage plain = canvas(20, 20);
    // constBits() does not detach, so the same address afterwards shows that an empty list did not
    // even copy the pixels.
    const uchar* bits = plain.constBits();
    WatermarkRenderer::apply(plain, {});
    EXPECT_EQ(plain.constBits(), bits);
    QImage null;
    WatermarkRenderer::apply(null, {logoLayer(marker, 50)});
    EXPECT_TRUE(null.isNull());

    // The caller's resolution is given back.
    QImage dpi = canvas(20, 20);
    // About 300 dots an inch. A text layer is used because the size of a font in points depends on
    // the image's resolution.
    dpi.setDotsPerMeterX(11811);
    WatermarkRenderer::apply(dpi, {textLayer(QStringLiteral("x"), 50)});
    EXPECT_EQ(dpi.dotsPerMeterX(), 11811);
}

TEST_F(WatermarkRendererTest, LargePicturesPaintedInBandsMatchOnePainter)
{
    // A turned text and a logo across every band seam of a photo-sized
    // picture, against the same layers through one painter.
    const QString path = logo("halves.png", 300, 200, Qt::green, QColor(Qt::red));
    // Wide, turned and half transparent: a band that was shifted, left out or painted twice would
    // show as a clear difference in colour.
    WatermarkLayer text = textLayer(QStringLiteral("水印 Lumvex"), 30, "#FFCC00");
    text.anchor = WatermarkAnchor::center;
    text.rotation = 330;
    text.opacity = 60;
    WatermarkLayer mark = logoLayer(path, 40, WatermarkAnchor::centerLeft, 5, 0);
    mark.rotation = 15;
    mark.opacity = 70;

    QImage banded = canvas(2600, 1800);
    WatermarkRenderer::apply(banded, {mark, text});

    QImage single = canvas(2600, 1800);
    // About 96 dots an inch, the resolution the point sizes are worked out for. drawLayer gets a
    // ready painter, so the test sets this itself, and before the painter begins.
    single.setDotsPerMeterX(3780);
    single.setDotsPerMeterY(3780);
    QPainter painter(&single);
    // The logo is asked for at the width it is drawn at, 40 % of 2600 = 1040. The last argument is
    // height over width of the file, 200 / 300.
    WatermarkRenderer::drawLayer(painter, mark, 2600, 1800, *ImageLoader::loadFullImage(path, 1040), 200.0 / 300.0);
    WatermarkRenderer::drawLayer(painter, text, 2600, 1800, {});
    // Ended before the pixels are read, so that all painting is finished.
    painter.end();

    int worst = 0;
    for (int y = 0; y < 1800; ++y) {
        const uchar* a = banded.constScanLine(y);
        const uchar* b = single.constScanLine(y);
        // Only the 2600 × 3 colour bytes are compared, not any padding at the end of the row. The
        // casts to int keep the difference signed.
        for (int i = 0; i < 2600 * 3; ++i)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    }
    EXPECT_LE(worst, 4) << "only edge shading may differ at a seam";
    // Two blank pictures would match perfectly, so something must have been painted.
    EXPECT_NE(inkBounds(banded).height(), 0);
}

TEST_F(WatermarkRendererTest, CanvasScaleDrawsTheSamePlacement)
{
    // The canvas paints a 1000 × 800 picture at half size through a scaled
    // painter: the box lands at half the file's coordinates.
    const QString path = logo("red.png", 100, 50, Qt::red);
    const QImage preview = QImage(path);
    QImage screen = canvas(500, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&screen);
    painter.scale(0.5, 0.5);
    // Gets the file's size of 1000 × 800, not the screen's; the painter's scale does the halving.
    // The 0.5 at the end is the logo's height over width, 50 / 100, and equals the scale only by
    // chance.
    WatermarkRenderer::drawLayer(painter, logoLayer(path, 10, WatermarkAnchor::topLeft, 35, 35), 1000, 800, preview,
                                 0.5);
    // The painter belongs to the caller, so a layer's opacity must not stay behind and fade what
    // is drawn next.
    EXPECT_EQ(painter.opacity(), 1.0);
    painter.end();
    // 350, 280, 100 and 50 in the file, each halved.
    EXPECT_EQ(inkBounds(screen), QRect(175, 140, 50, 25));
}

} // namespace
