#pragma once

#include "App/Theme/LumvexTheme.h"

// How a round icon button is drawn for its state: the circle's fill, the
// symbol's colour and the opacity of the whole.
struct RoundButtonLook {
    // The circle: a token, or the desktop's label colour (WindowText of the
    // palette, whatever the theme) at an opacity.
    enum class Fill { token, label };

    Fill fill = Fill::token;
    LumvexTheme::Token fillToken = LumvexTheme::Token::chipFill;
    qreal fillOpacity = 1;
    LumvexTheme::Token symbol = LumvexTheme::Token::textPrimary;
    qreal opacity = 1;

    bool operator==(const RoundButtonLook&) const = default;

    // A primary button keeps its accent under the pointer; a disabled one
    // is dimmed and shows no hover.
    static RoundButtonLook decide(bool primary, bool pressed, bool hovered, bool enabled);
};
