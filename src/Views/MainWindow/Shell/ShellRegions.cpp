/*
 * Sets widget geometry by hand: place() takes the side regions off a row and returns the rest,
 * while placeColumn() works from the column's current size, so the column must be sized first.
 */
#include "Views/MainWindow/Shell/ShellRegions.h"

#include <QWidget>

#include <algorithm>

namespace {

bool isShown(const QWidget* widget)
{
    // Asked relative to the parent, so a region counts even before its window is on screen.
    return widget && widget->isVisibleTo(widget->parentWidget());
}

} // namespace

QRect ShellRegions::place(const QRect& row) const
{
    int left = row.left();
    if (isShown(sidebar)) {
        sidebar->setGeometry(left, row.top(), sidebarWidth, row.height());
        if (handle) {
            // The grab strip may be wider than the gap; it stays centred on it.
            const int grab = std::max(handleGap, handle->minimumWidth());
            handle->setGeometry(left + sidebarWidth + (handleGap - grab) / 2, row.top(), grab, row.height());
        }
        left += sidebarWidth + handleGap;
    }
    // One past the last pixel, where QRect::right() would be one less.
    int right = row.left() + row.width();
    if (isShown(info)) {
        // With reserve 400 and limits 180 and 280, 620 free gives 220, but 500 gives 180 and cuts
        // into the reserve.
        const int w = std::clamp(right - left - contentReserve, infoMinimum, infoIdeal);
        info->setGeometry(right - w, row.top(), w, row.height());
        right -= w + infoGap;
    }
    return {left, row.top(), std::max(0, right - left), row.height()};
}

void ShellRegions::placeColumn(QWidget* column, const BuiltPanes& panes, QWidget* bar, int barHeight, int padding)
{
    const int width = column->width();
    if (bar)
        bar->setGeometry(0, 0, width, barHeight);
    const int top = bar ? barHeight : 0;
    const QRect content(padding, top, std::max(0, width - 2 * padding), std::max(0, column->height() - top));
    for (QWidget* pane : {panes.browser.data(), panes.viewer.data(), panes.compare.data()}) {
        // Geometry is in the parent's coordinates, so a pane held elsewhere is skipped.
        if (pane && pane->parentWidget() == column)
            pane->setGeometry(content);
    }
    if (panes.viewer)
        panes.viewer->raise();
    if (panes.compare)
        panes.compare->raise();
}
