#pragma once

#include "Views/MainWindow/Sidebar/SidebarBrandRow.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// A themed shell's sidebar column: the brand row over the sidebar pane,
// which fills the rest.
class SidebarColumn : public QWidget {
    Q_OBJECT
public:
    SidebarColumn(SidebarBrandRow::Look brand, QWidget* parent);

    // Moves the sidebar pane in (none: only the brand row).
    void setSidebar(QWidget* sidebar);
    QWidget* sidebar() const { return m_sidebar; }
    QWidget* brandRow() const { return m_brand; }

private:
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_brand = nullptr;
    QPointer<QWidget> m_sidebar;
};
