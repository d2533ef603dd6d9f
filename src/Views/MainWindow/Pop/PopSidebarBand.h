#pragma once

#include "Views/MainWindow/Sidebar/SidebarColumn.h"

// The Pop sidebar's deep blue band: the brand row (the window icon 24 × 24
// and "LUMVEX" in white 18-px black type, 40 from the top; dragging it
// moves the window) over the sidebar pane, which draws its rows in the
// Pop style on the band.
class PopSidebarBand : public SidebarColumn {
    Q_OBJECT
public:
    static constexpr int brandLeading = 14;
    static constexpr int brandTop = 40;
    static constexpr int brandBottom = 6;
    static constexpr int iconSide = 24;
    static constexpr int brandSpacing = 8;
    static constexpr qreal brandPixels = 18;
    static constexpr qreal brandTracking = 0.6;

    explicit PopSidebarBand(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
