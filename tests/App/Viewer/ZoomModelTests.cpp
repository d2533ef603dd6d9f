/*
 * Drives the zoom model through fitting, zoom requests, gestures, scrolling and resizing, and
 * checks the magnification, offset and picture rect that result. Magnification is viewport units
 * per document pixel, so actual size is 1 divided by the device pixel ratio. The range is 0.05 to
 * 8, except that the fit of a tiny picture may lie above it. A viewport position is the document
 * position times the magnification, minus the offset. Fit mode is state that outlasts resizes and
 * new documents and ends with a zoom, which is why many tests check it beside the number.
 */
#include "App/Viewer/ZoomModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
using Policy = ZoomModel::FitPolicy;

// Sets the ratio and viewport before the document but does not fit; a test that wants a fitted
// picture calls fit() itself. The pixel scale says how many real pixels one document pixel stands
// for, above 1 for a reduced preview.
ZoomModel model(QSizeF document, QSizeF viewport, double dpr = 1, Policy policy = Policy::CapAtActualSize,
                double pixelScale = 1)
{
    ZoomModel m(policy);
    m.setDevicePixelRatio(dpr);
    m.resize(viewport);
    m.setDocument(document, pixelScale);
    return m;
}

// A 6000 × 4000 photo at actual size in a 1600 × 1000 viewport, scrolled into
// its middle: every zoom about a point has room on all sides.
ZoomModel zoomedPhoto()
{
    // At magnification 1 the offset becomes 3000 - 800 = 2200 across and 2000 - 500 = 1500 down,
    // exactly half of the 4400 × 3000 scroll range.
    ZoomModel m = model({6000, 4000}, {1600, 1000});
    m.fit();
    m.apply(ZoomAction::actualSize);
    m.centerOn({3000, 2000});
    return m;
}

// Holds only for a picture no larger than the viewport, since a larger one may be scrolled
// anywhere.
void expectCentred(const ZoomModel& m)
{
    const QRectF image = m.imageRect();
    EXPECT_NEAR(image.center().x(), m.viewportSize().width() / 2, 1e-9);
    EXPECT_NEAR(image.center().y(), m.viewportSize().height() / 2, 1e-9);
}

} // namespace

