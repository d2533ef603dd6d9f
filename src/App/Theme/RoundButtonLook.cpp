/*
 * Resolves a button's four flags into a value to draw, with the whole button's dimming set apart
 * from the circle's fill.
 */
#include "App/Theme/RoundButtonLook.h"

RoundButtonLook RoundButtonLook::decide(bool primary, bool pressed, bool hovered, bool enabled)
{
    RoundButtonLook look;
    look.symbol = primary ? LumvexTheme::Token::onAccent : LumvexTheme::Token::textPrimary;
    look.opacity = enabled ? 1.0 : 0.4;
    if (primary) {
        look.fillToken = LumvexTheme::Token::accent;
        look.fillOpacity = pressed ? 0.8 : 1.0;
    } else if (pressed) {
        look.fill = Fill::label;
        look.fillOpacity = 0.16;
    } else if (hovered && enabled) {
        look.fill = Fill::label;
        look.fillOpacity = 0.1;
    } else {
        // Relies on the defaults for the rest: a token fill at opacity 1.
        look.fillToken = LumvexTheme::Token::chipFill;
    }
    return look;
}
