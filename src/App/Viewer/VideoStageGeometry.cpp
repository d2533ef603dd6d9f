/*
 * Splits the player's area into a control bar and the stage above it, then fits a picture into
 * that stage, with no state kept between the two calls.
 */
#include "App/Viewer/VideoStageGeometry.h"

#include <algorithm>

namespace VideoStageGeometry {

namespace {

constexpr int kBarMargin = 16;
constexpr int kBarMaxWidth = 720;
// Between the picture's lowest row and the bar's top.
constexpr int kBarGap = 8;

} // namespace

Layout layout(const QRect& area, int barHeight, int ring)
{
    Layout out;
    // An area 1000 wide gets the full 720; one 400 wide gets 368, and one narrower than both
    // margins gets 0, not a negative width.
    const int width = std::min(kBarMaxWidth, std::max(0, area.width() - 2 * kBarMargin));
    const int height = std::max(0, barHeight);
    out.controls = QRect(area.x() + (area.width() - width) / 2, area.y() + area.height() - kBarMargin - height, width,
                         height);
    const int inset = std::max(0, ring);
    // QRect's bottom is the last row inside it, so a bar top of 544 gives 536 here.
    const int bottom = out.controls.top() - kBarGap;
    out.stage = QRect(QPoint(area.left() + inset, area.top() + inset),
                      QPoint(area.right() - inset, std::min(bottom, area.bottom() - inset)));
    // In a small area the corners cross; the null rectangle then makes fitted return an empty one.
    if (!out.stage.isValid())
        out.stage = QRect();
    return out;
}

QRect fitted(const QRect& stage, const QSize& picture)
{
    if (stage.isEmpty() || picture.isEmpty())
        return {};
    QSize size = picture.scaled(stage.size(), Qt::KeepAspectRatio);
    // A sliver of a picture still shows as a line.
    size = size.expandedTo(QSize(1, 1));
    return QRect(QPoint(stage.x() + (stage.width() - size.width()) / 2,
                        stage.y() + (stage.height() - size.height()) / 2),
                 size);
}

} // namespace VideoStageGeometry
