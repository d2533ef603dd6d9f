/*
 * Pins the Clay theme's colours and the geometry of its folder tile to exact numbers. Palette
 * functions take a dark flag, and Clay's theme tokens are checked through LumvexTheme, which hands
 * tokens without a Clay pair to Classic. For the tile, a hash of the folder's name picks a colour,
 * and the bounds give a centred square whose side u scales the parts drawn in it. The functions
 * are called with plain values and keep no state between tests.
 */
#include "App/Theme/ClayFolderTileGeometry.h"
#include "App/Theme/ClayPalette.h"
#include "App/Theme/LumvexTheme.h"

#include <gtest/gtest.h>

#include <QPalette>

#include <functional>

using LumvexTheme::Token;

namespace {

QColor rgba(quint32 rgb, double alpha = 1.0)
{
    QColor c(QRgb(0xFF000000u | rgb));
    // Alpha is given as a fraction, as in the tables below, and QColor rounds it. setAlphaF takes
    // a float in Qt 6, hence the cast.
    c.setAlphaF(float(alpha));
    return c;
}

std::string hex(const QColor& c)
{
    return c.name(QColor::HexArgb).toStdString();
}

} // namespace

TEST(ClayPalette, ColoursFollowTheLookAndFixedOnesStay)
{
    struct Case {
        const char* name;
        // A std::function lets the functions that take the dark flag share one table with the
        // accents that take none, which are wrapped in lambdas.
        std::function<QColor(bool)> colour;
        QColor light;
        QColor dark;
    };
    const std::vector<Case> cases = {
        {"base", ClayPalette::base, rgba(0xFBFAFE), rgba(0x1C1A24)},
        {"side", ClayPalette::side, rgba(0xF2F0FA), rgba(0x23202E)},
        {"surface", ClayPalette::surface, rgba(0xFFFFFF), rgba(0x2C2938)},
        {"well", ClayPalette::well, rgba(0xECEAF4), rgba(0x16141D)},
        {"highlight", ClayPalette::highlight, rgba(0xFFFFFF, 0.95), rgba(0xFFFFFF, 0.10)},
        {"lowEdge", ClayPalette::lowEdge, rgba(0x28196E, 0.10), rgba(0x000000, 0.35)},
        {"drop", ClayPalette::drop, rgba(0x3C288C, 0.14), rgba(0x000000, 0.50)},
        {"print", ClayPalette::print, rgba(0xFFFFFF), rgba(0x2E2B3A)},
        {"accentFill", [](bool) { return ClayPalette::accentFill(); }, rgba(0x6A4EE8), rgba(0x6A4EE8)},
        {"accentFillTop", [](bool) { return ClayPalette::accentFillTop(); }, rgba(0x8B74FF), rgba(0x8B74FF)},
    };
    for (const Case& c : cases) {
        // Compared as packed 8-bit values: QColor stores channels in 16 bits, so == could fail on
        // rounding that is never drawn.
        EXPECT_EQ(c.colour(false).rgba(), c.light.rgba()) << c.name << " light: " << hex(c.colour(false));
        EXPECT_EQ(c.colour(true).rgba(), c.dark.rgba()) << c.name << " dark: " << hex(c.colour(true));
    }
}