TEST(ZoomModel, FitShowsTheWholePictureCappedAsThePolicySays)
{
    struct Case {
        const char* name;
        QSizeF document;
        QSizeF viewport;
        double dpr;
        Policy policy;
        double pixelScale;
        double fit;
    };
    // Fit is the smaller of the two side ratios, here min(1600 / 6000, 1000 / 4000) = 0.25, then
    // capped. CapAtActualSize caps at the pixel scale, taken as at least 1, over the device pixel
    // ratio: 1 / 1.25 = 0.8. Enlarge caps at 8. Below 0.05 the minimum wins, also for an empty
    // viewport. The factor for tiny pictures is whole in device pixels: 31 × 4 = 124, where 5
    // would pass 128, and 3 × 16 = 48 fits a height of 50, where 17 would not.
    const Case cases[] = {
        {"large photo, height limits", {6000, 4000}, {1600, 1000}, 1, Policy::CapAtActualSize, 1, 0.25},
        {"large photo, width limits", {6000, 2000}, {1600, 1000}, 1, Policy::CapAtActualSize, 1, 1600.0 / 6000},
        {"large photo on a 2x screen", {6000, 4000}, {1600, 1000}, 2, Policy::CapAtActualSize, 1, 0.25},
        {"small picture stays at actual size", {400, 300}, {1600, 1000}, 1, Policy::CapAtActualSize, 1, 1},
        {"small picture on a 2x screen", {400, 300}, {1600, 1000}, 2, Policy::CapAtActualSize, 1, 0.5},
        {"small picture at 125 %", {400, 300}, {1600, 1000}, 1.25, Policy::CapAtActualSize, 1, 0.8},
        // Tiny pictures are enlarged by whole factors to be seen.
        {"one pixel", {1, 1}, {1600, 1000}, 1, Policy::CapAtActualSize, 1, 128},
        {"two by two", {2, 2}, {1600, 1000}, 1, Policy::CapAtActualSize, 1, 64},
        {"two by two on a 2x screen", {2, 2}, {1600, 1000}, 2, Policy::CapAtActualSize, 1, 64},
        {"an icon of 31", {31, 20}, {1600, 1000}, 1, Policy::CapAtActualSize, 1, 4},
        {"an icon of 32 stays", {32, 32}, {1600, 1000}, 1, Policy::CapAtActualSize, 1, 1},
        {"a dot in a small viewport", {3, 3}, {100, 50}, 1, Policy::CapAtActualSize, 1, 16},
        {"a line of 3 × 1 on a 1.5x screen", {3, 1}, {1600, 1000}, 1.5, Policy::CapAtActualSize, 1, 64 / 1.5},
        {"panorama below the minimum", {100000, 10}, {1000, 1000}, 1, Policy::CapAtActualSize, 1, 0.05},
        {"no viewport yet", {6000, 4000}, {0, 0}, 1, Policy::CapAtActualSize, 1, 0.05},
        {"preview of a quarter the size", {1500, 1000}, {1600, 1000}, 1, Policy::CapAtActualSize, 4, 1},
        {"small preview capped at its pixels", {240, 160}, {1600, 1000}, 1, Policy::CapAtActualSize, 1.25, 1.25},
        {"a scale below 1 caps at one pixel", {400, 300}, {1600, 1000}, 1, Policy::CapAtActualSize, 0.5, 1},
        {"compare enlarges", {400, 300}, {1600, 1000}, 1, Policy::Enlarge, 1, 1000.0 / 300},
        {"compare shrinks", {6000, 4000}, {1600, 1000}, 2, Policy::Enlarge, 1, 0.25},
        {"compare enlarges one pixel to the maximum", {1, 1}, {1600, 1000}, 1, Policy::Enlarge, 1, 8},
    };
    for (const Case& c : cases) {
        ZoomModel m = model(c.document, c.viewport, c.dpr, c.policy, c.pixelScale);
        EXPECT_NEAR(m.fitMagnification(), c.fit, 1e-12) << c.name;
        m.fit();
        EXPECT_TRUE(m.isFitMode()) << c.name;
        EXPECT_NEAR(m.magnification(), c.fit, 1e-12) << c.name;
        EXPECT_TRUE(m.isAtFitMagnification()) << c.name;
        // Rows held up by the minimum, such as the panorama at 5000 units wide, overflow the
        // viewport and have no centring to check.
        if (m.contentSize().width() <= c.viewport.width() && m.contentSize().height() <= c.viewport.height())
            expectCentred(m);
    }
}

// A tiny picture's enlarged fit is inside the zoom range: zooming in keeps
// it, zooming out goes below it, and fitting again comes back.
TEST(ZoomModel, ATinyPicturesEnlargementIsWithinItsRange)
{
    ZoomModel m = model({2, 2}, {1600, 1000}, 1, Policy::CapAtActualSize, 1);
    m.fit();
    ASSERT_EQ(m.magnification(), 64);
    // The upper limit is the fit of 64 here rather than 8, so zooming in must neither go higher
    // nor drop back to 8.
    m.apply(ZoomAction::zoomIn);
    EXPECT_EQ(m.magnification(), 64);
    m.apply(ZoomAction::zoomOut);
    EXPECT_NEAR(m.magnification(), 64 * ZoomModel::zoomOutFactor, 1e-9);
    m.apply(ZoomAction::fit);
    EXPECT_EQ(m.magnification(), 64);
    // 2 × 64 = 128 units a side, centred at (1600 - 128) / 2 = 736 and (1000 - 128) / 2 = 436.
    EXPECT_EQ(m.imageRect(), QRectF(736, 436, 128, 128));
}

