/*
 * Resolves a colour token into a QColor for a given theme, light or dark look and desktop palette.
 * A static table holds one row per token with its theme colours and a rule for the Classic look.
 * color() finds the row by the token's numeric value, takes the pair of the requested theme, and
 * falls back to classicColor() where that theme has none. The one piece of changing state is the
 * active theme kind, which setActiveKind() writes and the two-argument color() reads.
 */
#include "App/Theme/LumvexTheme.h"

#include "Utilities/Localization.h"

#include <atomic>
#include <optional>

namespace LumvexTheme {
namespace {

// A fixed sRGB colour; alpha 0 with rgb 0 is clear.
struct Fixed {
    quint32 rgb = 0;
    // Table entries that give only an rgb value are opaque through this default.
    double alpha = 1.0;

    QColor toColor() const
    {
        QColor c(QRgb(0xFF000000u | rgb));
        c.setAlphaF(float(alpha));
        return c;
    }
};
// Clear is a colour in its own right, not a missing one: a pair holding it ends the lookup in
// color(), while an absent pair goes on to the Classic rule.
constexpr Fixed clear { 0, 0.0 };

// The two looks of one theme colour; color() picks a side by its isDark argument.
struct Pair {
    Fixed light;
    Fixed dark;
};

// Where the Classic look takes a token from.
enum class Classic {
    accent,        // Highlight
    onAccent,      // HighlightedText
    label,         // WindowText
    secondary,     // WindowText at 50 %
    tertiary,      // WindowText at 26 %
    labelAt4,      // WindowText at 4 %
    labelAt5,
    labelAt6,
    window,        // Window
    control,       // Base
    separator,     // WindowText at 10 %
    clear,
    named,         // one of the desktop's named colours (the row's own pair)
};

// Aurora is not optional, so that theme never falls back to the desktop palette. Pop and Clay may
// leave their pair out to get the Classic colour. In named rows the aurora pair serves all themes.
struct Row {
    Token token;
    Classic classic;
    Pair aurora;
    std::optional<Pair> pop;
    std::optional<Pair> clay;
};

constexpr Pair same(Fixed c) { return {c, c}; }

// One row per token, in declaration order.
const std::array<Row, allTokens.size()>& rows()
{
    using T = Token;
    using C = Classic;
    // Built on the first call and shared from then on; C++ makes that initialisation safe between
    // threads. The position of a row is its key, so a new token needs its row at the same place as
    // in the enum. Leaving a row out still compiles, because the end of the array is then filled
    // with default rows.
    static const std::array<Row, allTokens.size()> table { {
        {T::accent, C::accent, {{0xD0461C}, {0xFF8A5C}}, Pair{{0x3B47E0}, {0x8D96FF}}, Pair{{0x5B3FD9}, {0xB4A6FF}}},
        {T::onAccent, C::onAccent, {{0xFFFFFF}, {0x1A0E08}}, Pair{{0xFFFFFF}, {0x14152A}}, Pair{{0xFFFFFF}, {0x16141D}}},
        {T::textPrimary, C::label, {{0x1B1B22}, {0xF3F1F8}}, Pair{{0x1A1A2E}, {0xF5F3FF}}, Pair{{0x1F1D2B}, {0xECEAF5}}},
        {T::textSecondary, C::secondary, {{0x60606E}, {0xA9A5B8}}, Pair{{0x5E5A70}, {0xA7A6C2}}, Pair{{0x615E75}, {0xA6A2BA}}},
        {T::cellFill, C::labelAt4, same(clear), Pair{{0xFFFFFF}, {0x1F2238}}, std::nullopt},
        {T::folderCellFill, C::labelAt6, {{0x1B1B22, 0.05}, {0xFFFFFF, 0.07}}, Pair{{0xFFFFFF}, {0x1F2238}}, std::nullopt},
        {T::viewerBackground, C::window, same(clear), Pair{{0x12131F}, {0x0C0D17}}, Pair{{0xEEEDF3}, {0x121118}}},
        {T::viewerVeil, C::clear, {{0xFAF6FA, 0.35}, {0x0E0C16, 0.6}}, Pair{{0x12131F}, {0x0C0D17}}, std::nullopt},
        {T::wall, C::window, {{0xF2ECF4}, {0x13111D}}, Pair{{0xFFF8EC}, {0x151729}}, std::nullopt},
        {T::glow1, C::clear, {{0xFFC3D8}, {0x5A2668}}, same(clear), std::nullopt},
        {T::glow2, C::clear, {{0xFFE0B0}, {0x6A3424}}, same(clear), std::nullopt},
        {T::glow3, C::clear, {{0xC3F0DF}, {0x0E4651}}, same(clear), std::nullopt},
        {T::glow4, C::clear, {{0xB9D3FF}, {0x252E80}}, same(clear), std::nullopt},
        {T::glassFill, C::clear, {{0xFFFFFF, 0.52}, {0x1C1A28, 0.5}}, same(clear), std::nullopt},
        {T::glassStroke, C::separator, {{0xFFFFFF, 0.75}, {0xFFFFFF, 0.08}}, Pair{{0x1A1A2E}, {0x3A3F66}}, std::nullopt},
        {T::contentPanel, C::window, {{0xFFFFFF, 0.94}, {0x1A1824, 0.92}}, Pair{{0xFFF8EC}, {0x151729}}, std::nullopt},
        {T::chipFill, C::labelAt5, {{0x1B1B22, 0.05}, {0xFFFFFF, 0.07}}, Pair{{0x1A1A2E, 0.06}, {0xFFFFFF, 0.08}},
         Pair{{0x1F1D2B, 0.05}, {0xFFFFFF, 0.06}}},
        {T::chipOn, C::accent, {{0x1B1B22}, {0xF3F1F8}}, Pair{{0x3B47E0}, {0x8D96FF}}, std::nullopt},
        {T::chipOnText, C::onAccent, {{0xFFFFFF}, {0x16141F}}, Pair{{0xFFFFFF}, {0x14152A}}, std::nullopt},
        {T::pill, C::control, {{0xFFFFFF}, {0xFFFFFF, 0.12}}, Pair{{0xFFF8EC}, {0x151729}}, Pair{{0xFFFFFF}, {0x2C2938}}},
        {T::dockFill, C::window, {{0xFFFFFF, 0.72}, {0x282436, 0.72}}, Pair{{0xFFFFFF}, {0x1F2238}}, std::nullopt},
        {T::line, C::separator, {{0x1B1B22, 0.08}, {0xFFFFFF, 0.08}}, Pair{{0x1A1A2E, 0.12}, {0xFFFFFF, 0.12}},
         Pair{{0x1F1D2B, 0.08}, {0xFFFFFF, 0.08}}},
        // Named colours: a brighter variant on dark backgrounds.
        {T::systemBlue, C::named, {{0x1A73E8}, {0x4C9AFF}}, std::nullopt, std::nullopt},
        {T::systemTeal, C::named, {{0x2A9D8F}, {0x4CC9B8}}, std::nullopt, std::nullopt},
        {T::systemGreen, C::named, {{0x2E9E44}, {0x4CD164}}, std::nullopt, std::nullopt},
        {T::systemOrange, C::named, {{0xE8800C}, {0xFF9F2E}}, std::nullopt, std::nullopt},
        {T::systemRed, C::named, {{0xD93A30}, {0xFF5A4F}}, std::nullopt, std::nullopt},
        {T::systemPurple, C::named, {{0x9B4DCA}, {0xC27DF2}}, std::nullopt, std::nullopt},
        {T::systemCyan, C::named, {{0x1FA5C9}, {0x5AD0F0}}, std::nullopt, std::nullopt},
        {T::systemPink, C::named, {{0xE0336B}, {0xFF5C8D}}, std::nullopt, std::nullopt},
        {T::tertiaryText, C::tertiary, {{0x1B1B22, 0.26}, {0xF3F1F8, 0.26}}, std::nullopt, std::nullopt},
        {T::systemYellow, C::named, {{0xF2B705}, {0xFFD426}}, std::nullopt, std::nullopt},
    } };
    return table;
}

QColor withAlpha(QColor c, double alpha)
{
    // Replaces whatever alpha the colour had, so a translucent palette colour does not get fainter
    // still.
    c.setAlphaF(float(alpha));
    return c;
}

QColor classicColor(const Row& row, bool isDark, const QPalette& p)
{
    // The Active group is named here and below, so the result does not change with the palette's
    // current colour group, as it would for an inactive or disabled widget.
    const QColor label = p.color(QPalette::Active, QPalette::WindowText);
    switch (row.classic) {
    case Classic::accent: return p.color(QPalette::Active, QPalette::Highlight);
    case Classic::onAccent: return p.color(QPalette::Active, QPalette::HighlightedText);
    case Classic::label: return label;
    // Small grey text keeps 4.5:1 on the window, the base and a chip.
    case Classic::secondary: return withAlpha(label, 0.62);
    case Classic::tertiary: return withAlpha(label, 0.26);
    case Classic::labelAt4: return withAlpha(label, 0.04);
    case Classic::labelAt5: return withAlpha(label, 0.05);
    case Classic::labelAt6: return withAlpha(label, 0.06);
    case Classic::window: return p.color(QPalette::Active, QPalette::Window);
    case Classic::control: return p.color(QPalette::Active, QPalette::Base);
    case Classic::separator: return withAlpha(label, 0.10);
    case Classic::clear: return QColor(Qt::transparent);
    // No palette role stands behind these, so the row's aurora pair is the source even when the
    // theme is Classic.
    case Classic::named: return (isDark ? row.aurora.dark : row.aurora.light).toColor();
    }
    // Reached only by a value outside the enum; the result is an invalid QColor.
    return {};
}

std::atomic<ThemeKind> g_activeKind { ThemeKind::classic };

} // namespace

QString name(Token token)
{
    static const char* const names[] = {
        "accent", "onAccent", "textPrimary", "textSecondary", "cellFill", "folderCellFill",
        "viewerBackground", "viewerVeil", "wall", "glow1", "glow2", "glow3", "glow4", "glassFill",
        "glassStroke", "contentPanel", "chipFill", "chipOn", "chipOnText", "pill", "dockFill", "line",
        "systemBlue", "systemTeal", "systemGreen", "systemOrange", "systemRed", "systemPurple",
        "systemCyan", "systemPink", "tertiaryText", "systemYellow",
    };
    // Catches a name added or dropped without its token, but not two names in the wrong order; the
    // list has to follow the enum by hand.
    static_assert(std::size(names) == allTokens.size());
    return QString::fromLatin1(names[size_t(token)]);
}

QColor color(Token token, ThemeKind kind, bool isDark, const QPalette& palette)
{
    const Row& row = rows()[size_t(token)];
    // Checks in debug builds that table and enum are still in step. Without it, a misplaced row
    // would quietly give one token the colour of another.
    Q_ASSERT(row.token == token);
    // Leaves before the theme is considered, which keeps named colours equal under every kind even
    // if a row were given a pop or clay pair.
    if (row.classic == Classic::named)
        return classicColor(row, isDark, palette);
    std::optional<Pair> pair;
    switch (kind) {
    // Classic leaves the pair empty on purpose, which leads to the palette rule at the end.
    case ThemeKind::classic: break;
    case ThemeKind::aurora: pair = row.aurora; break;
    case ThemeKind::pop: pair = row.pop; break;
    case ThemeKind::clay: pair = row.clay; break;
    }
    // An example is cellFill. Aurora has a pair of clear colours, so the cell is transparent; Clay
    // has no pair, so the cell gets WindowText at 0.04 from classicColor().
    if (pair)
        return (isDark ? pair->dark : pair->light).toColor();
    return classicColor(row, isDark, palette);
}

ThemeKind activeKind()
{
    // Relaxed order is enough because the kind stands alone. A reader on another thread must not
    // conclude from a new kind that other data written before it is visible too.
    return g_activeKind.load(std::memory_order_relaxed);
}

void setActiveKind(ThemeKind kind)
{
    g_activeKind.store(kind, std::memory_order_relaxed);
}

QColor color(Token token, const QPalette& palette)
{
    // The theme is shared by the whole process, but light or dark is judged from the palette
    // passed in, so two widgets with different palettes can get different sides of the same pair.
    return color(token, activeKind(), isDark(palette), palette);
}

QColor dynamic(quint32 light, quint32 dark, bool isDark)
{
    // The mask drops anything above 24 bits, so an alpha byte in the argument has no effect; a
    // caller that wants transparency sets it on the result.
    return QColor(QRgb(0xFF000000u | ((isDark ? dark : light) & 0xFFFFFFu)));
}

bool isDark(const QPalette& palette)
{
    // Lightness runs from 0 to 255 and is the mean of the largest and smallest channel. A window
    // of 0x151729 gives (41 + 21) / 2 = 31 and counts as dark; exactly 128 counts as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QString title(ThemeKind kind)
{
    // There is no default case, so compilers that check enum switches can point here when a kind
    // is added. A value outside the enum ends in an empty string.
    switch (kind) {
    case ThemeKind::classic: return Localization::text("经典");
    case ThemeKind::aurora: return Localization::text("悬浮玻璃");
    case ThemeKind::pop: return Localization::text("大胆品牌");
    case ThemeKind::clay: return Localization::text("立体黏土");
    }
    return {};
}

QString title(AppearanceMode mode)
{
    // Built like the theme titles above: a new mode needs its own case, or its title comes out
    // empty.
    switch (mode) {
    case AppearanceMode::system: return Localization::text("跟随系统");
    case AppearanceMode::light: return Localization::text("浅色");
    case AppearanceMode::dark: return Localization::text("深色");
    }
    return {};
}

} // namespace LumvexTheme
