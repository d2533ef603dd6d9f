#pragma once

#include <QBrush>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRectF>

#include <functional>

class QPainter;

// Fills and images drawn in bands of at most `bandRows` device rows. Under a
// clip of several rectangles the raster engine blends row by row and hands
// anything taller than 96 rows to its thread pool, then waits for it: longer
// than the work itself on a busy machine.
namespace BandedPainting {

constexpr int bandRows = 64;

// `rect` in the painter's logical coordinates; `dpr` is the device's.
void fillInBands(QPainter& painter, const QRect& rect, const QBrush& brush, qreal dpr = 1);

// Draws `image` unscaled (its own device pixel ratio maps it to the device)
// with its top left at `at`.
void drawInBands(QPainter& painter, QPoint at, const QImage& image);
void drawInBands(QPainter& painter, QPoint at, const QPixmap& pixmap);

// Draws the part of `image` (placed at the origin, at its own pixel ratio)
// that lies inside `rect`.
void drawPartInBands(QPainter& painter, const QRect& rect, const QImage& image);

// Draws `source` of `image` stretched over `target`, showing only the part
// inside `clip` (logical coordinates), band by band. Every band samples the
// same mapping, so bands and separate exposures meet without seams.
void drawScaledInBands(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source,
                       const QRect& clip, qreal dpr);

// Runs `paint` once per band of `rect` (logical coordinates), the painter
// clipped to the band. An antialiased outline puts several spans on a row,
// so shapes take `deviceRows` well under bandRows.
void paintInBands(QPainter& painter, const QRect& rect, qreal dpr, const std::function<void()>& paint,
                  int deviceRows = bandRows);

} // namespace BandedPainting