// Clay's eight token pairs; every other token falls back to Classic.
TEST(ClayPalette, TokenColumnHasEightPairsAndTheRestIsClassic)
{
    QPalette light;
    // A bare 0xRRGGBB is enough, as this QColor constructor ignores the alpha bits and makes the
    // colour opaque.
    light.setColor(QPalette::Window, QColor(0xEEEEEE));
    light.setColor(QPalette::WindowText, QColor(0x101010));
    light.setColor(QPalette::Highlight, QColor(0x3080D0));
    light.setColor(QPalette::HighlightedText, QColor(0xFAFAFA));
    light.setColor(QPalette::Base, QColor(0xFFFFFF));
    // Only Window and WindowText differ from the light palette; the other roles are shared.
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x2B2B2B));
    dark.setColor(QPalette::WindowText, QColor(0xE8E8E8));

    struct Pair {
        Token token;
        QColor light;
        QColor dark;
    };
    const std::vector<Pair> clay = {
        {Token::accent, rgba(0x5B3FD9), rgba(0xB4A6FF)},
        {Token::onAccent, rgba(0xFFFFFF), rgba(0x16141D)},
        {Token::textPrimary, rgba(0x1F1D2B), rgba(0xECEAF5)},
        {Token::textSecondary, rgba(0x615E75), rgba(0xA6A2BA)},
        {Token::viewerBackground, rgba(0xEEEDF3), rgba(0x121118)},
        {Token::chipFill, rgba(0x1F1D2B, 0.05), rgba(0xFFFFFF, 0.06)},
        {Token::pill, rgba(0xFFFFFF), rgba(0x2C2938)},
        {Token::line, rgba(0x1F1D2B, 0.08), rgba(0xFFFFFF, 0.08)},
    };
    // Walks every token, so one added later without a row here is expected to equal Classic.
    for (Token token : LumvexTheme::allTokens) {
        const auto own = std::find_if(clay.begin(), clay.end(), [&](const Pair& p) { return p.token == token; });
        for (bool isDark : {false, true}) {
            const QPalette& p = isDark ? dark : light;
            // The same look and palette go into both calls, so a fallback has to pass them on
            // unchanged.
            const QColor got = LumvexTheme::color(token, ThemeKind::clay, isDark, p);
            const QColor want = own != clay.end() ? (isDark ? own->dark : own->light)
                                                  : LumvexTheme::color(token, ThemeKind::classic, isDark, p);
            EXPECT_EQ(got.rgba(), want.rgba()) << LumvexTheme::name(token).toStdString() << (isDark ? " dark" : " light")
                                               << ": " << hex(got);
        }
    }
}

TEST(ClayFolderTileGeometry, NameHashUsesUnicodeScalarsAndWraps)
{
    struct Case {
        QString name;
        quint32 hash;
        int index;
    };
    // The hash starts at 5381 and for each scalar multiplies by 33 and adds it: for "a", 5381 × 33
    // + 97 = 177670. The index is the hash modulo 6, here 4.
    const std::vector<Case> cases = {
        {QString(), 5381, 5},
        {QStringLiteral("a"), 177670, 4},
        // Wraps at 32 bits: without wrapping it would be index 4.
        {QStringLiteral("Photos"), 3390342594u, 0},
        // One scalar for the camera, not its two UTF-16 units (which give 4138465501, index 1).
        {QString::fromUtf8("📷相册"), 334063904u, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClayFolderTileGeometry::nameHash(c.name), c.hash) << c.name.toStdString();
        EXPECT_EQ(ClayFolderTileGeometry::colorIndex(c.name), c.index) << c.name.toStdString();
    }
    const ClayFolderTileGeometry::Colors orange = ClayFolderTileGeometry::colors(5);
    EXPECT_EQ(orange.top, QColor(0xFF, 0xB3, 0x6B));
    EXPECT_EQ(orange.base, QColor(0xFF, 0x7A, 0x2F));
    // sRGB × 0.82.
    const QColor shade = ClayFolderTileGeometry::shade(QColor(0xFF, 0x5C, 0x8A));
    // A full red channel shows the factor directly. The tolerance of 0.003 covers rounding to 8
    // bits, which is at most half of 1/255, about 0.002.
    EXPECT_NEAR(shade.redF(), 0.82, 0.003);
    EXPECT_NEAR(shade.greenF(), 0x5C / 255.0 * 0.82, 0.003);
    EXPECT_NEAR(shade.blueF(), 0x8A / 255.0 * 0.82, 0.003);
}

TEST(ClayFolderTileGeometry, PrintsStandInTheirSlotsNewestOnTop)
{
    using ClayFolderTileGeometry::printOrder;
    EXPECT_EQ(printOrder(0), QList<int>());
    EXPECT_EQ(printOrder(1), QList<int>({0}));
    EXPECT_EQ(printOrder(2), QList<int>({1, 0}));
    // The order is back to front: slots 1 and 2, which lean to either side, are drawn first and
    // the newest print, in slot 0, covers them.
    EXPECT_EQ(printOrder(3), QList<int>({1, 2, 0}));
    const auto newest = ClayFolderTileGeometry::slot(0);
    EXPECT_DOUBLE_EQ(newest.rotation, 0);
    EXPECT_DOUBLE_EQ(ClayFolderTileGeometry::slot(1).rotation, -9);
    EXPECT_DOUBLE_EQ(ClayFolderTileGeometry::slot(2).rotation, 9);
    EXPECT_DOUBLE_EQ(ClayFolderTileGeometry::slot(2).x, 0.7);
}

