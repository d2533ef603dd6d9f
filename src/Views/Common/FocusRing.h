#pragma once

#include "App/Theme/FocusRingLook.h"

#include <QPainterPath>
#include <QRectF>

#include <optional>

class QPainter;
class QWidget;

// The one keyboard focus mark of the application: a band in the accent
// colour with a thin line inside it (FocusRingLook), drawn inside an outline
// so a control sized to its shape needs no extra room. The themed shells'
// controls, the viewer's ring layer, the canvas and the style's focus frame
// all draw it here.
namespace FocusRing {

// The colours for `widget` over `around`; without one, over the surface
// `widget` sits on (surfaceOf).
FocusRingLook::Colors colors(const QWidget* widget, std::optional<QColor> around = std::nullopt);
// The colour around `widget`: the nearest ancestor that fills its own
// background, else its window's.
QColor surfaceOf(const QWidget* widget);

// Draws the ring along the inside of `shape`, in `widget`'s colours,
// whoever has the focus (a layer that rings another control).
void draw(QPainter& painter, const QWidget* widget, const QPainterPath& shape,
          std::optional<QColor> around = std::nullopt);
// The same along a rounded rectangle; a radius of half the height or more
// makes a capsule, 0 a plain rectangle.
void draw(QPainter& painter, const QWidget* widget, const QRectF& rect, qreal radius,
          std::optional<QColor> around = std::nullopt);

// Paints the ring along `shape` (widget coordinates) while `widget` has focus.
void paint(QPainter& painter, const QWidget* widget, const QPainterPath& shape);
// The same along a rounded rectangle.
void paint(QPainter& painter, const QWidget* widget, const QRectF& rect, qreal radius);

} // namespace FocusRing
