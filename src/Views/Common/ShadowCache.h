#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

// Soft shadows of rounded rectangles and capsules for every theme. Each
// shape is blurred once (libvips, sigma = blur radius / 2) into a nine-patch
// per corner radius, blur radius, colour and device pixel ratio; a repaint
// only stretches the cached pieces, whatever the shape's size.
namespace ShadowCache {

// The blurred shape in device pixels: the shape's rounded rectangle padded
// by `margin` on every side. A nine-patch's corners are `corner` square;
// its middle row and column are one pixel and stretch.
struct Patch {
    QImage image;    // premultiplied, the colour already applied
    int margin = 0;  // blur reach outside the shape
    int corner = 0;  // corner piece side (0: not a nine-patch, drawn whole)
};

// Paints the shadow of `shape` (logical coordinates; a radius of half the
// shorter side or more makes a capsule) moved by `offset`. Given `within`
// (the painter's clip, or inside it), pieces wholly outside it are skipped.
void paint(QPainter& painter, const QRectF& shape, qreal cornerRadius, qreal blurRadius, const QColor& colour,
           const QPointF& offset = {}, const QRectF& within = {});

// The nine-patch `paint` stretches for this radius, blur, colour and ratio.
const Patch& ninePatch(qreal cornerRadius, qreal blurRadius, const QColor& colour, qreal devicePixelRatio);

// How many blurred images are held; forgets them all (tests).
int cachedCount();
void clear();

} // namespace ShadowCache