TEST(ClayFolderTileGeometry, SquareCentredInTheBoundsAndNothingAtFourOrLess)
{
    // The shorter side decides, and exactly 4 is already too small.
    EXPECT_FALSE(ClayFolderTileGeometry::geometry(QRectF(0, 0, 4, 100)));
    // Wider than high: a square of the height, centred across.
    const auto g = ClayFolderTileGeometry::geometry(QRectF(10, 20, 200, 100));
    ASSERT_TRUE(g);
    EXPECT_DOUBLE_EQ(g->u, 100);
    // u is the smaller side, 100, and the spare width is split evenly: 10 + (200 - 100) / 2 = 60.
    EXPECT_EQ(g->square, QRectF(60, 20, 100, 100));
    // With u at 100, offsets read as hundredths of the square: the front starts 4 across and 42
    // down from (60, 20).
    EXPECT_EQ(g->front, QRectF(64, 62, 92, 44));
    EXPECT_DOUBLE_EQ(g->frontRadius, 9.9);
    EXPECT_EQ(g->tab, QRectF(68, 31, 40, 14));
    // The photo's inset never drops under 1.5.
    const auto small = ClayFolderTileGeometry::geometry(QRectF(0, 0, 40, 40));
    ASSERT_TRUE(small);
    EXPECT_DOUBLE_EQ(small->photo.left() - small->card.left(), 1.5);
    EXPECT_DOUBLE_EQ(small->frontEdge.height(), 1.5);
    // Fill crops: a wide image is scaled to the area's height; none without size.
    const QRectF area(0, 0, 30, 20);
    // The scale is the larger of 30 / 60 and 20 / 20, so 1. The 60 wide image overhangs the area
    // by 30, half on each side, which puts its left at -15.
    EXPECT_EQ(ClayFolderTileGeometry::fillRect(area, QSizeF(60, 20)), QRectF(-15, 0, 60, 20));
    // A size of zero has no scale, so there is no rectangle rather than a division by zero.
    EXPECT_FALSE(ClayFolderTileGeometry::fillRect(area, QSizeF(0, 0)));
}

TEST(ClayFolderTileGeometry, CountOnlyFromSeventyAndOnlyWhole)
{
    // Dereferenced without a test because both sides are well above the limit of 4. The second,
    // 69, sits just under the seventy from which a count is shown.
    const auto big = *ClayFolderTileGeometry::geometry(QRectF(0, 0, 100, 100));
    const auto small = *ClayFolderTileGeometry::geometry(QRectF(0, 0, 69, 69));
    // The room is the front's width less 0.1u: 92 - 10 = 82.
    struct Case {
        const ClayFolderTileGeometry::Geometry* g;
        std::optional<qsizetype> count;
        double width;
        bool shown;
    };
    // A width of 81.9 fits and 82, equal to the room, does not. A count of zero and an unknown
    // count both show nothing, and the small tile is refused although a width of 10 would fit.
    const std::vector<Case> cases = {
        {&big, 5, 40, true},
        {&big, 5, 81.9, true},
        {&big, 100000, 82, false}, // too wide: dropped, never cut
        {&big, 0, 10, false},
        {&big, std::nullopt, 10, false},
        {&small, 5, 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClayFolderTileGeometry::showsCount(*c.g, c.count, c.width), c.shown)
            << c.g->u << " " << c.count.value_or(-1) << " " << c.width;
    // Measured from the front's lower right corner, 4 + 92 = 96 and 42 + 44 = 86, less the text's
    // size and a margin of 7 and 6.5.
    EXPECT_EQ(ClayFolderTileGeometry::countOrigin(big, 30, 10), QPointF(96 - 30 - 7, 86 - 10 - 6.5));
    EXPECT_DOUBLE_EQ(big.countFontSize, 8.5);
    // Scaling 8.5 down to a side of 69 would give about 5.9, so the 8 is a lower bound that keeps
    // the digits readable.
    EXPECT_DOUBLE_EQ(small.countFontSize, 8);
}
