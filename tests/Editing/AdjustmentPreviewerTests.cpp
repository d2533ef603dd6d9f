/*
 * These tests hold a previewer's frames against renderWhole, the slow reference, on pictures
 * painted in code. A test gives the previewer a source, sends a request with a callback, waits
 * until the callback has filled a local variable, then compares size, alpha and pixels. Other
 * tests check that newer requests and new sources displace older ones, and which level of a size
 * pyramid is chosen. Callbacks write into locals by reference, so a test has to wait for them
 * before those locals go out of scope.
 */
#include "Editing/AdjustmentPreviewer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>

using namespace TestSupport;

namespace {

// Lets every render end and what it delivers arrive.
void settle(AdjustmentPreviewer& previewer)
{
    // The order matters: a render that is still running has not posted its result yet, so handling
    // events first could miss it. A test that expects nothing more to arrive relies on this.
    previewer.waitForRenders();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A picture with gradients and edges, 1600 × 1000 unless asked smaller.
QImage proxy(bool alpha = false, QSize size = QSize(1600, 1000))
{
    // Without alpha the format has no alpha channel at all, which lets tests check
    // hasAlphaChannel() as well as pixel values.
    QImage image(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Source mode writes the gradient's own alpha into the image instead of blending it with what
    // is there. The alpha then runs from 180 at the top left to 255 at the bottom right.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(30, 60, 200, alpha ? 180 : 255));
    g.setColorAt(1, QColor(240, 200, 40, 255));
    p.fillRect(image.rect(), g);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromHsv((i * 37) % 360, 200, 80 + (i * 13) % 170));
        // The positions are taken modulo the size less 100, so both sides must be larger than 100.
        // The rectangles are opaque, so in an alpha picture only the gradient left uncovered is
        // translucent.
        p.drawRect(QRect((i * 151) % (size.width() - 100), (i * 89) % (size.height() - 100), 60 + i, 40 + 2 * i));
    }
    return image;
}

int maxDifference(const QImage& a, const QImage& b)
{
    // 256 is one more than two 8-bit channels can differ, so a wrong size fails whatever tolerance
    // the caller uses.
    if (a.size() != b.size())
        return 256;
    // Both go to unpremultiplied ARGB32, so channels compare directly even when one image is
    // premultiplied or has no alpha. An image without alpha reads as 255 there.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* l = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* r = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = std::max({worst, std::abs(qRed(l[col]) - qRed(r[col])), std::abs(qGreen(l[col]) - qGreen(r[col])),
                              std::abs(qBlue(l[col]) - qBlue(r[col])), std::abs(qAlpha(l[col]) - qAlpha(r[col]))});
        }
    }
    return worst;
}

// Starts from default adjustments, so a case differs from the neutral state only in the fields its
// lambda sets.
ImageAdjustments with(std::function<void(ImageAdjustments&)> change)
{
    ImageAdjustments a;
    change(a);
    return a;
}

} // namespace

