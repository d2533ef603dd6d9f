/*
 * Checks how a folder cell is drawn for each mix of selected, drop target and hovered, under
 * several themes. look returns paints that name a token and an alpha, and resolve later turns a
 * paint into a colour for a theme, a look and a palette. The Pop card has its own function,
 * popLook, which takes the folder's name and the palette and returns finished colours. In both, a
 * drop target outranks a selection and a selection outranks hovering.
 */
#include "App/Theme/FolderCellLook.h"
#include "App/Theme/PopPalette.h"

#include <gtest/gtest.h>

using namespace FolderCellLook;
using LumvexTheme::Token;

TEST(FolderCellLook, TheFirstConditionThatHoldsDecides)
{
    // Drop target and selection differ in the fill's alpha alone, 0.28 against 0.15, so that
    // number shows which condition won.
    const Look dropTarget{Paint{Token::accent, false, 0.28}, Paint{Token::accent}, 2, Paint{Token::textPrimary, true}, 8};
    const Look selected{Paint{Token::accent, false, 0.15}, Paint{Token::accent}, 2, Paint{Token::textPrimary, true}, 8};
    // Shares its fill with the selection; the fainter and thinner border sets it apart.
    const Look hovered{Paint{Token::accent, false, 0.15}, Paint{Token::accent, false, 0.4}, 1.5,
                       Paint{Token::textPrimary, true}, 8};
    const Look normal{Paint{Token::folderCellFill}, std::nullopt, 0, Paint{Token::textSecondary, true}, 8};
    // Rows with one flag fix each look. Those with two or three flags prove the order, for
    // instance hovered and selected giving the 0.15 fill with the full border.
    struct Case {
        const char* name;
        bool selected, dropTarget, hovered;
        Look expected;
    } cases[] = {
        {"normal", false, false, false, normal},
        {"hovered", false, false, true, hovered},
        {"selected", true, false, false, selected},
        {"selected wins over hovered", true, false, true, selected},
        {"drop target", false, true, false, dropTarget},
        {"a selected drop target", true, true, true, dropTarget},
    };
    for (const Case& c : cases)
        EXPECT_EQ(look(ThemeKind::classic, c.selected, c.dropTarget, c.hovered), c.expected) << c.name;
}

TEST(FolderCellLook, CornersAndColoursPerTheme)
{
    EXPECT_EQ(look(ThemeKind::aurora, false, false, false).cornerRadius, 12);
    for (ThemeKind kind : {ThemeKind::classic, ThemeKind::pop})
        EXPECT_EQ(look(kind, false, false, false).cornerRadius, 8) << rawValue(kind).toStdString();

    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(0x20, 0x60, 0xE0));
    const Look drop = look(ThemeKind::classic, false, true, false);
    // The dereference relies on a drop target always having a background, as the first test
    // requires.
    const QColor fill = resolve(*drop.background, ThemeKind::classic, false, palette);
    // Hue and alpha are checked apart: Classic's accent is the palette's Highlight, and the 0.28
    // comes from the paint, with a tolerance for rounding.
    EXPECT_EQ(fill.rgb(), QColor(0x20, 0x60, 0xE0).rgb());
    EXPECT_NEAR(fill.alphaF(), 0.28, 0.01);
    // Desktop label colours stay the desktop's under a themed window.
    const Paint label = look(ThemeKind::aurora, false, false, false).label;
    // The expected colour is Classic's textSecondary though Aurora is passed in and has a pair of
    // its own for that token.
    EXPECT_EQ(resolve(label, ThemeKind::aurora, true, palette),
              LumvexTheme::color(Token::textSecondary, ThemeKind::classic, true, palette));
}

