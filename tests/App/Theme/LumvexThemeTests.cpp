/*
 * Checks how a theme token becomes a colour. A theme's fixed light and dark pair is used if it has
 * one; otherwise the token falls back to Classic, which mostly reads roles of the desktop's
 * QPalette. Two sample palettes stand in for a light and a dark desktop, and most tests pass theme
 * and look explicitly. One overload takes them from a process-wide active kind and from the
 * palette itself. The rest covers titles and the parsing of stored names.
 */
#include "App/Theme/LumvexTheme.h"

#include <gtest/gtest.h>

#include <QPalette>

using LumvexTheme::Token;

namespace {

// Sets just the five roles the expectations below refer to; the others keep Qt's defaults.
QPalette palette(QColor window, QColor text, QColor highlight, QColor onHighlight, QColor base)
{
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, onHighlight);
    p.setColor(QPalette::Base, base);
    return p;
}

// Each of the five roles differs between this palette and the dark one, so a token read from the
// wrong palette gives a wrong colour.
const QPalette lightPalette = palette(QColor(0xEEEEEE), QColor(0x101010), QColor(0x3080D0), QColor(0xFAFAFA),
                                      QColor(0xFFFFFF));
const QPalette darkPalette = palette(QColor(0x2B2B2B), QColor(0xE8E8E8), QColor(0x2F7CD6), QColor(0xF0F0F0),
                                     QColor(0x1E1E1E));

QColor rgba(quint32 rgb, double alpha = 1.0)
{
    // Opaque first; the alpha is applied in the next step, so a call without one gives a solid
    // colour.
    QColor c(QRgb(0xFF000000u | rgb));
    c.setAlphaF(float(alpha));
    return c;
}

