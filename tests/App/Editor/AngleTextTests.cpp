/*
 * Checks the number conversions behind the editor's inputs: typed text to an angle, an angle back
 * to signed text, and a double range to slider positions and back. The angle tests run tables of
 * cases through static functions, while the slider test builds two scales and tries their ends,
 * middle, an overshoot and NaN.
 */
#include "App/Editor/AngleText.h"
#include "App/Editor/SliderScale.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(AngleText, TypedAnglesAreReadLeniently)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"\u221212,5", -12.5}, {" 45 ", 45.0}, {"\n+45\t", 45.0}, {"1e2", 100.0}, {"-180", -180.0}, {"180", 180.0},
        {"181", std::nullopt}, {"abc", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
        {"", std::nullopt},    {"   ", std::nullopt}, {"12abc", std::nullopt}, {"++1", std::nullopt},
        {"１２", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AngleText::draft(QString::fromUtf8(c.text)), c.value) << c.text;
    // A typed −0 is 0, never shown as "+-0".
    const std::optional<double> zero = AngleText::draft(QStringLiteral("-0"));
    ASSERT_TRUE(zero);
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus was dropped.
    EXPECT_FALSE(std::signbit(*zero));
    EXPECT_EQ(AngleText::formatted(*zero), QStringLiteral("+0"));
}

TEST(AngleText, AnglesShowFoldedWithTheirSign)
{
    const struct {
        double angle;
        const char* text;
    } cases[] = {{0, "+0"}, {-0.0, "+0"}, {45, "+45"}, {270, "-90"}, {-270, "+90"}, {12.5, "+12.5"},
                 {-12.5, "-12.5"}, {180, "+180"}, {0.1, "+0.1"}, {NAN, "+0"}};
    for (const auto& c : cases)
        EXPECT_EQ(AngleText::formatted(c.angle), QString::fromUtf8(c.text)) << c.angle;
    EXPECT_EQ(AngleText::signedAngle(270), -90);
}

TEST(SliderScale, MapsADoubleRangeOnto1000Steps)
{
    const SliderScale brightness{-0.5, 0.5};
    EXPECT_EQ(brightness.toSlider(0), 500);
    EXPECT_EQ(brightness.toSlider(-0.5), 0);
    EXPECT_EQ(brightness.toSlider(9), 1000);
    EXPECT_EQ(brightness.toSlider(NAN), 0);
    EXPECT_DOUBLE_EQ(brightness.fromSlider(750), 0.25);
    EXPECT_FALSE(std::signbit(brightness.fromSlider(500)));
    const SliderScale gamma{0.4, 2.5};
    // 1 lies at step 285.7 of 1000: rounding to 286 gives back 1.0006, while cutting to 285 would
    // give 0.9985 and miss the tolerance.
    EXPECT_NEAR(gamma.fromSlider(gamma.toSlider(1)), 1, 0.0011);
}
