#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

class QPainter;
class QWidget;

// What the Pop controls share: type at the design's pixel sizes, capsules
// and circles, outlines stroked inside the shape and hard offset shadows.
namespace PopStyle {

// `base` at `pixels` (fractional sizes through points) and `weight`
// (bold 700, heavy and black 900).
QFont font(const QFont& base, qreal pixels, QFont::Weight weight = QFont::Normal);

QPainterPath capsule(const QRectF& rect);

// Strokes `rect`'s capsule (or circle when square) inside its bounds: the
// path inset by half the pen width, so the outline never enlarges it.
void strokeCapsuleInside(QPainter& painter, const QRectF& rect, const QColor& color, qreal width);

// Whether `pos` (widget pixels) lies in the capsule filling `rect`.
bool capsuleContains(const QRectF& rect, const QPoint& pos);

// A hard shadow: the capsule moved by (2, 2), no blur.
inline constexpr qreal shadowOffset = 2;

// The symbol `name` in `color`, `side` pixels square, centred in `box`.
// Each name, size, colour and pixel ratio is drawn once and kept.
void paintSymbol(QPainter& painter, const QString& name, const QRectF& box, int side, const QColor& color);

// `color` at `alpha` times its own alpha.
QColor withAlpha(QColor color, qreal alpha);

} // namespace PopStyle
