#pragma once

#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/MainWindow/Shell/ThemeShell.h"

#include "Views/Common/CoalescedCall.h"

#include <QPointer>

class ActionDock;
class AppState;
class AuroraBackground;
class AuroraContentHeader;
class AuroraInfoCard;
class AuroraScrollBars;
class AuroraSidebarPanel;
class AuroraViewerBar;
class AuroraViewerStatus;
class MainWindowLayout;
class SidebarResizeHandle;
class WindowButtons;

// The Aurora look: over a glowing backdrop, a glass sidebar panel, a rounded
// content panel (the Aurora header while browsing, else the viewer bar, over
// the browser, the viewer or the comparison, with the action dock at its
// bottom) and the information card, 6 from the window's edges. The window
// has no title bar; the margins, gaps, brand row and empty bars move it.
class AuroraShell : public ThemeShell {
    Q_OBJECT
public:
    static constexpr int margin = 6;
    static constexpr int handleWidth = 8;
    static constexpr int cardGap = 8;
    static constexpr qreal panelRadius = 16;
    static constexpr int browserPadding = 6;
    // Room for the window buttons before the bars' controls while the sidebar is hidden.
    static constexpr int buttonsRoom = 62;
    static constexpr int bottomInset = 64;

    // What the content view registers for ThemeKind::aurora. It makes no
    // shell when the context has no main window (the header and the dock
    // need its menu commands): the content view then shows Classic.
    static ContentView::ShellMaker maker();

    ThemeKind kind() const override { return ThemeKind::aurora; }
    void adopt(const BuiltPanes& panes) override;

    AuroraBackground* background() const { return m_background; }
    AuroraSidebarPanel* sidebarPanel() const { return m_sidebarPanel; }
    SidebarResizeHandle* resizeHandle() const { return m_handle; }
    QWidget* contentPanel() const { return m_panel; }
    AuroraContentHeader* header() const { return m_header; }
    AuroraViewerBar* viewerBar() const { return m_viewerBar; }
    ActionDock* dock() const { return m_dock; }
    // The status capsule over the viewer and the comparison.
    AuroraViewerStatus* viewerStatus() const { return m_viewerStatus; }
    AuroraInfoCard* infoCard() const { return m_card; }
    WindowButtons* windowButtons() const { return m_buttons; }
    AuroraScrollBars* scrollBars() const { return m_scrollBars; }

    // Lays the regions out now instead of on the next turn.
    void refreshNow();

protected:
    void resizeEvent(QResizeEvent* event) override;
    QList<QWidget*> tabRegions() const override;

private:
    AuroraShell(const PaneContext& context, QWidget* parent);
    void relayout();

    AppState& m_state;
    MainWindowLayout& m_layout;
    BuiltPanes m_panes;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};

    AuroraBackground* m_background = nullptr;
    AuroraSidebarPanel* m_sidebarPanel = nullptr;
    SidebarResizeHandle* m_handle = nullptr;
    QWidget* m_panel = nullptr;
    AuroraContentHeader* m_header = nullptr;
    AuroraViewerBar* m_viewerBar = nullptr;
    ActionDock* m_dock = nullptr;
    AuroraViewerStatus* m_viewerStatus = nullptr;
    AuroraInfoCard* m_card = nullptr;
    WindowButtons* m_buttons = nullptr;
    AuroraScrollBars* m_scrollBars = nullptr;
    QList<QWidget*> m_corners;
};
