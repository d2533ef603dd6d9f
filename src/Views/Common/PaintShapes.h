#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>

// Shapes and tints the themes' surfaces, tiles and rows paint with.
namespace PaintShapes {

// A rectangle with round corners; a radius past half the shorter side gives a
// capsule, never elliptic corners.
inline QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    const qreal r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    return path;
}

// `color` with its alpha scaled by `opacity`.
inline QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace PaintShapes
