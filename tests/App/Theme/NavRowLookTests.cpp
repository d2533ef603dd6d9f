/*
 * Checks how NavRowLook::decide dresses a sidebar row, given its style and whether it is selected,
 * hovered or a drop target. A table pairs inputs with the expected fill, opacity and marks, and
 * one loop runs decide on each row and compares field by field. Content tint, white content and
 * corner radius are not in the table, so single calls at the end check them.
 */
#include "App/Theme/NavRowLook.h"

#include <gtest/gtest.h>

using Fill = NavRowLook::Fill;
using Token = LumvexTheme::Token;

TEST(NavRowLook, FillOutlineAndMarksPerStyle)
{
    struct Case {
        const char* name;
        SidebarStyle style;
        bool selected, hovered, drop;
        Fill fill;
        // Empty for the fills that are not theme tokens (none, white and the pop colours), so the
        // comparison also proves that no token is set there.
        std::optional<Token> token;
        qreal opacity;
        bool outline, capsule, shadow, semibold;
    };
    // The rows pin which state wins. On a selected row, a drop target lifts the classic accent
    // from 0.20 to 0.32 and swaps the aurora pill for accent at 0.25, while pop keeps its cream at
    // full opacity.
    const Case cases[] = {
        {"classic plain", SidebarStyle::classic, false, false, false, Fill::none, {}, 0, false, false, false, false},
        {"classic hovered", SidebarStyle::classic, false, true, false, Fill::token, Token::textPrimary, 0.06, false, false, false, false},
        {"classic selected", SidebarStyle::classic, true, true, false, Fill::token, Token::accent, 0.20, false, true, false, false},
        {"classic selected drop target", SidebarStyle::classic, true, false, true, Fill::token, Token::accent, 0.32, true, true, false, false},
        {"aurora hovered", SidebarStyle::aurora, false, true, false, Fill::token, Token::chipFill, 1, false, false, false, false},
        {"aurora selected and hovered: the pill wins", SidebarStyle::aurora, true, true, false, Fill::token, Token::pill, 1, false, false, true, true},
        {"aurora selected drop target keeps its shadow", SidebarStyle::aurora, true, false, true, Fill::token, Token::accent, 0.25, true, false, true, true},
        {"pop hovered", SidebarStyle::pop, false, true, false, Fill::white, {}, 0.14, false, false, false, true},
        {"pop drop target", SidebarStyle::pop, false, true, true, Fill::popYellow, {}, 0.35, true, false, false, true},
        {"pop selected drop target stays cream", SidebarStyle::pop, true, false, true, Fill::popCream, {}, 1, false, false, false, true},
    };
    for (const Case& c : cases) {
        const NavRowLook look = NavRowLook::decide(c.style, c.selected, c.hovered, c.drop);
        // EXPECT lets the loop go on after a mismatch, and the streamed name tells which row
        // failed.
        EXPECT_EQ(look.fill, c.fill) << c.name;
        EXPECT_EQ(look.fillToken, c.token) << c.name;
        EXPECT_DOUBLE_EQ(look.fillOpacity, c.opacity) << c.name;
        EXPECT_EQ(look.outline, c.outline) << c.name;
        EXPECT_EQ(look.selectionCapsule, c.capsule) << c.name;
        EXPECT_EQ(look.shadow, c.shadow) << c.name;
        EXPECT_EQ(look.semibold, c.semibold) << c.name;
    }
    EXPECT_EQ(NavRowLook::decide(SidebarStyle::pop, true, false, false).contentTint, Token::accent);
    EXPECT_TRUE(NavRowLook::decide(SidebarStyle::pop, false, false, false).whiteContent);
    EXPECT_EQ(NavRowLook::decide(SidebarStyle::aurora, false, false, false).cornerRadius, 9);
}