TEST(ZoomModel, APlaceholderThumbnailFillsTheRectOfTheDecodedPicture)
{
    // A 300 × 200 picture shown first as its 240 × 160 thumbnail: fitted, both
    // cover the same 300 × 200 rect at actual size.
    ZoomModel m = model({240, 160}, {1600, 1000}, 1, Policy::CapAtActualSize, 300.0 / 240);
    m.fit();
    const QRectF thumbnailRect = m.imageRect();
    // The decoded picture has the default pixel scale of 1. No second fit() is needed, because the
    // model refits a new document while in fit mode.
    m.setDocument({300, 200});
    EXPECT_TRUE(m.isFitMode());
    EXPECT_EQ(m.imageRect(), thumbnailRect);
    EXPECT_EQ(thumbnailRect, QRectF(650, 400, 300, 200));
}

TEST(ZoomModel, NothingToFitWithoutAPicture)
{
    // One bad side is enough: zero, negative, NaN or infinite, the whole document counts as
    // absent. Fit and double click then leave the magnification at 1.
    const QSizeF sizes[] = {{0, 0}, {0, 100}, {100, 0}, {-100, 100}, {NaN, 100}, {100, Inf}, {Inf, Inf}};
    for (const QSizeF& size : sizes) {
        ZoomModel m = model(size, {800, 600});
        EXPECT_FALSE(m.hasDocument()) << size.width() << " " << size.height();
        m.fit();
        EXPECT_FALSE(m.isFitMode());
        EXPECT_EQ(m.magnification(), 1);
        EXPECT_FALSE(m.isAtFitMagnification());
        EXPECT_FALSE(m.isZoomedBeyondView());
        m.doubleClick({10, 10});
        EXPECT_EQ(m.magnification(), 1);
        EXPECT_EQ(m.scrollRange(), QSizeF(0, 0));
    }
}

TEST(ZoomModel, BadNumbersNeverReachTheMagnificationOrOffset)
{
    // Bad setup values are replaced, not kept: the viewport sides become 0, the ratio and the
    // pixel scale 1. The resize and fit that follow must give a normal 0.25, which shows that
    // nothing bad lingers.
    ZoomModel m = model({6000, 4000}, {NaN, -5}, NaN, Policy::CapAtActualSize, NaN);
    EXPECT_EQ(m.viewportSize(), QSizeF(0, 0));
    EXPECT_EQ(m.devicePixelRatio(), 1);
    EXPECT_EQ(m.documentPixelScale(), 1);
    m.resize({1600, 1000});
    m.fit();
    m.setDevicePixelRatio(0);
    EXPECT_EQ(m.devicePixelRatio(), 1);

    m.ctrlWheel(NaN, true, {10, 10});
    m.ctrlWheel(Inf, true, {10, 10});
    EXPECT_EQ(m.magnification(), 0.25); // dropped
    // A pinch factor has to be a positive number. These requests are dropped whole, so they must
    // not end fit mode either.
    m.pinch(NaN, {10, 10});
    m.pinch(-2, {10, 10});
    m.pinch(0, {10, 10});
    m.zoomTo(NaN, {10, 10});
    EXPECT_EQ(m.magnification(), 0.25);
    EXPECT_TRUE(m.isFitMode());

    // zoomTo drops NaN but clamps infinities to the ends of the range, 8 and 0.05, unlike the
    // wheel, which drops both.
    m.zoomTo(Inf, {NaN, 10});
    EXPECT_EQ(m.magnification(), 8);
    m.pan({NaN, 3});
    m.scrollTo({NaN, Inf});
    m.doubleClick({NaN, NaN});
    m.zoomTo(-Inf, {10, 10});
    EXPECT_EQ(m.magnification(), 0.05);
    m.zoomTo(4, {-Inf, 10});
    // With a bad anchor the exact offset is not fixed here, only that it is finite and within
    // bounds. At 4 the picture is 24000 × 16000, so it has to cover the viewport completely.
    EXPECT_TRUE(std::isfinite(m.offset().x()) && std::isfinite(m.offset().y()));
    EXPECT_TRUE(m.imageRect().contains(QRectF(0, 0, 1600, 1000)));
}

