/*
 * Pins the Pop theme's colours and shapes to literal values. The palette functions are compared in
 * light and dark, tile colours are traced back to the hash of a text, and the Pop column of the
 * theme tokens is read through LumvexTheme::color. The geometry tests then check starburst
 * vertices by their distance from the centre and the slant by mapping single points. The colour
 * tests share two helpers, one that builds an expected colour and one that compares with a small
 * alpha tolerance.
 */
#include "App/Theme/PopGeometry.h"
#include "App/Theme/PopPalette.h"

#include <gtest/gtest.h>

#include <QPalette>

#include <cmath>

using LumvexTheme::Token;

namespace {

QColor rgb(quint32 v, double alpha = 1.0)
{
    // This constructor ignores the alpha bits and gives an opaque colour, so the wanted alpha has
    // to be set afterwards.
    QColor c(QRgb(0xFF000000u | v));
    c.setAlphaF(float(alpha));
    return c;
}

::testing::AssertionResult sameColour(const QColor& actual, const QColor& expected)
{
    // rgb() leaves alpha out, hence the separate check. The tolerance lies just above half an
    // 8-bit step (0.5 / 255 = 0.00196), so an alpha rounded to 8 bits still matches: 0.06 becomes
    // 15 / 255 = 0.0588.
    if (actual.rgb() == expected.rgb() && std::abs(actual.alphaF() - expected.alphaF()) < 0.002)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name(QColor::HexArgb).toStdString() << " is not "
                                         << expected.name(QColor::HexArgb).toStdString();
}

} // namespace

TEST(PopPalette, ColoursLightAndDark)
{
    struct Case {
        const char* name;
        // A pointer to the palette function, so that the loop can call the same one with false for
        // light and true for dark.
        QColor (*colour)(bool);
        quint32 light, dark;
    } cases[] = {
        {"band", PopPalette::band, 0x3B47E0, 0x2E37B8},
        {"cream", PopPalette::cream, 0xFFF8EC, 0x151729},
        {"card", PopPalette::card, 0xFFFFFF, 0x1F2238},
        {"ink", PopPalette::ink, 0x1A1A2E, 0x3A3F66},
        {"inkShadow", PopPalette::inkShadow, 0x1A1A2E, 0x05060D},
        {"stage", PopPalette::stage, 0x12131F, 0x0C0D17},
        {"tileText", PopPalette::tileText, 0x1A1A2E, 0x14152A},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(sameColour(c.colour(false), rgb(c.light))) << c.name;
        EXPECT_TRUE(sameColour(c.colour(true), rgb(c.dark))) << c.name;
    }
    // The fixed ones do not follow the appearance at all.
    struct Fixed {
        const char* name;
        // Holds the finished colour, not a function, since these take no appearance argument.
        QColor colour;
        quint32 value;
    } fixed[] = {
        {"yellow", PopPalette::yellow(), 0xFFC93C},
        {"onYellow", PopPalette::onYellow(), 0x1A1A2E},
        {"sticker", PopPalette::sticker(), 0xFF6A3D},
        {"selectedTag", PopPalette::selectedTag(), 0x3B47E0},
    };
    for (const Fixed& f : fixed)
        EXPECT_TRUE(sameColour(f.colour, rgb(f.value))) << f.name;

    // One pair per tile index, light first and dark second.
    const quint32 tiles[4][2] = {{0xB98BFF, 0x9B6CF0}, {0xFFC93C, 0xE8B22C}, {0xFF8A65, 0xF07650}, {0x7DD87F, 0x5FBF63}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(sameColour(PopPalette::tile(i, false), rgb(tiles[i][0]))) << "tile " << i;
        EXPECT_TRUE(sameColour(PopPalette::tile(i, true), rgb(tiles[i][1]))) << "tile " << i;
    }
}

