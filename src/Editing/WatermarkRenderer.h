#pragma once

#include "Models/WatermarkSettings.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Where a watermark layer lands on a picture of W × H pixels (y growing
// downwards), how large it is, how it is turned and how transparent; the
// exporters, batch processing and the editor canvas all draw through here,
// so what is placed on screen is what the file gets. Stateless; any thread.
namespace WatermarkRenderer {

// Paints `layers` in list order (later ones on top) onto `image` in place.
// Logos are read from their files on each call, upright. Layers that cannot
// be drawn (blank text, a size of 0 or less, a missing or unreadable logo,
// numbers that are not finite) are left out. An empty list, an empty picture
// or one QPainter cannot paint on (indexed, mono) is left unchanged, and so
// is the picture's resolution. Large pictures are painted in bands on a few
// threads of their own.
void apply(QImage& image, const QList<WatermarkLayer>& layers);

// One layer onto a surface that stands for a W × H picture (the canvas
// scales its painter to its preview). `logo` holds an image layer's pixels
// (any resolution; it is stretched to the box); a null logo draws nothing.
// `logoAspect` (height ÷ width) sizes the box when given, else the logo's
// own pixels do. Font sizes and box sides are capped at four times the
// picture's longer side. The painter's state is restored afterwards.
void drawLayer(QPainter& painter, const WatermarkLayer& layer, double W, double H, const QImage& logo,
               std::optional<double> logoAspect = std::nullopt);

// A text layer's font, sized for a picture H pixels high; capped, and made
// smaller still when its line would be longer than the cap.
QFont textFont(const WatermarkLayer& layer, double W, double H);

// The glyph outline of a text layer's line from a baseline at y = 0 (y
// down): its size is the layer's box. Empty for blank text.
QRectF textGlyphBox(const WatermarkLayer& layer, double W, double H);

// The box of an image layer: sizePercent of W wide, `aspect` × that high,
// capped. Nothing when it would not be drawn.
std::optional<QSizeF> logoBoxSize(const WatermarkLayer& layer, double W, double H, double aspect);

// The top-left corner of the unturned box of `size` placed by the layer's
// anchor and margins (a central axis ignores its margin).
QPointF boxOrigin(const WatermarkLayer& layer, double W, double H, QSizeF size);

// The text colour, opaque (white for a malformed text).
QColor textColor(const WatermarkLayer& layer);

} // namespace WatermarkRenderer
