#pragma once

#include "App/Theme/LumvexTheme.h"
#include "App/Sidebar/SidebarStyle.h"

#include <optional>

// How a sidebar row is drawn for its state in a style.
struct NavRowLook {
    enum class Shape { roundedRect, capsule, bitePill };
    // The background: a token at an opacity, or Pop's own colours.
    enum class Fill { none, token, popCream, popYellow, white };

    Fill fill = Fill::none;
    std::optional<LumvexTheme::Token> fillToken;
    qreal fillOpacity = 0;
    Shape shape = Shape::roundedRect;
    qreal cornerRadius = 5;
    bool outline = false;          // 1.5 points inside the shape
    bool selectionCapsule = false; // Classic: 3 x 14 accent mark at the leading edge
    bool shadow = false;           // Aurora: soft shadow under the selected shape
    bool semibold = false;
    // Pop draws the whole content as one colour: accent when selected, else white.
    std::optional<LumvexTheme::Token> contentTint;
    bool whiteContent = false;
    qreal verticalPadding = 4;

    bool operator==(const NavRowLook&) const = default;

    // Classic and Aurora pick the fill by drop target, selection, hover; Pop
    // lets selection win over the drop target.
    static NavRowLook decide(SidebarStyle style, bool selected, bool hovered, bool dropTargeted);
};