// The hash starts at 0 and takes h = (h × 31 + scalar) mod 65536 for each scalar; the tile is h
// mod 4. For "ab" that is 97 × 31 + 98 = 3105, tile 1. An empty text leaves h at 0, tile 0.
TEST(PopPalette, TileIndexIsASixteenBitRollingHashOfScalars)
{
    // U+1F600: only its low 16 bits (0xF600 = 62976) count, never its two
    // UTF-16 halves: 62976 mod 4 = 0, where the surrogates would give
    // (0xD83D × 31 + 0xDE00) mod 65536 = 34787, tile 3.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QString longName;
    for (int i = 0; i < 10000; ++i)
        longName += QChar(u'a' + i % 26);
    // Works out the expected hash on its own. The text is plain a to z, so each QChar is one
    // scalar, and reducing at each step keeps the product far inside 32 bits.
    quint32 h = 0;
    for (QChar c : longName)
        h = (h * 31 + c.unicode()) % 65536;
    struct Case {
        const char* name;
        QString text;
        int tile;
    } cases[] = {
        {"empty", QString(), 0},
        {"a (97)", QStringLiteral("a"), 1},
        {"ab (3105)", QStringLiteral("ab"), 1},
        {"b", QStringLiteral("b"), 2},
        {"c", QStringLiteral("c"), 3},
        {"照片 (11712)", QStringLiteral("照片"), 0},
        {"emoji", emoji, 0},
        {"emoji after a", QStringLiteral("a") + emoji, int((97 * 31 + 0xF600) % 65536 % 4)},
        {"10,000 characters", longName, int(h % 4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopPalette::tileIndex(c.text), c.tile) << c.name;
    // The overload that takes a text must agree with tileIndex: an empty text gives tile 0 in
    // light, and "b" (98 mod 4 = 2) gives tile 2 in dark.
    EXPECT_TRUE(sameColour(PopPalette::tile(QString(), false), rgb(0xB98BFF)));
    EXPECT_TRUE(sameColour(PopPalette::tile(QStringLiteral("b"), true), rgb(0xF07650)));
    // No normalisation: é as one scalar (233) and as e + U+0301 (3900) differ.
    EXPECT_EQ(PopPalette::tileIndex(QString(QChar(0x00E9))), 1);
    // 101 × 31 + 769 = 3900, which divides by 4, so the decomposed form lands on tile 0.
    EXPECT_EQ(PopPalette::tileIndex(QStringLiteral("e") + QChar(0x0301)), 0);
}

// The whole Pop column of the tokens, light and dark.
TEST(PopPalette, TokenColumn)
{
    // Each palette matches the dark flag it is passed with below: dark text on a light window, and
    // the reverse.
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    QPalette dark;
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    const QColor clear(Qt::transparent);
    struct Case {
        Token token;
        QColor light, dark;
    } cases[] = {
        {Token::accent, rgb(0x3B47E0), rgb(0x8D96FF)},
        {Token::onAccent, rgb(0xFFFFFF), rgb(0x14152A)},
        {Token::textPrimary, rgb(0x1A1A2E), rgb(0xF5F3FF)},
        {Token::textSecondary, rgb(0x5E5A70), rgb(0xA7A6C2)},
        {Token::cellFill, rgb(0xFFFFFF), rgb(0x1F2238)},
        {Token::folderCellFill, rgb(0xFFFFFF), rgb(0x1F2238)},
        {Token::viewerBackground, rgb(0x12131F), rgb(0x0C0D17)},
        {Token::viewerVeil, rgb(0x12131F), rgb(0x0C0D17)},
        {Token::wall, rgb(0xFFF8EC), rgb(0x151729)},
        {Token::glow1, clear, clear},
        {Token::glow2, clear, clear},
        {Token::glow3, clear, clear},
        {Token::glow4, clear, clear},
        {Token::glassFill, clear, clear},
        {Token::glassStroke, rgb(0x1A1A2E), rgb(0x3A3F66)},
        {Token::contentPanel, rgb(0xFFF8EC), rgb(0x151729)},
        {Token::chipFill, rgb(0x1A1A2E, 0.06), rgb(0xFFFFFF, 0.08)},
        {Token::chipOn, rgb(0x3B47E0), rgb(0x8D96FF)},
        {Token::chipOnText, rgb(0xFFFFFF), rgb(0x14152A)},
        {Token::pill, rgb(0xFFF8EC), rgb(0x151729)},
        {Token::dockFill, rgb(0xFFFFFF), rgb(0x1F2238)},
        {Token::line, rgb(0x1A1A2E, 0.12), rgb(0xFFFFFF, 0.12)},
    };
    for (const Case& c : cases) {
        const std::string name = LumvexTheme::name(c.token).toStdString();
        const QColor l = LumvexTheme::color(c.token, ThemeKind::pop, false, light);
        const QColor d = LumvexTheme::color(c.token, ThemeKind::pop, true, dark);
        // A fully transparent colour shows nothing whatever its RGB, so only the alpha is checked.
        // Testing the light value is enough because the clear rows are clear in both columns.
        if (c.light.alpha() == 0) {
            EXPECT_EQ(l.alpha(), 0) << name;
            EXPECT_EQ(d.alpha(), 0) << name;
            continue;
        }
        EXPECT_TRUE(sameColour(l, c.light)) << name << " light";
        EXPECT_TRUE(sameColour(d, c.dark)) << name << " dark";
    }
}

TEST(PopGeometry, StarburstVertices)
{
    // The square gives an outer radius of 62 / 2 = 31 and an inner one of 31 × 0.8 = 24.8. Each of
    // the 11 points takes one outer and one inner vertex, 22 in all, with the outer ones at even
    // indices.
    const QPolygonF star = PopGeometry::starburst(QRectF(0, 0, 62, 62), 11, 0.8);
    // ASSERT ends the test here on a wrong size, before the vertices are read by index.
    ASSERT_EQ(star.size(), 22);
    // The first vertex is the tip at the top centre.
    EXPECT_NEAR(star[0].x(), 31, 1e-9);
    EXPECT_NEAR(star[0].y(), 0, 1e-9);
    for (int i = 0; i < star.size(); ++i) {
        const QPointF d = star[i] - QPointF(31, 31);
        EXPECT_NEAR(std::hypot(d.x(), d.y()), i % 2 == 0 ? 31 : 24.8, 1e-9) << i;
    }
    // Clockwise on screen: the second vertex lies right of the first.
    EXPECT_GT(star[1].x(), star[0].x());

    // Circular in a wide rectangle: radius by the shorter side, centred.
    const QPolygonF wide = PopGeometry::starburst(QRectF(10, 20, 100, 40), 5, 0.5);
    ASSERT_EQ(wide.size(), 10);
    for (int i = 0; i < wide.size(); ++i) {
        // The centre is (10 + 100 / 2, 20 + 40 / 2) = (60, 40). The shorter side, 40, gives radii
        // of 20 and 20 × 0.5 = 10.
        const QPointF d = wide[i] - QPointF(60, 40);
        EXPECT_NEAR(std::hypot(d.x(), d.y()), i % 2 == 0 ? 20 : 10, 1e-9) << i;
    }
    // No points, or a negative count, gives an empty polygon.
    EXPECT_TRUE(PopGeometry::starburst(QRectF(0, 0, 62, 62), 0, 0.8).isEmpty());
    EXPECT_TRUE(PopGeometry::starburst(QRectF(0, 0, 62, 62), -3, 0.8).isEmpty());
}

// The transform keeps y and maps x to x + 3 - 0.14 × y. The top edge moves right by 3, while at y
// = 18 the shift is only 3 - 2.52 = 0.48, so the top leans to the right of the bottom.
TEST(PopGeometry, SlantLeansTheBlockRight)
{
    const QTransform t = PopGeometry::slant();
    struct Case {
        QPointF in, out;
    } cases[] = {
        {{0, 0}, {3, 0}},
        {{50, 0}, {53, 0}},
        {{0, 18}, {3 - 0.14 * 18, 18}},
        {{50, 18}, {53 - 0.14 * 18, 18}},
    };
    for (const Case& c : cases) {
        const QPointF p = t.map(c.in);
        EXPECT_NEAR(p.x(), c.out.x(), 1e-9);
        EXPECT_NEAR(p.y(), c.out.y(), 1e-9);
    }
}