TEST(ZoomModel, ZoomRequestsStepWithinTheRangeAboutTheCentre)
{
    struct Case {
        double from;
        ZoomAction action;
        double dpr;
        double to;
    };
    // A step in multiplies by 1.25 and a step out by 0.8, then the range clamps: 6.5 × 1.25 =
    // 8.125 becomes 8, and 0.06 × 0.8 = 0.048 becomes 0.05. Actual size ignores the starting
    // value.
    const Case cases[] = {
        {1, ZoomAction::zoomIn, 1, 1.25},      {1, ZoomAction::zoomOut, 1, 0.8},
        {6.5, ZoomAction::zoomIn, 1, 8},       {8, ZoomAction::zoomIn, 1, 8},
        {0.06, ZoomAction::zoomOut, 1, 0.05},  {0.05, ZoomAction::zoomOut, 1, 0.05},
        {3, ZoomAction::actualSize, 2, 0.5},   {3, ZoomAction::actualSize, 1, 1},
        {0.1, ZoomAction::actualSize, 1.5, 1 / 1.5},
    };
    for (const Case& c : cases) {
        ZoomModel m = model({6000, 4000}, {1600, 1000}, c.dpr);
        // centerOn comes after zoomTo because the same offset shows another document point at
        // another magnification.
        m.zoomTo(c.from, {800, 500});
        m.centerOn({3000, 2000});
        const QPointF centre = m.toDocument({800, 500});
        m.apply(c.action);
        EXPECT_NEAR(m.magnification(), c.to, 1e-12) << c.from;
        // The centre can only be held while there is room to scroll both ways. At 0.05 the picture
        // is 300 × 200 and is simply centred, so those rows check the magnification alone.
        if (m.isZoomedBeyondView() && m.contentSize().width() > 1600 + 1 && m.contentSize().height() > 1000 + 1) {
            const QPointF after = m.toViewport(centre);
            EXPECT_NEAR(after.x(), 800, 0.5) << c.from;
            EXPECT_NEAR(after.y(), 500, 0.5) << c.from;
        }
    }
    for (const ZoomAction action : {ZoomAction::actualSize, ZoomAction::zoomIn, ZoomAction::zoomOut}) {
        ZoomModel m = model({6000, 4000}, {1600, 1000});
        m.fit();
        m.apply(action);
        EXPECT_FALSE(m.isFitMode());
        m.apply(ZoomAction::fit);
        EXPECT_TRUE(m.isFitMode());
    }
}

TEST(ZoomModel, CtrlWheelZoomsByTheDeltaAndIgnoresHorizontalScrolls)
{
    struct Case {
        double dy;
        bool precise;
        double magnification; // from 1
    };
    // Precise deltas scale by exp(dy × 0.005), so 100 gives e^0.5, about 1.65. Notches use only
    // the sign, so 0.125 zooms by 1.1 like a full notch, and -3 by 0.9 like one. A delta of 1e6
    // means e^5000, far beyond a double, and must still end at 8.
    const Case cases[] = {
        {100, true, std::exp(0.5)}, {-100, true, std::exp(-0.5)}, {3, true, std::exp(0.015)},
        {1, false, 1.1},            {-1, false, 0.9},             {0.125, false, 1.1},
        {-3, false, 0.9},           {1e6, true, 8},               {-1e6, true, 0.05},
    };
    for (const Case& c : cases) {
        ZoomModel m = zoomedPhoto();
        m.ctrlWheel(c.dy, c.precise, {400, 300});
        EXPECT_NEAR(m.magnification(), c.magnification, 1e-12) << c.dy;
        EXPECT_FALSE(m.isFitMode());
    }
    ZoomModel m = model({6000, 4000}, {1600, 1000});
    m.fit();
    // A horizontal scroll arrives as dy 0. It must leave fit mode on, not just keep the number, or
    // the next resize would no longer refit.
    m.ctrlWheel(0, true, {400, 300});
    m.ctrlWheel(0, false, {400, 300});
    EXPECT_TRUE(m.isFitMode());
    EXPECT_EQ(m.magnification(), 0.25);
}

