#pragma once

#include <QRect>
#include <QSize>

// Where the video player lays out its picture and its control bar. The bar
// floats at the foot of the player; the stage the picture is fitted into
// ends above it, whatever the picture's shape or turn, so no part of the
// picture ever lies under the bar. The stage keeps clear of the focus ring
// drawn along the player's edge too: the picture's own window would cover it.
namespace VideoStageGeometry {

struct Layout {
    QRect stage;    // where the picture may lie
    QRect controls; // the control bar
};

// `area` is the player's whole rectangle, `barHeight` the bar's height,
// `ring` the width of the focus ring along the edge.
Layout layout(const QRect& area, int barHeight, int ring);

// `picture` (as shown: turned, at its display aspect) fitted whole in
// `stage` and centred; empty for an empty picture or stage.
QRect fitted(const QRect& stage, const QSize& picture);

} // namespace VideoStageGeometry
