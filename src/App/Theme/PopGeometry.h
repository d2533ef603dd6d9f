#pragma once

#include <QPolygonF>
#include <QRectF>
#include <QTransform>

// Shapes of the Pop stickers, in the widget's top-down coordinates.
namespace PopGeometry {

// A star of `points` tips: 2 × points vertices alternating between the
// outer radius (half the shorter side, centred in `rect`) and the inner one
// (outer × innerRatio), the first straight above the centre, running
// clockwise on screen. Empty for no points.
QPolygonF starburst(const QRectF& rect, int points, double innerRatio);

// How a slanted tag is drawn: its top edge 3 to the right, each lower line
// 0.14 further left per unit of height, so the block leans right.
inline QTransform slant()
{
    return QTransform(1, 0, -0.14, 1, 3, 0);
}

} // namespace PopGeometry
