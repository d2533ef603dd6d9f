/*
 * Computes a star's outline from a rectangle, walking once round its centre.
 */
#include "App/Theme/PopGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace PopGeometry {

QPolygonF starburst(const QRectF& rect, int points, double innerRatio)
{
    QPolygonF polygon;
    if (points <= 0)
        return polygon;
    const int n = 2 * points;
    const QPointF centre = rect.center();
    const double outer = std::min(rect.width(), rect.height()) / 2;
    const double inner = outer * innerRatio;
    polygon.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Less a quarter turn, vertex 0 points straight up, as y grows downwards. With 5 points n
        // is 10, so vertices are 36 degrees apart and vertex 1 lies at -54 degrees.
        const double angle = double(i) / n * 2 * std::numbers::pi - std::numbers::pi / 2;
        const double radius = i % 2 == 0 ? outer : inner;
        polygon << QPointF(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
    }
    return polygon;
}

} // namespace PopGeometry