// The preview's quick road against the saved file's plan on the same
// proxy, over the sliders' ends and mixes: colour within 2 levels, sharpen
// and blur within 4, with and without alpha. A smaller proxy than the
// viewer's keeps the saved plan's wide blurs quick; the widest still takes
// the shrunk road.
TEST(AdjustmentPreviewer, TheQuickRoadMatchesTheSavedPlanWithinTolerance)
{
    const struct {
        const char* name;
        ImageAdjustments adjustments;
        int tolerance;
        bool withAlpha = false; // also over a translucent picture, kept and laid on white
    } cases[] = {
        {"brightness down", with([](auto& a) { a.brightness = -0.5; }), 2},
        {"brightness up", with([](auto& a) { a.brightness = 0.5; }), 2},
        {"contrast", with([](auto& a) { a.contrast = 1.5; }), 2},
        {"contrast low", with([](auto& a) { a.contrast = 0.5; }), 2},
        {"saturation", with([](auto& a) { a.saturation = 2; }), 2},
        {"grey", with([](auto& a) { a.saturation = 0; }), 2},
        {"hue", with([](auto& a) { a.hueDegrees = -130; }), 2},
        {"balance", with([](auto& a) { a.redBalance = 0.5; a.greenBalance = -0.5; a.blueBalance = 0.3; }), 2},
        {"gamma low", with([](auto& a) { a.gamma = 0.4; }), 2},
        {"gamma high", with([](auto& a) { a.gamma = 2.5; }), 2, true},
        {"colour mix", with([](auto& a) { a.brightness = 0.2; a.contrast = 1.3; a.saturation = 0.5; a.hueDegrees = 40; a.gamma = 1.4; }), 2, true},
        {"sharpen", with([](auto& a) { a.sharpen = 0.5; }), 4},
        {"sharpen most", with([](auto& a) { a.sharpen = 2; }), 4, true},
        {"blur least", with([](auto& a) { a.blur = 0.05; }), 4},
        {"blur at 0.2", with([](auto& a) { a.blur = 0.2; }), 4, true},
        {"blur at 0.6", with([](auto& a) { a.blur = 0.6; }), 4},
        {"blur at 0.9", with([](auto& a) { a.blur = 0.9; }), 4},
        {"blur most", with([](auto& a) { a.blur = 1; }), 4, true},
        {"everything", with([](auto& a) { a.contrast = 1.2; a.gamma = 0.8; a.sharpen = 1; a.blur = 0.3; }), 4, true},
        // Geometry is the painter's: the preview stays upright and unflipped.
        {"turned and flipped", with([](auto& a) { a.rotationQuarterTurns = 1; a.flipHorizontal = true; a.brightness = 0.1; }), 2},
    };
    // Opaque source: all 20 cases, opaque output only. Translucent source: the 6 cases marked
    // withAlpha, first laid on white, then with alpha kept. That makes 32 comparisons.
    for (const bool alpha : {false, true}) {
        const QImage source = proxy(alpha, QSize(1000, 640));
        AdjustmentPreviewer previewer;
        previewer.setSource(source);
        for (const bool opaque : alpha ? std::vector<bool>{true, false} : std::vector<bool>{true}) {
            for (const auto& c : cases) {
                if (alpha && !c.withAlpha)
                    continue;
                SCOPED_TRACE(std::string(c.name) + (alpha ? (opaque ? ", alpha on white" : ", alpha kept") : ""));
                std::optional<QImage> shown;
                // The previewer is reused from case to case, so each request also follows on from
                // the state the last one left.
                previewer.request(c.adjustments, opaque, [&](const QImage& image) { shown = image; });
                ASSERT_TRUE(waitUntil([&] { return shown.has_value(); }));
                const std::optional<QImage> whole = AdjustmentPreviewer::renderWhole(source, c.adjustments, opaque);
                ASSERT_TRUE(whole);
                // For the turned case this shows that geometry is ignored: a quarter turn would
                // give 640 × 1000 instead of 1000 × 640.
                EXPECT_EQ(shown->size(), source.size());
                EXPECT_EQ(shown->hasAlphaChannel(), alpha && !opaque);
                EXPECT_LE(maxDifference(*shown, *whole), c.tolerance);
            }
        }
    }
}

TEST(AdjustmentPreviewer, OnlyTheLastOfManyQuickChangesShows)
{
    AdjustmentPreviewer previewer;
    previewer.setSource(proxy());
    QList<double> delivered;
    for (int i = 1; i <= 50; ++i) {
        const double brightness = i / 200.0;
        // The callback copies brightness because it runs after this loop pass has ended, while
        // delivered outlives the loop and is taken by reference.
        previewer.request(with([&](auto& a) { a.brightness = brightness; a.blur = 0.5; }), true,
                          [&delivered, brightness](const QImage&) { delivered << brightness; });
    }
    ASSERT_TRUE(waitUntil([&] { return !delivered.isEmpty(); }));
    // The first delivery ends the wait above; settling afterwards gives a superseded render the
    // chance to show up, so the list would reveal it.
    settle(previewer);
    // The last pass has i = 50, and 50 / 200 = 0.25. The 49 earlier callbacks must not run at all.
    EXPECT_EQ(delivered, QList<double>{0.25});

    // A new picture drops what was asked for the old one.
    bool late = false;
    // No events are handled between this request and the new source, so the request is still
    // outstanding when its picture is replaced.
    previewer.request(with([](auto& a) { a.brightness = 0.3; }), true, [&](const QImage&) { late = true; });
    previewer.setSource(proxy(true));
    settle(previewer);
    EXPECT_FALSE(late);
}