TEST(ZoomModel, ThePointUnderThePointerStaysWithinHalfAPixel)
{
    const QPointF anchors[] = {{1, 1}, {400, 300}, {800, 500}, {1234.5, 987.25}, {1599, 999}};
    // Plain function pointers suffice because the lambdas capture nothing.
    struct Gesture {
        const char* name;
        void (*run)(ZoomModel&, QPointF);
    };
    const Gesture gestures[] = {
        {"precise wheel in", [](ZoomModel& m, QPointF at) { m.ctrlWheel(37, true, at); }},
        {"precise wheel out", [](ZoomModel& m, QPointF at) { m.ctrlWheel(-23, true, at); }},
        {"wheel notch in", [](ZoomModel& m, QPointF at) { m.ctrlWheel(1, false, at); }},
        {"wheel notch out", [](ZoomModel& m, QPointF at) { m.ctrlWheel(-1, false, at); }},
        {"pinch", [](ZoomModel& m, QPointF at) { m.pinch(1.07, at); }},
        {"zoom to 3", [](ZoomModel& m, QPointF at) { m.zoomTo(3, at); }},
        {"many small steps", [](ZoomModel& m, QPointF at) {
             // 100 steps of -2 and 200 of 3 add up to 400, a factor of e^2, about 7.39. That stays
             // below 8, so the limit does not cut in, while rounding errors have 300 steps in
             // which to build up.
             for (int i = 0; i < 300; ++i)
                 m.ctrlWheel(i % 3 == 0 ? -2 : 3, true, at);
         }},
    };
    for (const Gesture& g : gestures) {
        for (const QPointF at : anchors) {
            // Each run starts from the middle of the photo. Near an edge the offset would be
            // clamped, and the point could rightly move away from the pointer.
            ZoomModel m = zoomedPhoto();
            const QPointF under = m.toDocument(at);
            g.run(m, at);
            const QPointF after = m.toViewport(under);
            EXPECT_NEAR(after.x(), at.x(), 0.5) << g.name << " at " << at.x() << "," << at.y();
            EXPECT_NEAR(after.y(), at.y(), 0.5) << g.name << " at " << at.x() << "," << at.y();
        }
    }
}

TEST(ZoomModel, DoubleClickAlternatesBetweenFitAndActualSize)
{
    ZoomModel m = model({6000, 4000}, {1600, 1000});
    m.fit();
    // At fit the picture is 1500 wide with 50 free on the left, so this is document point (1150 /
    // 0.25, 300 / 0.25) = (4600, 1200). At actual size it needs offset (3400, 900), inside the
    // 4400 × 3000 range, so clamping cannot shift it.
    const QPointF at(1200, 300);
    const QPointF under = m.toDocument(at);
    m.doubleClick(at);
    EXPECT_EQ(m.magnification(), 1);
    EXPECT_FALSE(m.isFitMode());
    EXPECT_NEAR(m.toViewport(under).x(), at.x(), 0.5);
    EXPECT_NEAR(m.toViewport(under).y(), at.y(), 0.5);
    m.doubleClick(at);
    EXPECT_TRUE(m.isFitMode());
    EXPECT_EQ(m.magnification(), 0.25);

    // Within 1 % of fit counts as fitted.
    m.zoomTo(0.25 * 1.009, at);
    EXPECT_TRUE(m.isAtFitMagnification());
    m.doubleClick(at);
    EXPECT_EQ(m.magnification(), 1);
    // 1.1 % above fit is no longer fitted, so the double click goes back to fit instead of on to
    // actual size.
    m.zoomTo(0.25 * 1.011, at);
    EXPECT_FALSE(m.isAtFitMagnification());
    m.doubleClick(at);
    EXPECT_EQ(m.magnification(), 0.25);
}

