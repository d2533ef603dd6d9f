#pragma once

#include <QFont>

// The text styles of the design, in pixels: 13 body, 12 callout, 10 caption,
// 13 semibold headline, 22 title.
namespace TextStyle {

enum class Style { body, callout, caption, headline, title };

// `base` in the style's size and weight; the family stays the base's.
QFont font(Style style, const QFont& base);

// The base family in a fixed-pitch design at the style's size.
QFont monospaced(Style style, const QFont& base);

// `base` at `pixels` (in points at the screen's density when not whole) and
// `weight`.
QFont sized(const QFont& base, qreal pixels, QFont::Weight weight = QFont::Normal);

} // namespace TextStyle
