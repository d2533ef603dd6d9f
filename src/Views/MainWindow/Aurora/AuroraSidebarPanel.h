#pragma once

#include "Views/MainWindow/Sidebar/SidebarColumn.h"

// The Aurora sidebar panel: a glass rounded rectangle holding the brand row
// (the application's icon and "Lumvex", 34 below the top so the window
// buttons keep their room; dragging it moves the window) over the sidebar
// pane, which fills the rest. The glass is drawn by the shell's backdrop.
class AuroraSidebarPanel : public SidebarColumn {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 14;
    static constexpr int brandTop = 34;

    explicit AuroraSidebarPanel(QWidget* parent = nullptr);
};