TEST(ZoomModel, DoubleClickOnAPictureFittedAtActualSizeDoublesUpToTheMaximum)
{
    for (const double dpr : {1.0, 2.0}) {
        ZoomModel m = model({400, 300}, {1600, 1000}, dpr);
        m.fit();
        EXPECT_EQ(m.magnification(), 1 / dpr);
        expectCentred(m);
        // Fit already equals actual size, so going there would change nothing; the double click
        // goes to twice the fit instead.
        m.doubleClick({700, 450});
        EXPECT_EQ(m.magnification(), 2 / dpr) << dpr;
        EXPECT_FALSE(m.isFitMode());
        m.doubleClick({700, 450});
        EXPECT_TRUE(m.isFitMode());
        EXPECT_EQ(m.magnification(), 1 / dpr);
    }
    // Compare fits small pictures above actual size; doubling stops at 8.
    struct Case {
        double side;
        double fit;
        double doubled;
    };
    // The viewport is 400 square, so a side of 80 fits at 5, and doubling to 10 is cut to 8.
    for (const Case& c : {Case{100, 4, 8}, Case{80, 5, 8}, Case{400, 1, 2}}) {
        ZoomModel m = model({c.side, c.side}, {400, 400}, 1, Policy::Enlarge);
        m.fit();
        EXPECT_EQ(m.magnification(), c.fit);
        m.doubleClick({200, 200});
        EXPECT_EQ(m.magnification(), c.doubled) << c.side;
    }
}

TEST(ZoomModel, OffsetsKeepThePictureOverTheViewportOrCentred)
{
    ZoomModel m = zoomedPhoto(); // 6000 × 4000 at 1 in 1600 × 1000
    // The range is the picture's size minus the viewport's: 6000 - 1600 and 4000 - 1000. Offsets
    // past either end are clamped on each axis separately.
    EXPECT_EQ(m.scrollRange(), QSizeF(4400, 3000));
    m.pan({1e6, 1e6});
    EXPECT_EQ(m.offset(), QPointF(0, 0));
    m.pan({-1e6, -1e6});
    EXPECT_EQ(m.offset(), QPointF(4400, 3000));
    m.pan({100, 50}); // the picture follows the pointer
    EXPECT_EQ(m.offset(), QPointF(4300, 2950));
    m.scrollTo({-20, 5000});
    EXPECT_EQ(m.offset(), QPointF(0, 3000));
    EXPECT_TRUE(m.imageRect().contains(QRectF(QPointF(0, 0), m.viewportSize())));

    // Wider than the viewport but lower: scrolls across, centred down.
    ZoomModel wide = model({6000, 400}, {1600, 1000});
    wide.zoomTo(1, {800, 500});
    wide.pan({-300, -300});
    // The picture is 400 high in 1000, leaving 300 above and below. Centring shows as a negative
    // offset, and panning cannot change it on an axis without scroll room.
    EXPECT_EQ(wide.offset(), QPointF(wide.offset().x(), -300));
    EXPECT_EQ(wide.imageRect().top(), 300);
    EXPECT_EQ(wide.scrollRange(), QSizeF(4400, 0));

    // Zooming out of a corner recentres once the picture is smaller.
    m.scrollTo({0, 0});
    // At 0.1 the picture is 600 × 400, smaller than the viewport both ways, so centring overrides
    // the anchor in the corner.
    m.zoomTo(0.1, {0, 0});
    expectCentred(m);
    m.pan({50, 50});
    expectCentred(m);

    // The visible rect is the viewport in document pixels.
    ZoomModel half = zoomedPhoto();
    half.zoomTo(0.5, {800, 500});
    half.scrollTo({100, 200});
    // Offset and viewport size are divided by the magnification: (100, 200) / 0.5 gives the
    // corner, and 1600 × 1000 / 0.5 the size.
    EXPECT_EQ(half.visibleRect(), QRectF(200, 400, 3200, 2000));
    EXPECT_EQ(half.toDocument({0, 0}), QPointF(200, 400));
    EXPECT_EQ(half.toViewport({200, 400}), QPointF(0, 0));
}

TEST(ZoomModel, ZoomedBeyondViewNeedsMoreThanHalfAPixel)
{
    ZoomModel m = model({1000, 500}, {800, 600});
    // The picture is 800.4 wide here and 800.6 below, against a viewport of 800. The slack keeps a
    // rounding error in a fitted size from counting as zoomed.
    m.zoomTo(800.4 / 1000, {0, 0});
    EXPECT_FALSE(m.isZoomedBeyondView());
    m.zoomTo(800.6 / 1000, {0, 0});
    EXPECT_TRUE(m.isZoomedBeyondView());
    m.fit();
    EXPECT_FALSE(m.isZoomedBeyondView());
}

