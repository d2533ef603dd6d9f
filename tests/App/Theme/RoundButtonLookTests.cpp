/*
 * Checks the fill, symbol colour and opacities that RoundButtonLook::decide gives for a button's
 * primary, pressed, hovered and enabled flags. Each table row is one combination, and the loop
 * turns its flags into a label for failure messages. Pressed wins over hovered, and a disabled
 * plain button ignores the hover.
 */
#include "App/Theme/RoundButtonLook.h"

#include <gtest/gtest.h>

#include <string>

// The round buttons' fill by state.
TEST(RoundButtonLook, FillTable)
{
    using L = RoundButtonLook;
    using T = LumvexTheme::Token;
    const struct {
        bool primary, pressed, hovered, enabled;
        L::Fill fill;
        T token;
        // Separate from opacity below: pressing a primary button lowers only this one, to 0.8,
        // while disabling it leaves this at 1.0 and lowers opacity to 0.4.
        qreal fillOpacity;
        T symbol;
        qreal opacity;
    } cases[] = {
        {true, false, false, true, L::Fill::token, T::accent, 1.0, T::onAccent, 1.0},
        {true, false, true, true, L::Fill::token, T::accent, 1.0, T::onAccent, 1.0},   // no hover change
        {true, true, true, true, L::Fill::token, T::accent, 0.8, T::onAccent, 1.0},
        {true, false, false, false, L::Fill::token, T::accent, 1.0, T::onAccent, 0.4},
        {false, true, true, true, L::Fill::label, T::chipFill, 0.16, T::textPrimary, 1.0},
        {false, true, false, true, L::Fill::label, T::chipFill, 0.16, T::textPrimary, 1.0},
        {false, false, true, true, L::Fill::label, T::chipFill, 0.1, T::textPrimary, 1.0},
        {false, false, true, false, L::Fill::token, T::chipFill, 1.0, T::textPrimary, 0.4}, // disabled: no hover
        {false, false, false, true, L::Fill::token, T::chipFill, 1.0, T::textPrimary, 1.0},
    };
    for (const auto& c : cases) {
        const L look = L::decide(c.primary, c.pressed, c.hovered, c.enabled);
        const std::string label = std::string(c.primary ? "primary" : "plain") + (c.pressed ? " pressed" : "") +
                                  (c.hovered ? " hovered" : "") + (c.enabled ? "" : " disabled");
        EXPECT_EQ(look.fill, c.fill) << label;
        // The token matters only when the fill is drawn from one. The label rows name chipFill
        // just to fill the column, and it is not compared.
        if (c.fill == L::Fill::token) {
            EXPECT_EQ(look.fillToken, c.token) << label;
        }
        EXPECT_DOUBLE_EQ(look.fillOpacity, c.fillOpacity) << label;
        EXPECT_EQ(look.symbol, c.symbol) << label;
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity) << label;
    }
}