TEST(AdjustmentPreviewer, TransparencyStaysUnlessTheFormatIsOpaque)
{
    const QImage source = proxy(true);
    QPoint translucent(-1, -1);
    // Looks on a grid of 7 pixels for a spot where the gradient shows. The first rectangle covers
    // x 0 to 59 in the top row, so the search passes it and stops at (63, 0), where alpha is about
    // 182.
    for (int y = 0; y < source.height() && translucent.x() < 0; y += 7)
        for (int x = 0; x < source.width() && translucent.x() < 0; x += 7)
            if (qAlpha(source.pixel(x, y)) < 220)
                translucent = QPoint(x, y);
    ASSERT_GE(translucent.x(), 0);
    const int alpha = qAlpha(source.pixel(translucent));
    AdjustmentPreviewer previewer;
    previewer.setSource(source);
    for (bool opaque : {false, true}) {
        std::optional<QImage> shown;
        previewer.request(with([](auto& a) { a.saturation = 1.5; }), opaque, [&](const QImage& i) { shown = i; });
        ASSERT_TRUE(waitUntil([&] { return shown.has_value(); }));
        EXPECT_EQ(shown->hasAlphaChannel(), !opaque);
        // One level of slack allows for rounding in the premultiplied arithmetic. On white the
        // same spot must become fully opaque.
        EXPECT_NEAR(qAlpha(shown->pixel(translucent)), opaque ? 255 : alpha, 1);
    }
}

TEST(AdjustmentPreviewer, ProxyIsTheSmallestLevelCoveringTheFittedSize)
{
    QList<QImage> levels{QImage(6000, 4000, QImage::Format_RGB32), QImage(3000, 2000, QImage::Format_RGB32),
                         QImage(1500, 1000, QImage::Format_RGB32), QImage(750, 500, QImage::Format_RGB32)};
    const struct {
        double fitted;
        int level;
    } cases[] = {{1400, 2}, {1500, 2}, {1501, 1}, {5000, 1}, {400, 3}, {0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(AdjustmentPreviewer::proxyLevel(levels, AdjustmentPreviewer::proxySide(c.fitted)), c.level) << c.fitted;
    // When no level reaches the side asked for, the largest one is used: 800 is short of 1600, yet
    // index 0 comes back.
    EXPECT_EQ(AdjustmentPreviewer::proxyLevel({QImage(800, 600, QImage::Format_RGB32)}, 1600), 0);
}

// Given the size the picture is shown at, the previewer works on the level
// above it reduced to exactly that size, and its frames match the saved
// plan on that reduction.
TEST(AdjustmentPreviewer, TheProxyIsReducedToTheShownSize)
{
    const QImage full = proxy(false, QSize(2000, 1250));
    const QList<QImage> levels{full, full.scaled(1000, 625, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)};
    AdjustmentPreviewer previewer;
    // The 1000-wide level is too small for 1437, so the 2000-wide one is the one reduced.
    previewer.setSource(levels, QSize(1437, 898));
    EXPECT_EQ(previewer.sourceSize(), QSize(1437, 898));
    const QImage reduced = previewer.proxy();
    ASSERT_EQ(reduced.size(), QSize(1437, 898));
    for (const ImageAdjustments& a : {with([](auto& a) { a.saturation = 1.6; }), with([](auto& a) { a.blur = 0.7; })}) {
        std::optional<QImage> shown;
        previewer.request(a, true, [&](const QImage& image) { shown = image; });
        ASSERT_TRUE(waitUntil([&] { return shown.has_value(); }));
        EXPECT_EQ(shown->size(), QSize(1437, 898));
        // The reference starts from the previewer's own reduced proxy, not from the full picture,
        // so differences between scaling methods do not eat into the tolerance.
        const std::optional<QImage> whole = AdjustmentPreviewer::renderWhole(reduced, a, true);
        ASSERT_TRUE(whole);
        EXPECT_LE(maxDifference(*shown, *whole), a.blur > 0 ? 4 : 2);
    }

    // Shown larger than the largest side a proxy has: the level as it is.
    previewer.setSource(levels, QSize(1800, 1125));
    EXPECT_EQ(previewer.sourceSize(), QSize(2000, 1250));
}