TEST(ZoomModel, AFittedPictureStaysFittedOnResizeAndAZoomedOneKeepsItsScale)
{
    ZoomModel m = model({6000, 4000}, {1600, 1000});
    m.fit();
    // Width limits now: 800 / 6000 is less than 800 / 4000. The refit happens in resize() itself.
    m.resize({800, 800});
    EXPECT_TRUE(m.isFitMode());
    EXPECT_NEAR(m.magnification(), 800.0 / 6000, 1e-12);
    expectCentred(m);
    m.setDevicePixelRatio(2);
    m.resize({8000, 8000}); // larger than the picture: actual size on a 2x screen
    EXPECT_EQ(m.magnification(), 0.5);

    ZoomModel zoomed = zoomedPhoto();
    zoomed.pinch(1.5, {100, 100});
    // Outside fit mode a resize holds the document point at the viewport's centre, which moves
    // from (800, 500) to (600, 450).
    const QPointF centre = zoomed.toDocument({800, 500});
    zoomed.resize({1200, 900});
    EXPECT_EQ(zoomed.magnification(), 1.5);
    EXPECT_FALSE(zoomed.isFitMode());
    EXPECT_NEAR(zoomed.toViewport(centre).x(), 600, 1e-9);
    EXPECT_NEAR(zoomed.toViewport(centre).y(), 450, 1e-9);
}

TEST(ZoomModel, ANewPictureIsFittedInFitModeAndKeepsTheScaleOtherwise)
{
    ZoomModel m = model({6000, 4000}, {1600, 1000});
    m.fit();
    m.setDocument({3000, 3000});
    EXPECT_NEAR(m.magnification(), 1000.0 / 3000, 1e-12);
    expectCentred(m);

    m.zoomTo(2, {800, 500});
    // The request is clamped to (4400, 5000) for the 6000 × 6000 content at 2. The next picture is
    // 2000 × 1200 at that scale, leaving a range of only 400 × 200.
    m.scrollTo({5000, 5000});
    m.setDocument({1000, 600});
    EXPECT_EQ(m.magnification(), 2);
    EXPECT_EQ(m.offset(), QPointF(400, 200)); // clamped to the smaller picture
}

TEST(ZoomModel, WhileLockedGesturesDoNothingButRequestsAndScrollBarsWork)
{
    ZoomModel m = model({6000, 4000}, {1600, 1000});
    m.fit();
    // The lock stops double click, wheel, pinch and pan, and also the refit on resize. It leaves
    // the fit mode flag alone, so the model can be in fit mode with a magnification that does not
    // fit until it is unlocked and resized.
    m.setInteractionLocked(true);
    m.doubleClick({800, 500});
    m.ctrlWheel(100, true, {800, 500});
    m.pinch(2, {800, 500});
    EXPECT_TRUE(m.isFitMode());
    EXPECT_EQ(m.magnification(), 0.25);

    m.resize({800, 500}); // no refit while locked
    EXPECT_EQ(m.magnification(), 0.25);
    EXPECT_TRUE(m.isFitMode());
    m.setInteractionLocked(false);
    // Height limits: 400 / 4000 = 0.1.
    m.resize({800, 400}); // the first resize after the lock fits again
    EXPECT_EQ(m.magnification(), 0.1);

    m.setInteractionLocked(true);
    m.apply(ZoomAction::actualSize);
    EXPECT_EQ(m.magnification(), 1);
    // Zooming about the centre has put the offset near (2600, 1800), away from both ends, so a pan
    // that got through would show, and so does the scroll to zero.
    const QPointF before = m.offset();
    m.pan({100, 100});
    EXPECT_EQ(m.offset(), before);
    m.scrollTo({0, 0});
    EXPECT_EQ(m.offset(), QPointF(0, 0));
    m.apply(ZoomAction::fit);
    EXPECT_TRUE(m.isFitMode());
}
