#include "App/Theme/FolderCellLook.h"

#include <gtest/gtest.h>

using namespace FolderCellLook;
using LumvexTheme::Token;

TEST(FolderCellLook, TheFirstConditionThatHoldsDecides)
{
    const Look dropTarget{Paint{Token::accent, false, 0.28}, Paint{Token::accent}, 2, Paint{Token::textPrimary, true}, 8};
    const Look selected{Paint{Token::accent, false, 0.15}, Paint{Token::accent}, 2, Paint{Token::textPrimary, true}, 8};
    const Look hovered{Paint{Token::accent, false, 0.15}, Paint{Token::accent, false, 0.4}, 1.5,
                       Paint{Token::textPrimary, true}, 8};
    const Look normal{Paint{Token::folderCellFill}, std::nullopt, 0, Paint{Token::textSecondary, true}, 8};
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
    for (ThemeKind kind : {ThemeKind::classic, ThemeKind::pop, ThemeKind::clay})
        EXPECT_EQ(look(kind, false, false, false).cornerRadius, 8) << rawValue(kind).toStdString();

    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(0x20, 0x60, 0xE0));
    const Look drop = look(ThemeKind::classic, false, true, false);
    const QColor fill = resolve(*drop.background, ThemeKind::classic, false, palette);
    EXPECT_EQ(fill.rgb(), QColor(0x20, 0x60, 0xE0).rgb());
    EXPECT_NEAR(fill.alphaF(), 0.28, 0.01);
    // Desktop label colours stay the desktop's under a themed window.
    const Paint label = look(ThemeKind::aurora, false, false, false).label;
    EXPECT_EQ(resolve(label, ThemeKind::aurora, true, palette),
              LumvexTheme::color(Token::textSecondary, ThemeKind::classic, true, palette));
}
