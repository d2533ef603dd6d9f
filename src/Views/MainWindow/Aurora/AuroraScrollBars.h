#pragma once

#include "Views/Common/CapsuleScrollBarStyle.h"

// Scroll bars in the glass look: a thin rounded thumb of the primary text
// colour, 2 from the far edge, faint at rest and stronger and wider under
// the pointer or while dragged. Light or dark follows the bar's palette.
class AuroraScrollBarStyle : public CapsuleScrollBarStyle {
    Q_OBJECT
public:
    static constexpr int extent = 10;      // the bar's width
    static constexpr int thumbWidth = 6;   // at rest; the full width less 2 each side
    static constexpr int minimumThumb = CapsuleScrollBarStyle::minimumThumb;
    static constexpr qreal restAlpha = 0.28;
    static constexpr qreal activeAlpha = 0.5;

    AuroraScrollBarStyle();
};

// Gives the scroll bars under some widgets the glass look while it lives.
class AuroraScrollBars : public CapsuleScrollBars {
    Q_OBJECT
public:
    explicit AuroraScrollBars(QObject* parent = nullptr);

    AuroraScrollBarStyle* style() const { return static_cast<AuroraScrollBarStyle*>(CapsuleScrollBars::style()); }
};
