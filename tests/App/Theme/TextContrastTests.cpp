#include "App/Theme/TextContrast.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TextContrast, RatioRunsFromOneToTwentyOne)
{
    EXPECT_NEAR(TextContrast::ratio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(TextContrast::ratio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(TextContrast::ratio(QColor(0x30, 0x8C, 0xC6), QColor(0x30, 0x8C, 0xC6)), 1.0, 1e-9);
    // The desktop's selection blues under white text.
    EXPECT_NEAR(TextContrast::ratio(Qt::white, QColor(0x30, 0x8C, 0xC6)), 3.69, 0.01);
    EXPECT_NEAR(TextContrast::ratio(Qt::white, QColor(0x2F, 0x7C, 0xD6)), 4.22, 0.01);
}

// A ground too light (or too dark) for its text moves in lightness only as
// far as it must; one that reads already is kept as it is.
TEST(TextContrast, GroundMovesOnlyAsFarAsTheTextNeeds)
{
    struct Case {
        const char* what;
        QColor text;
        QColor ground;
        bool darker;
    };
    const Case cases[] = {
        {"white on the light selection", Qt::white, QColor(0x30, 0x8C, 0xC6), true},
        {"white on the dark selection", Qt::white, QColor(0x2F, 0x7C, 0xD6), true},
        {"white on yellow", Qt::white, QColor(0xF2, 0xB7, 0x05), true},
        {"dark ink on a deep blue", QColor(0x14, 0x15, 0x2A), QColor(0x3B, 0x47, 0xE0), false},
        {"white on a pale grey", Qt::white, QColor(0xDD, 0xDD, 0xDD), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QColor moved = TextContrast::groundFor(c.text, c.ground);
        EXPECT_GE(TextContrast::ratio(c.text, moved), TextContrast::kSmallText);
        // Also as painted, in 8 bits a channel.
        EXPECT_GE(TextContrast::ratio(c.text, QColor(moved.rgb())), TextContrast::kSmallText);
        EXPECT_EQ(moved.lightness() < c.ground.lightness(), c.darker);
        // The nearest that reads: one step back towards the given colour
        // does not.
        const QColor hsl = moved.toHsl();
        const int back = hsl.lightness() + (c.darker ? 1 : -1);
        const QColor previous = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), back);
        EXPECT_LT(TextContrast::ratio(c.text, previous), TextContrast::kSmallText + 0.05);
        // Same hue and saturation (within rounding), so the accent keeps its look.
        if (c.ground.hslSaturation() > 0) {
            EXPECT_LE(std::abs(moved.hslHue() - c.ground.hslHue()), 2);
            EXPECT_LE(std::abs(moved.hslSaturation() - c.ground.hslSaturation()), 3);
        }
    }
    const QColor readable(0x3B, 0x47, 0xE0);
    EXPECT_EQ(TextContrast::groundFor(Qt::white, readable), readable);
}

// Text no ground can carry at the aim gets the strongest ground there is.
TEST(TextContrast, UnreachableAimEndsAtBlackOrWhite)
{
    EXPECT_EQ(TextContrast::groundFor(QColor(0x40, 0x40, 0x40), QColor(0x30, 0x30, 0x30), 21.0), QColor(Qt::black));
    EXPECT_EQ(TextContrast::groundFor(QColor(0xC0, 0xC0, 0xC0), QColor(0xD0, 0xD0, 0xD0), 21.0), QColor(Qt::white));
}
