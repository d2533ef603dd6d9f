#pragma once

#include <QPainterPath>
#include <QRectF>

// The selected Pop row's background: a pill rounded on the leading end and
// square on the trailing end, as if bitten off by the sidebar's edge.
struct PopBitePill {
    // From the top-right corner to (left + h/2, top), a half circle of
    // radius h/2 round the leading end, to the bottom-right corner, closed.
    static QPainterPath path(const QRectF& rect);
};
