#pragma once

#include "Views/MainWindow/Shell/ThemeShell.h"

#include <QPointer>

class AppState;
class MainWindowLayout;
class QAction;
class QHBoxLayout;
class QSplitter;
class QToolBar;
class QVBoxLayout;
class SidebarResizeHandle;

// The Classic look: the desktop's own title bar, a fixed toolbar (sidebar,
// back, information panel), the header while browsing, the sidebar with its
// resize handle, the browser (or viewer, or comparison) beside the
// information panel in a splitter, a divider and the status row.
class ClassicShell : public ThemeShell {
    Q_OBJECT
public:
    static constexpr int browserMinWidth = 360;
    static constexpr int infoPanelMinWidth = 180;
    static constexpr int infoPanelIdealWidth = 200;
    static constexpr int infoPanelMaxWidth = 280;

    ClassicShell(AppState& state, MainWindowLayout& layout, QWidget* parent = nullptr);

    ThemeKind kind() const override { return ThemeKind::classic; }
    void adopt(const BuiltPanes& panes) override;

    // For tests and the content view.
    QToolBar* toolBar() const { return m_toolBar; }
    QSplitter* splitter() const { return m_splitter; }
    SidebarResizeHandle* resizeHandle() const { return m_handle; }
    QAction* sidebarAction() const { return m_sidebarAction; }
    QAction* backAction() const { return m_backAction; }
    QAction* infoPanelAction() const { return m_infoAction; }

protected:
    QList<QWidget*> tabRegions() const override;
    bool event(QEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();
    void refreshSymbols();

    AppState& m_state;
    MainWindowLayout& m_layout;
    BuiltPanes m_panes;
    bool m_refreshQueued = false;

    QToolBar* m_toolBar = nullptr;
    QAction* m_sidebarAction = nullptr;
    QAction* m_backAction = nullptr;
    QAction* m_spacerAction = nullptr;
    QAction* m_infoAction = nullptr;
    QWidget* m_headerSlot = nullptr;
    QVBoxLayout* m_headerLayout = nullptr;
    QWidget* m_sidebarSlot = nullptr;
    QVBoxLayout* m_sidebarLayout = nullptr;
    SidebarResizeHandle* m_handle = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_contentArea = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_infoSlot = nullptr;
    QVBoxLayout* m_infoLayout = nullptr;
    QWidget* m_statusSlot = nullptr;
    QVBoxLayout* m_statusLayout = nullptr;
};
