#pragma once

#include <QPainterPath>
#include <QRectF>

class QPainter;
class QWidget;

// The keyboard focus mark of the themed shells' own controls: a ring in the
// accent colour with a light inner edge, so it shows on a chip, on glass and
// on an accent fill alike. Drawn inside the control's outline: a control
// sized to its shape needs no extra room.
namespace FocusRing {

// Paints the ring along `shape` (widget coordinates) while `widget` has focus.
void paint(QPainter& painter, const QWidget* widget, const QPainterPath& shape);
// The same along a rounded rectangle; a radius of half the height or more
// makes a capsule.
void paint(QPainter& painter, const QWidget* widget, const QRectF& rect, qreal radius);

} // namespace FocusRing
