#pragma once

#include <QRectF>
#include <QSizeF>

// Where a picture lies when fitted into an area, aspect kept and centred on
// the area's background, never thinner than one device pixel on either side:
// a strip of 3 × 20000 pixels in a 300 × 200 frame is a line, not nothing.
namespace PictureFit {

// `picture` inside `area` (fit: all of it shows; fill: it covers the area).
// `devicePixelRatio` is the screen's device pixels per area unit. Empty
// when the picture or the area is.
QRectF letterboxed(QSizeF picture, const QRectF& area, double devicePixelRatio, bool fill = false);

// `rect` widened about its centre to at least one device pixel on each side.
QRectF atLeastOneDevicePixel(const QRectF& rect, double devicePixelRatio);

} // namespace PictureFit
