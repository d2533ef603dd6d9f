#pragma once

#include <QColor>

// How well text reads on a ground, as WCAG 2 measures it.
namespace TextContrast {

// Text of 13 px or less reads at this ratio or more.
inline constexpr double kSmallText = 4.5;

// The contrast ratio of two opaque colours, 1 to 21.
double ratio(const QColor& a, const QColor& b);

// `ground` made darker (or lighter, under dark text) until `text` reads on
// it at `aim`, keeping its hue and saturation; unchanged when it already
// does. A desktop's accent keeps its look, only its depth moves.
QColor groundFor(const QColor& text, const QColor& ground, double aim = kSmallText);

} // namespace TextContrast
