/*
 * Sets the colours and measures of a capsule scroll bar; the shared base classes do the rest.
 */
#include "Views/MainWindow/Aurora/AuroraScrollBars.h"

#include "Views/Common/ThemeColor.h"

// Dragged or hovered, the thumb is 10 - 2 = 8 wide, which with the offset of 2 fills the extent.
AuroraScrollBarStyle::AuroraScrollBarStyle()
    : CapsuleScrollBarStyle(Look{
          .ink =
              [](const QWidget* widget) { return ThemeColor::color(LumvexTheme::Token::textPrimary, widget); },
          .restAlpha = restAlpha,
          .activeAlpha = activeAlpha,
          .extent = extent,
          .thickness = thumbWidth,
          .activeThickness = extent - 2,
          .across = CapsuleThumb::Across::farEdge,
          .offset = 2,
      })
{
}

AuroraScrollBars::AuroraScrollBars(QObject* parent) : CapsuleScrollBars(new AuroraScrollBarStyle, parent) {}
