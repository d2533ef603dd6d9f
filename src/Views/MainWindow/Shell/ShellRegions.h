#pragma once

#include "Views/MainWindow/Shell/ShellPanes.h"

#include <QRect>

class QWidget;

// The regions a themed shell lays side by side in a row: the sidebar column
// with its resize handle's grab strip centred on the gap after it, the
// content column, and the information panel at the trailing end, which
// narrows towards its minimum rather than leave the content column less
// than its reserve. Hidden regions take no room. Each shell gives its own
// numbers.
struct ShellRegions {
    QWidget* sidebar = nullptr;
    int sidebarWidth = 0;
    QWidget* handle = nullptr;
    int handleGap = 0;
    QWidget* info = nullptr;
    int infoMinimum = 0;
    int infoIdeal = 0;
    int infoGap = 0;
    int contentReserve = 0;

    // Places the sidebar, its handle and the information panel in `row`;
    // returns the content column's rectangle.
    QRect place(const QRect& row) const;

    // Lays out a content column: `bar` (none: nothing) `barHeight` high
    // across its top and, under it and `padding` in from the sides, the
    // content panes it holds, the viewer over the browser and the comparison
    // over both.
    static void placeColumn(QWidget* column, const BuiltPanes& panes, QWidget* bar, int barHeight, int padding);
};
