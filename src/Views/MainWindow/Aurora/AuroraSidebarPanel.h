#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// The Aurora sidebar panel: a glass rounded rectangle holding the brand row
// (the application's icon and "Lumvex", 34 below the top so the window
// buttons keep their room; dragging it moves the window) over the sidebar
// pane, which fills the rest. The glass is drawn by the shell's backdrop.
class AuroraSidebarPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 14;
    static constexpr int brandTop = 34;

    explicit AuroraSidebarPanel(QWidget* parent = nullptr);

    // Moves the sidebar pane in (none: only the brand row).
    void setSidebar(QWidget* sidebar);
    QWidget* sidebar() const { return m_sidebar; }
    QWidget* brandRow() const { return m_brand; }

private:
    QWidget* m_brand = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_sidebar;
};