QColor withAlpha(QColor c, double alpha)
{
    // Replaces the alpha rather than multiplying it. The colour is a copy, so the palette it came
    // from is untouched.
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

// One expectation: the colour a token must have under a theme and look. The palette is not stored,
// as the test picks the one that matches dark.
struct TokenCase {
    Token token;
    ThemeKind kind;
    bool dark;
    QColor expected;
};

// Fixed pairs, fall-backs to Classic for themes without a pair, and the
// palette roles Classic is mapped to.
TEST(LumvexTheme, ResolvesTokensPerThemeAndLook)
{
    const QPalette& L = lightPalette;
    const QPalette& D = darkPalette;
    // Transparent black, with all four channels zero. As rgba() is compared, a clear token must
    // match in its colour channels too and not just in its alpha.
    const QColor clear(Qt::transparent);
    const std::vector<TokenCase> cases = {
        // Clay has no cellFill: Classic's label at 4 % of the look being drawn.
        {Token::cellFill, ThemeKind::clay, false, withAlpha(L.color(QPalette::WindowText), 0.04)},
        {Token::cellFill, ThemeKind::clay, true, withAlpha(D.color(QPalette::WindowText), 0.04)},
        {Token::cellFill, ThemeKind::pop, false, rgba(0xFFFFFF)},
        {Token::cellFill, ThemeKind::pop, true, rgba(0x1F2238)},
        // Glows are clear under Pop (given) and Clay (through Classic).
        {Token::glow1, ThemeKind::pop, false, clear},
        {Token::glow4, ThemeKind::pop, true, clear},
        {Token::glow2, ThemeKind::clay, false, clear},
        {Token::glassFill, ThemeKind::clay, true, clear},
        {Token::glow1, ThemeKind::aurora, false, rgba(0xFFC3D8)},
        {Token::glow1, ThemeKind::aurora, true, rgba(0x5A2668)},
        {Token::viewerVeil, ThemeKind::aurora, true, rgba(0x0E0C16, 0.6)},
        {Token::accent, ThemeKind::clay, true, rgba(0xB4A6FF)},
        {Token::pill, ThemeKind::aurora, true, rgba(0xFFFFFF, 0.12)},
        {Token::line, ThemeKind::pop, false, rgba(0x1A1A2E, 0.12)},
        // Classic: palette roles.
        {Token::accent, ThemeKind::classic, false, L.color(QPalette::Highlight)},
        {Token::chipOn, ThemeKind::classic, true, D.color(QPalette::Highlight)},
        {Token::onAccent, ThemeKind::classic, false, L.color(QPalette::HighlightedText)},
        {Token::chipOnText, ThemeKind::classic, true, D.color(QPalette::HighlightedText)},
        {Token::textPrimary, ThemeKind::classic, true, D.color(QPalette::WindowText)},
        {Token::textSecondary, ThemeKind::classic, false, withAlpha(L.color(QPalette::WindowText), 0.62)},
        {Token::tertiaryText, ThemeKind::classic, true, withAlpha(D.color(QPalette::WindowText), 0.26)},
        {Token::line, ThemeKind::classic, false, withAlpha(L.color(QPalette::WindowText), 0.10)},
        {Token::pill, ThemeKind::classic, true, D.color(QPalette::Base)},
        {Token::wall, ThemeKind::classic, false, L.color(QPalette::Window)},
        {Token::glow3, ThemeKind::classic, true, clear},
        {Token::chipFill, ThemeKind::classic, false, withAlpha(L.color(QPalette::WindowText), 0.05)},
        {Token::folderCellFill, ThemeKind::classic, false, withAlpha(L.color(QPalette::WindowText), 0.06)},
    };
    for (const TokenCase& c : cases) {
        // The look is an argument of its own here and is not worked out from the palette, so the
        // two are chosen together.
        const QColor got = LumvexTheme::color(c.token, c.kind, c.dark, c.dark ? D : L);
        // Fractions are compared after rounding to 8 bits: an alpha of 0.04 is 10.2 of 255 and
        // becomes 10.
        EXPECT_EQ(got.rgba(), c.expected.rgba())
            << LumvexTheme::name(c.token).toStdString() << " " << rawValue(c.kind).toStdString()
            << (c.dark ? " dark" : " light") << ": " << got.name(QColor::HexArgb).toStdString();
    }
}

// Every token has an Aurora colour of its own and the named colours differ
// between the looks, whatever the theme.
TEST(LumvexTheme, EveryTokenResolvesUnderEveryThemeAndNamedColoursFollowTheLook)
{
    for (Token token : LumvexTheme::allTokens) {
        EXPECT_FALSE(LumvexTheme::name(token).isEmpty());
        for (ThemeKind kind : EnumCases<ThemeKind>::all) {
            // A default-constructed QColor is invalid, so this tells a resolved colour from none.
            // Clear tokens pass, since transparent is a valid colour.
            EXPECT_TRUE(LumvexTheme::color(token, kind, false, lightPalette).isValid());
            EXPECT_TRUE(LumvexTheme::color(token, kind, true, darkPalette).isValid());
        }
    }
    for (Token token : {Token::systemBlue, Token::systemRed, Token::systemPink}) {
        const QColor light = LumvexTheme::color(token, ThemeKind::classic, false, lightPalette);
        EXPECT_NE(light, LumvexTheme::color(token, ThemeKind::classic, true, darkPalette));
        // Pop and Classic must agree on the light value, so these tokens depend on the look and
        // not on the theme.
        EXPECT_EQ(light, LumvexTheme::color(token, ThemeKind::pop, false, lightPalette));
    }
}

TEST(LumvexTheme, ActiveKindDrivesThePaletteResolverAndStartsClassic)
{
    // Holds only if no earlier test in the process left another kind active.
    EXPECT_EQ(LumvexTheme::activeKind(), ThemeKind::classic);
    // This overload takes no theme and no look: the first is the active kind and the second
    // follows from the palette.
    EXPECT_EQ(LumvexTheme::color(Token::accent, lightPalette), lightPalette.color(QPalette::Highlight));
    LumvexTheme::setActiveKind(ThemeKind::pop);
    // The same token for a light and a dark palette at once.
    EXPECT_EQ(LumvexTheme::color(Token::accent, lightPalette).rgb(), rgba(0x3B47E0).rgb());
    // Nothing was set between the two calls, so the dark half of the pair comes from the palette
    // alone. A light and a dark window can therefore be painted side by side.
    EXPECT_EQ(LumvexTheme::color(Token::accent, darkPalette).rgb(), rgba(0x8D96FF).rgb());
    // The active kind is shared by the whole process, so it is put back for later tests. The
    // checks above are EXPECTs, which do not return early, so this line is reached even when one
    // fails.
    LumvexTheme::setActiveKind(ThemeKind::classic);
}

TEST(LumvexTheme, DynamicColoursDarkTestAndTitles)
{
    // The first number is for light and the second for dark: 0x3B, 0x47 and 0xE0 are 59, 71 and
    // 224.
    EXPECT_EQ(LumvexTheme::dynamic(0x3B47E0, 0x1A1A2E, false), QColor(59, 71, 224));
    EXPECT_EQ(LumvexTheme::dynamic(0x3B47E0, 0x1A1A2E, true), QColor(26, 26, 46));
    // The packed numbers have no alpha, yet the colour must be opaque and not invisible.
    EXPECT_EQ(LumvexTheme::dynamic(0x3B47E0, 0x1A1A2E, true).alpha(), 255);

    // In the light palette the window is brighter than its text, and in the dark one the reverse.
    EXPECT_FALSE(LumvexTheme::isDark(lightPalette));
    EXPECT_TRUE(LumvexTheme::isDark(darkPalette));

    // The titles are plain UTF-8 literals, so they go through fromUtf8 before the comparison.
    const std::vector<std::pair<ThemeKind, const char*>> themes = {
        {ThemeKind::classic, "经典"}, {ThemeKind::aurora, "悬浮玻璃"}, {ThemeKind::pop, "大胆品牌"}, {ThemeKind::clay, "立体黏土"}};
    for (const auto& [kind, title] : themes)
        EXPECT_EQ(LumvexTheme::title(kind), QString::fromUtf8(title));
    EXPECT_EQ(LumvexTheme::title(AppearanceMode::system), QStringLiteral("跟随系统"));
    EXPECT_EQ(LumvexTheme::title(AppearanceMode::light), QStringLiteral("浅色"));
    EXPECT_EQ(LumvexTheme::title(AppearanceMode::dark), QStringLiteral("深色"));
}

TEST(LumvexTheme, RawValuesParseExactly)
{
    EXPECT_EQ(fromRawValue<ThemeKind>(u"clay"), ThemeKind::clay);
    EXPECT_EQ(fromRawValue<AppearanceMode>(u"dark"), AppearanceMode::dark);
    // Parsing neither folds case nor trims: "CLASSIC" and " pop" are refused as themes and "Dark"
    // as a mode. A refused string gives an empty optional, so the caller has to choose the
    // default.
    for (const char* raw : {"Aurora", "", "CLASSIC", " pop", "Dark"}) {
        EXPECT_FALSE(fromRawValue<ThemeKind>(QString::fromUtf8(raw)).has_value()) << raw;
        EXPECT_FALSE(fromRawValue<AppearanceMode>(QString::fromUtf8(raw)).has_value()) << raw;
    }
}

// The Aurora column, light and dark, of all 22 tokens, whatever the palette
// (Aurora never borrows a platform colour).
TEST(LumvexTheme, AuroraColumnOfEveryToken)
{
    const QColor clear(Qt::transparent);
    // Light and dark values side by side; clear marks tokens that Aurora leaves transparent on
    // purpose, such as cellFill, instead of falling back to Classic.
    const struct {
        Token token;
        QColor light;
        QColor dark;
    } rows[] = {
        {Token::accent, rgba(0xD0461C), rgba(0xFF8A5C)},
        {Token::onAccent, rgba(0xFFFFFF), rgba(0x1A0E08)},
        {Token::textPrimary, rgba(0x1B1B22), rgba(0xF3F1F8)},
        {Token::textSecondary, rgba(0x60606E), rgba(0xA9A5B8)},
        {Token::cellFill, clear, clear},
        {Token::folderCellFill, rgba(0x1B1B22, 0.05), rgba(0xFFFFFF, 0.07)},
        {Token::viewerBackground, clear, clear},
        {Token::viewerVeil, rgba(0xFAF6FA, 0.35), rgba(0x0E0C16, 0.6)},
        {Token::wall, rgba(0xF2ECF4), rgba(0x13111D)},
        {Token::glow1, rgba(0xFFC3D8), rgba(0x5A2668)},
        {Token::glow2, rgba(0xFFE0B0), rgba(0x6A3424)},
        {Token::glow3, rgba(0xC3F0DF), rgba(0x0E4651)},
        {Token::glow4, rgba(0xB9D3FF), rgba(0x252E80)},
        {Token::glassFill, rgba(0xFFFFFF, 0.52), rgba(0x1C1A28, 0.5)},
        {Token::glassStroke, rgba(0xFFFFFF, 0.75), rgba(0xFFFFFF, 0.08)},
        {Token::contentPanel, rgba(0xFFFFFF, 0.94), rgba(0x1A1824, 0.92)},
        {Token::chipFill, rgba(0x1B1B22, 0.05), rgba(0xFFFFFF, 0.07)},
        {Token::chipOn, rgba(0x1B1B22), rgba(0xF3F1F8)},
        {Token::chipOnText, rgba(0xFFFFFF), rgba(0x16141F)},
        {Token::pill, rgba(0xFFFFFF), rgba(0xFFFFFF, 0.12)},
        {Token::dockFill, rgba(0xFFFFFF, 0.72), rgba(0x282436, 0.72)},
        {Token::line, rgba(0x1B1B22, 0.08), rgba(0xFFFFFF, 0.08)},
    };
    // Notices a row lost from the table, which the loop below would silently skip.
    ASSERT_EQ(std::size(rows), 22u);
    for (const auto& row : rows) {
        for (bool dark : {false, true}) {
            const QColor expected = dark ? row.dark : row.light;
            // Each look is tried with both palettes, so a dark look also meets the light palette.
            // A role borrowed from the desktop would differ between the two and fail at least
            // once.
            for (const QPalette* palette : {&lightPalette, &darkPalette}) {
                const QColor got = LumvexTheme::color(row.token, ThemeKind::aurora, dark, *palette);
                EXPECT_EQ(got.rgba(), expected.rgba())
                    << LumvexTheme::name(row.token).toStdString() << (dark ? " dark" : " light") << ": "
                    << got.name(QColor::HexArgb).toStdString();
            }
        }
    }
}
