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

// `text` (made opaque over `ground`) moved toward `toward`, a colour that
// reads on `ground`, until it reads at `aim`; unchanged when it already
// does. A dim text (a placeholder) stays as dim as it may.
QColor textFor(const QColor& text, const QColor& ground, const QColor& toward, double aim = kSmallText);

} // namespace TextContrast
