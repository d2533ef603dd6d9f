/*
 * Checks the look that ThumbnailCellLook::make builds for a thumbnail cell from the theme, the
 * selected and dark flags and a palette. Each test takes one theme, makes an unselected and a
 * selected look, sometimes a dark one too, and compares their fields with literal colours and
 * sizes. All share one fixed light palette, so the results do not depend on the desktop's colours.
 */
#include "App/Theme/ThumbnailCellLook.h"

#include "App/Theme/LumvexTheme.h"

#include <gtest/gtest.h>

namespace {

using Look = ThumbnailCellLook;

QPalette lightPalette()
{
    // Expected values below come from these entries: Highlight returns as the classic accent
    // 0x308CC6, and black WindowText as the name colour at 0.62.
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Base, Qt::white);
    return p;
}

QColor rgba(quint32 rgb, double alpha = 1)
{
    QColor c(QRgb(0xFF000000u | rgb));
    // The looks are compared with ==, which has no tolerance, so alpha is set as a fraction.
    // Rounded to 8 bits first, 0.15 would become 38 / 255 = 0.149 and no longer match.
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

TEST(ThumbnailCellLook, ClassicMarksTheSelectionWithTheAccent)
{
    const QPalette p = lightPalette();
    const Look off = Look::make(ThemeKind::classic, false, false, p);
    const Look on = Look::make(ThemeKind::classic, true, false, p);
    // Ties the unselected background to the cellFill token, not to a literal, so the two must
    // change together.
    EXPECT_EQ(off.background, LumvexTheme::color(LumvexTheme::Token::cellFill, ThemeKind::classic, false, p));
    EXPECT_EQ(off.borderWidth, 0);
    EXPECT_EQ(on.background, rgba(0x308CC6, 0.15));
    EXPECT_EQ(on.borderWidth, 2);
    EXPECT_EQ(on.borderColor, rgba(0x308CC6));
    // The rest is the tile's plain look, selected or not.
    for (const Look& l : {off, on}) {
        EXPECT_EQ(l.cornerRadius, 8);
        EXPECT_EQ(l.thumbnailRadius, 6);
        EXPECT_EQ(l.nameColor, rgba(0x000000, 0.62));
        EXPECT_EQ(l.nameSize, 11);
        EXPECT_EQ(l.nameWeight, QFont::Normal);
        // True if even one of the five is present, so this single check rules them all out.
        EXPECT_FALSE(l.showsBadge || l.shadow || l.plate || l.card || l.tag);
        EXPECT_TRUE(l.clipsToBounds);
    }
}

TEST(ThumbnailCellLook, AuroraBadgeBorderAndNameFollowTheSelection)
{
    const QPalette p = lightPalette();
    const Look off = Look::make(ThemeKind::aurora, false, false, p);
    // Differs from the look above in both selection and darkness. The palette stays light, so the
    // dark accent 0xFF8A5C must follow from the flag.
    const Look on = Look::make(ThemeKind::aurora, true, true, p);
    EXPECT_EQ(off.background.alpha(), 0);
    EXPECT_EQ(off.thumbnailRadius, 11);
    EXPECT_EQ(off.thumbnailBackground, rgba(0x1B1B22, 0.05));
    EXPECT_EQ(off.thumbnailBorderWidth, 0);
    EXPECT_FALSE(off.showsBadge);
    EXPECT_EQ(off.nameColor, rgba(0x000000, 0.62)); // back to the secondary label colour
    EXPECT_EQ(off.nameWeight, QFont::Normal);

    // Dark: the aurora accent of the dark look.
    EXPECT_EQ(on.thumbnailBorderWidth, 3);
    EXPECT_EQ(on.thumbnailBorderColor, rgba(0xFF8A5C));
    EXPECT_EQ(on.nameColor, rgba(0xFF8A5C));
    EXPECT_EQ(on.nameWeight, QFont::Bold);
    EXPECT_TRUE(on.showsBadge);
    EXPECT_EQ(on.badgeDisc, rgba(0xFF8A5C));
    EXPECT_EQ(on.badgeMark, rgba(0x1A0E08));
}

TEST(ThumbnailCellLook, ClayCardShadowAndBorder)
{
    const QPalette p = lightPalette();
    const Look off = Look::make(ThemeKind::clay, false, false, p);
    const Look on = Look::make(ThemeKind::clay, true, false, p);
    const Look darkOff = Look::make(ThemeKind::clay, false, true, p);
    EXPECT_EQ(off.background, rgba(0xFFFFFF));
    // The palette is still the light one; the dark flag alone changes the card colour.
    EXPECT_EQ(darkOff.background, rgba(0x2E2B3A));
    EXPECT_EQ(off.cornerRadius, 10);
    EXPECT_EQ(off.borderWidth, 0);
    EXPECT_EQ(on.borderWidth, 3);
    EXPECT_EQ(on.borderColor, rgba(0x6A4EE8));
    EXPECT_EQ(off.shadow, (Look::Shadow{rgba(0x3C288C, 0.14), 5, {0, 3}}));
    EXPECT_EQ(darkOff.shadow, (Look::Shadow{rgba(0x000000, 0.5), 5, {0, 3}}));
    // Selection replaces the neutral shadow colour with that of the border, 0x6A4EE8, and raises
    // the other values from 5 to 10 and from {0, 3} to {0, 8}.
    EXPECT_EQ(on.shadow, (Look::Shadow{rgba(0x6A4EE8, 0.45), 10, {0, 8}}));
    EXPECT_EQ(on.thumbnailRadius, 7);
    EXPECT_EQ(on.nameColor, rgba(0x1F1D2B));
    EXPECT_EQ(on.nameSize, 10.5);
    EXPECT_EQ(on.nameWeight, QFont::Bold);
    EXPECT_FALSE(on.showsBadge);
}

TEST(ThumbnailCellLook, PopPlateCardAndTag)
{
    const QPalette p = lightPalette();
    const Look off = Look::make(ThemeKind::pop, false, false, p);
    const Look on = Look::make(ThemeKind::pop, true, false, p);
    const Look darkOff = Look::make(ThemeKind::pop, false, true, p);
    EXPECT_FALSE(off.clipsToBounds);
    EXPECT_EQ(off.cornerRadius, 12);
    EXPECT_EQ(off.plate, (Look::Plate{rgba(0x1A1A2E), 2}));
    // Selection gives the plate, the card's border and the tag the same 0x3B47E0 and makes plate
    // and border larger (2 to 3, 1.5 to 2.5), while the card's own fill stays white.
    EXPECT_EQ(on.plate, (Look::Plate{rgba(0x3B47E0), 3}));
    EXPECT_EQ(darkOff.plate, (Look::Plate{rgba(0x05060D), 2}));
    EXPECT_EQ(off.card, (Look::Card{rgba(0xFFFFFF), rgba(0x1A1A2E), 1.5}));
    EXPECT_EQ(on.card, (Look::Card{rgba(0xFFFFFF), rgba(0x3B47E0), 2.5}));
    EXPECT_EQ(darkOff.card, (Look::Card{rgba(0x1F2238), rgba(0x3A3F66), 1.5}));
    EXPECT_FALSE(off.tag);
    // Must stop the test when there is no tag, because the next lines read through it.
    ASSERT_TRUE(on.tag);
    EXPECT_EQ(on.tag->text, QStringLiteral("已选 ✓"));
    EXPECT_EQ(on.tag->fill, rgba(0x3B47E0));
    EXPECT_EQ(on.thumbnailRadius, 8);
    EXPECT_EQ(on.thumbnailBackground, rgba(0x1A1A2E, 0.06));
    EXPECT_EQ(on.nameColor, rgba(0x1A1A2E));
    EXPECT_EQ(on.nameWeight, QFont::Bold);
    EXPECT_FALSE(on.showsBadge);
}
