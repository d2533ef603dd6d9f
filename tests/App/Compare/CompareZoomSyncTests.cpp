#include "App/Compare/CompareZoomSync.h"
#include "App/Viewer/ZoomModel.h"

#include <gtest/gtest.h>

namespace {

ZoomModel side(QSizeF document, QSizeF viewport = {800, 600})
{
    ZoomModel m(ZoomModel::FitPolicy::Enlarge);
    m.resize(viewport);
    if (!document.isEmpty())
        m.setDocument(document);
    m.fit();
    return m;
}

QPointF centreOf(const ZoomModel& m)
{
    return m.visibleRect().center();
}

} // namespace

// 4000 px fitted at 0.2 beside 1000 px fitted at 0.8: the other side takes
// the same multiple of its own fit, both ways.
TEST(CompareZoomSync, GivesTheOtherSideTheSameMultipleOfItsFit)
{
    ZoomModel left = side({4000, 3000});
    ZoomModel right = side({1000, 750});
    ASSERT_DOUBLE_EQ(left.fitMagnification(), 0.2);
    ASSERT_DOUBLE_EQ(right.fitMagnification(), 0.8);

    left.zoomTo(0.4, {400, 300});
    CompareZoomSync::mirror(left, right);
    EXPECT_DOUBLE_EQ(right.magnification(), 1.6);
    EXPECT_FALSE(right.isFitMode());

    right.zoomTo(0.8, {400, 300});
    CompareZoomSync::mirror(right, left);
    EXPECT_DOUBLE_EQ(left.magnification(), 0.2);
}

TEST(CompareZoomSync, TargetsStayWithinTheRange)
{
    struct Case {
        QSizeF source, other;
        double sourceMagnification, expected;
    };
    const Case cases[] = {
        {{4000, 3000}, {100, 75}, 0.4, ZoomModel::maxMagnification},      // 8 × 2 → 8
        {{100, 75}, {4000, 3000}, 1.0, ZoomModel::minMagnification},      // 0.2 ÷ 8 → 0.05
    };
    for (const Case& c : cases) {
        ZoomModel source = side(c.source);
        ZoomModel other = side(c.other);
        source.zoomTo(c.sourceMagnification, {400, 300});
        CompareZoomSync::mirror(source, other);
        EXPECT_DOUBLE_EQ(other.magnification(), c.expected) << c.source.width() << " → " << c.other.width();
    }
}

TEST(CompareZoomSync, CarriesTheRelativeCentreOver)
{
    ZoomModel left = side({4000, 3000});
    ZoomModel right = side({1000, 750});
    left.zoomTo(0.8, {400, 300});
    left.centerOn({1000, 2250}); // a quarter across, three quarters down
    CompareZoomSync::mirror(left, right);
    EXPECT_DOUBLE_EQ(right.magnification(), 3.2);
    EXPECT_NEAR(centreOf(right).x(), 250, 1e-9);
    EXPECT_NEAR(centreOf(right).y(), 562.5, 1e-9);
}

// A side without a picture (its decode failed) counts as centred.
TEST(CompareZoomSync, AnEmptySideUsesTheMiddle)
{
    ZoomModel empty = side({});
    ZoomModel right = side({1000, 750});
    right.zoomTo(3.2, {0, 0});
    right.centerOn({100, 100});
    CompareZoomSync::mirror(empty, right);
    EXPECT_NEAR(centreOf(right).x(), 500, 1e-9);
    EXPECT_NEAR(centreOf(right).y(), 375, 1e-9);

    // Onto an empty side: nothing to place, and nothing breaks.
    ZoomModel emptyOther = side({});
    CompareZoomSync::mirror(right, emptyOther);
    EXPECT_FALSE(emptyOther.hasDocument());
}

// A wide picture beside a tall one: narrowing the window changes the wide
// one's fit only. The fits are read at each sync, so the multiples stay equal.
TEST(CompareZoomSync, AResizeThatChangesOneFitKeepsEqualMultiples)
{
    ZoomModel wide = side({4000, 1000}, {800, 800});
    ZoomModel tall = side({1000, 4000}, {800, 800});
    ASSERT_DOUBLE_EQ(wide.fitMagnification(), 0.2);
    ASSERT_DOUBLE_EQ(tall.fitMagnification(), 0.2);
    wide.resize({400, 800});
    tall.resize({400, 800});
    ASSERT_DOUBLE_EQ(wide.fitMagnification(), 0.1);
    ASSERT_DOUBLE_EQ(tall.fitMagnification(), 0.2);

    wide.zoomTo(0.2, {200, 400}); // twice its fit
    CompareZoomSync::mirror(wide, tall);
    EXPECT_DOUBLE_EQ(tall.magnification(), 0.4);
}

// A fitted side leaves the other fitted, so both follow the next resize.
TEST(CompareZoomSync, AFittedSourceFitsTheOther)
{
    ZoomModel left = side({4000, 3000});
    ZoomModel right = side({1000, 750});
    right.zoomTo(2, {0, 0});
    CompareZoomSync::mirror(left, right);
    EXPECT_TRUE(right.isFitMode());
    EXPECT_DOUBLE_EQ(right.magnification(), 0.8);
}
