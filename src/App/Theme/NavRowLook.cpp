/*
 * Turns a sidebar row's style and three state flags into one plain value that says how to draw it.
 * The function keeps no state: it starts from the struct's defaults and each style's branch
 * overwrites what differs, so equal inputs give looks that compare equal.
 */
#include "App/Theme/NavRowLook.h"

using Token = LumvexTheme::Token;

NavRowLook NavRowLook::decide(SidebarStyle style, bool selected, bool hovered, bool dropTargeted)
{
    NavRowLook look;
    // Sets all three fields together: fillOpacity starts at 0, so a token chosen without it would
    // carry no opacity.
    auto fillWith = [&](Token token, qreal opacity) {
        look.fill = Fill::token;
        look.fillToken = token;
        look.fillOpacity = opacity;
    };
    switch (style) {
    case SidebarStyle::classic:
        look.cornerRadius = 5;
        look.verticalPadding = 4;
        if (dropTargeted)
            fillWith(Token::accent, 0.32);
        else if (selected)
            fillWith(Token::accent, 0.20);
        else if (hovered)
            fillWith(Token::textPrimary, 0.06);
        // Depends on the drop target alone, so a selected row under a drag has the 0.32 fill, the
        // outline and the capsule at once.
        look.outline = dropTargeted;
        look.selectionCapsule = selected;
        break;
    case SidebarStyle::aurora:
        look.cornerRadius = 9;
        look.verticalPadding = 4.5;
        if (dropTargeted)
            fillWith(Token::accent, 0.25);
        else if (selected)
            fillWith(Token::pill, 1);
        else if (hovered)
            fillWith(Token::chipFill, 1);
        look.outline = dropTargeted;
        look.shadow = selected;
        look.semibold = selected;
        break;
    case SidebarStyle::pop:
        look.verticalPadding = 5;
        look.semibold = true;
        look.shape = Shape::capsule;
        if (selected) {
            look.fill = Fill::popCream;
            look.fillOpacity = 1;
            look.shape = Shape::bitePill;
        } else if (dropTargeted) {
            look.fill = Fill::popYellow;
            look.fillOpacity = 0.35;
            look.outline = true;
        } else if (hovered) {
            look.fill = Fill::white;
            look.fillOpacity = 0.14;
        }
        // Keeps exactly one of contentTint and whiteContent set.
        if (selected)
            look.contentTint = Token::accent;
        else
            look.whiteContent = true;
        break;
    }
    return look;
}