// Clay draws its own folder: drop target and selection in the fixed violet,
// hover on the well, nothing otherwise; a selected drop target is a drop target.
TEST(FolderCellLook, ClayRowsResolveToItsPalette)
{
    // A default palette will do, since the expected colours are Clay's own and not palette roles.
    QPalette palette;
    struct Case {
        const char* name;
        bool selected, dropTarget, hovered, dark;
        QColor fill;     // transparent: none
        QColor border;   // transparent: none
        double borderWidth;
        Token label;
    };
    // The same violet in light and dark. It is not Token::accent, which the label uses and which
    // changes with the look.
    auto violet = [](double a) {
        QColor c(0x6A, 0x4E, 0xE8);
        c.setAlphaF(float(a));
        return c;
    };
    // A Look without a fill or border holds an empty optional; mapping that to transparent below
    // lets each row state one plain colour.
    const QColor none(Qt::transparent);
    const std::vector<Case> cases = {
        {"drop target", false, true, false, false, violet(0.18), violet(1), 2.5, Token::accent},
        {"selected drop target", true, true, true, true, violet(0.18), violet(1), 2.5, Token::accent},
        {"selected and hovered", true, false, true, false, violet(0.10), violet(1), 2.5, Token::accent},
        {"hovered light", false, false, true, false, QColor(0xEC, 0xEA, 0xF4), none, 0, Token::textPrimary},
        {"hovered dark", false, false, true, true, QColor(0x16, 0x14, 0x1D), none, 0, Token::textPrimary},
        {"plain", false, false, false, false, none, none, 0, Token::textPrimary},
    };
    for (const Case& c : cases) {
        const Look l = look(ThemeKind::clay, c.selected, c.dropTarget, c.hovered);
        // Clay replaces the icon in every state, the plain one included, so the test is in the
        // loop and not in the table.
        EXPECT_TRUE(l.replacesIcon) << c.name;
        EXPECT_EQ(l.cornerRadius, 14) << c.name;
        EXPECT_EQ(l.labelWeight, QFont::DemiBold) << c.name;
        const QColor fill = l.background ? resolve(*l.background, ThemeKind::clay, c.dark, palette) : none;
        const QColor border = l.border ? resolve(*l.border, ThemeKind::clay, c.dark, palette) : none;
        EXPECT_EQ(fill.rgba(), c.fill.rgba()) << c.name;
        EXPECT_EQ(border.rgba(), c.border.rgba()) << c.name;
        EXPECT_EQ(l.borderWidth, c.borderWidth) << c.name;
        // Here the label resolves to Clay's own token, unlike the desktop colours that the other
        // themes' labels keep.
        EXPECT_EQ(resolve(l.label, ThemeKind::clay, c.dark, palette),
                  LumvexTheme::color(c.label, ThemeKind::clay, c.dark, palette)) << c.name;
    }
    EXPECT_FALSE(look(ThemeKind::aurora, true, false, false).replacesIcon);
}

// The Pop card by state: drop target over selected over hovered; hovering
// only turns the stroke to the accent; the card takes its name's tile.
TEST(FolderCellLook, PopCardByState)
{
    QPalette palette;
    const QString name = QStringLiteral("b"); // tile 2
    // The table is rebuilt for each look because its expected colours depend on dark.
    for (bool dark : {false, true}) {
        const QColor accent = LumvexTheme::color(Token::accent, ThemeKind::pop, dark, palette);
        const QColor ink = PopPalette::ink(dark);
        const QColor shadow = PopPalette::inkShadow(dark);
        // Selected and drop target share the accent plate at offset 3, and the stroke tells them
        // apart, 2.5 against 3. The tag follows selected alone, so a selected drop target keeps it
        // while the rest comes from the drop target.
        struct Case {
            const char* name;
            bool selected, dropTarget, hovered;
            QColor plate;
            double offset;
            QColor stroke;
            double width;
            bool tag;
        } cases[] = {
            {"normal", false, false, false, shadow, 2, ink, 1.5, false},
            {"hovered", false, false, true, shadow, 2, accent, 1.5, false},
            {"selected", true, false, false, accent, 3, accent, 2.5, true},
            {"selected and hovered", true, false, true, accent, 3, accent, 2.5, true},
            {"drop target", false, true, false, accent, 3, accent, 3, false},
            {"selected drop target", true, true, true, accent, 3, accent, 3, true},
        };
        for (const Case& c : cases) {
            // Adds the case and the look to each failure in this scope, as the expectations below
            // carry no message.
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
            const PopLook look = popLook(name, c.selected, c.dropTarget, c.hovered, dark, palette);
            EXPECT_EQ(look.plate.color, c.plate);
            EXPECT_EQ(look.plate.offset, c.offset);
            EXPECT_EQ(look.card.border, c.stroke);
            EXPECT_EQ(look.card.borderWidth, c.width);
            // Outside the table because the fill depends on the name and the look, never on the
            // state.
            EXPECT_EQ(look.card.fill, PopPalette::tile(2, dark));
            EXPECT_EQ(look.tag.has_value(), c.tag);
            EXPECT_EQ(look.label, PopPalette::tileText(dark));
            EXPECT_EQ(look.labelWeight, QFont::Bold);
            EXPECT_EQ(look.cornerRadius, 12);
        }
        // Hover changes nothing but the stroke.
        PopLook hovered = popLook(name, false, false, true, dark, palette);
        // With the stroke put back to ink the whole card must equal the resting one, which also
        // covers fields the table does not list.
        hovered.card.border = ink;
        EXPECT_EQ(hovered, popLook(name, false, false, false, dark, palette));
        // The folder's tag is the file tiles' tag, so one drawn image serves both.
        EXPECT_EQ(popLook(name, true, false, false, dark, palette).tag,
                  ThumbnailCellLook::make(ThemeKind::pop, true, dark, palette).tag);
    }
    // Two names with different fills show that the tile comes from the name and is not a constant.
    EXPECT_NE(popLook(QStringLiteral("a"), false, false, false, false, palette).card.fill,
              popLook(QStringLiteral("b"), false, false, false, false, palette).card.fill);
}
