#include "App/Theme/ClayPalette.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Theme/PopPalette.h"
#include "App/Theme/TextContrast.h"
#include "App/Theme/ThemeKind.h"
#include "Views/Common/Appearance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using LumvexTheme::Token;

// `top` painted over the opaque `under`.
QColor paintedOver(const QColor& top, const QColor& under)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                            float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

struct ContrastGround {
    QString name;
    QColor color; // opaque
};

// Where the themes put small text: the palette's window and base, the wall,
// the panels, chips and cells over it, and each theme's own surfaces. The
// glass of Aurora is taken over each glow at full strength, its worst case.
std::vector<ContrastGround> groundsOf(ThemeKind kind, bool dark, const QPalette& palette)
{
    auto token = [&](Token t) { return LumvexTheme::color(t, kind, dark, palette); };
    const QColor window = palette.color(QPalette::Window);
    const QColor wall = paintedOver(token(Token::wall), window);
    const QColor panel = paintedOver(token(Token::contentPanel), wall);
    const QColor glass = paintedOver(token(Token::glassFill), wall);
    std::vector<ContrastGround> grounds{
        {QStringLiteral("window"), window},
        {QStringLiteral("base"), palette.color(QPalette::Base)},
        {QStringLiteral("wall"), wall},
        {QStringLiteral("content panel"), panel},
        {QStringLiteral("glass"), glass},
        {QStringLiteral("dock"), paintedOver(token(Token::dockFill), wall)},
        {QStringLiteral("pill on glass"), paintedOver(token(Token::pill), glass)},
        {QStringLiteral("chip on panel"), paintedOver(token(Token::chipFill), panel)},
        {QStringLiteral("chip on window"), paintedOver(token(Token::chipFill), window)},
        {QStringLiteral("cell on panel"), paintedOver(token(Token::cellFill), panel)},
        {QStringLiteral("folder cell on panel"), paintedOver(token(Token::folderCellFill), panel)},
    };
    for (Token glow : {Token::glow1, Token::glow2, Token::glow3, Token::glow4}) {
        const QColor under = paintedOver(token(glow), wall);
        grounds.push_back({QStringLiteral("glass on ") + LumvexTheme::name(glow), paintedOver(token(Token::glassFill), under)});
        grounds.push_back({QStringLiteral("panel on ") + LumvexTheme::name(glow), paintedOver(token(Token::contentPanel), under)});
    }
    if (kind == ThemeKind::pop) {
        grounds.push_back({QStringLiteral("pop cream"), PopPalette::cream(dark)});
        grounds.push_back({QStringLiteral("pop card"), PopPalette::card(dark)});
    }
    if (kind == ThemeKind::clay) {
        for (const auto& [name, color] : {std::pair{"clay base", ClayPalette::base(dark)},
                                          std::pair{"clay side", ClayPalette::side(dark)},
                                          std::pair{"clay surface", ClayPalette::surface(dark)},
                                          std::pair{"clay well", ClayPalette::well(dark)},
                                          std::pair{"clay print", ClayPalette::print(dark)}})
            grounds.push_back({QString::fromLatin1(name), paintedOver(color, window)});
    }
    return grounds;
}

} // namespace

// Text of 13 px or less (notes, captions, thumbnail names, the settings'
// notes, the names and details of selected rows) reads at 4.5:1 or more in
// every theme, light and dark: the primary and secondary text colours on
// every ground, the texts on accent fills, the accent where it names the
// selected thumbnail, and the selection's text on the selection, in the
// palettes made from our own and from the desktop's stock colours.
TEST(ThemeContrast, SmallTextReadsAtFourAndAHalfToOne)
{
    // What a desktop without a colour scheme of its own hands over: Fusion's
    // stock palette, its selection too light for small white text.
    QPalette stock = Appearance::lightPalette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        stock.setColor(group, QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
        stock.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    for (ThemeKind kind : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        for (bool dark : {false, true}) {
            const QPalette palette = dark ? Appearance::darkPalette() : Appearance::lightPalette();
            auto token = [&](Token t) { return LumvexTheme::color(t, kind, dark, palette); };
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(LumvexTheme::title(kind), dark ? "dark" : "light").toStdString());
            struct Pair {
                QString what;
                QColor text;
                QColor ground;
            };
            std::vector<Pair> pairs;
            for (const ContrastGround& ground : groundsOf(kind, dark, palette)) {
                for (Token text : {Token::textPrimary, Token::textSecondary})
                    pairs.push_back({LumvexTheme::name(text) + QStringLiteral(" on ") + ground.name,
                                     paintedOver(token(text), ground.color), ground.color});
            }
            const QColor panel = paintedOver(token(Token::contentPanel), paintedOver(token(Token::wall), palette.color(QPalette::Window)));
            pairs.push_back({QStringLiteral("onAccent on accent"), paintedOver(token(Token::onAccent), token(Token::accent)),
                             paintedOver(token(Token::accent), panel)});
            pairs.push_back({QStringLiteral("chipOnText on chipOn"), paintedOver(token(Token::chipOnText), token(Token::chipOn)),
                             paintedOver(token(Token::chipOn), panel)});
            if (kind == ThemeKind::aurora)
                pairs.push_back({QStringLiteral("accent name on panel"), paintedOver(token(Token::accent), panel), panel});
            // Selected rows, list items and menu entries: the selection's text
            // on the selection, in the focused window and the others.
            const std::pair<const char*, QPalette> shown[] = {
                {"our palette", palette},
                {"the stock palette", Appearance::paletteFor(dark, stock)},
            };
            for (const auto& [source, shownPalette] : shown) {
                for (auto group : {QPalette::Active, QPalette::Inactive}) {
                    const QColor selection = shownPalette.color(group, QPalette::Highlight);
                    pairs.push_back({QStringLiteral("HighlightedText on Highlight (%1, %2)")
                                         .arg(QLatin1String(source), group == QPalette::Active ? "active" : "inactive"),
                                     paintedOver(shownPalette.color(group, QPalette::HighlightedText), selection),
                                     selection});
                }
            }
            for (const Pair& pair : pairs) {
                const double ratio = TextContrast::ratio(pair.text, pair.ground);
                EXPECT_GE(ratio, 4.5) << pair.what.toStdString() << ": " << ratio << " ("
                                      << pair.text.name().toStdString() << " on " << pair.ground.name().toStdString()
                                      << ")";
            }
        }
    }
}

// The selection deepens only as far as its text needs: the desktop's blue
// stays a blue of the same hue, and a selection that already reads is kept.
TEST(ThemeContrast, SelectionKeepsItsHue)
{
    for (const QColor given : {QColor(0x30, 0x8C, 0xC6), QColor(0x2F, 0x7C, 0xD6)}) {
        QPalette p;
        p.setColor(QPalette::Highlight, given);
        p.setColor(QPalette::HighlightedText, Qt::white);
        const QColor shown = Appearance::withReadableSelection(p).color(QPalette::Active, QPalette::Highlight);
        SCOPED_TRACE(given.name().toStdString() + " shown as " + shown.name().toStdString());
        EXPECT_LE(std::abs(shown.hslHue() - given.hslHue()), 2);
        EXPECT_LT(shown.lightness(), given.lightness());
        EXPECT_LT(TextContrast::ratio(Qt::white, shown), 4.7);
    }
    QPalette deep;
    deep.setColor(QPalette::Highlight, QColor(0x1F, 0x4E, 0x8C));
    deep.setColor(QPalette::HighlightedText, Qt::white);
    EXPECT_EQ(Appearance::withReadableSelection(deep).color(QPalette::Highlight), QColor(0x1F, 0x4E, 0x8C));
}
