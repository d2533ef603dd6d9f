#pragma once

#include "Views/Common/CoalescedCall.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/MainWindow/Shell/ThemeShell.h"

class AppState;
class CapsuleScrollBars;
class MainWindowLayout;
class PopContentHeader;
class PopInfoPanel;
class PopSidebarBand;
class PopViewerBar;
class PopViewerStatus;
class SidebarResizeHandle;
class WindowButtons;

// The Pop look: side by side and edge to edge, the blue sidebar band (with
// a clear 1-px resize handle), the content column (the Pop header over the
// browser on the cream ground while browsing, else the viewer bar over the
// viewer or the comparison on the dark stage) and the information panel
// (180 … 236 wide). The window has no title bar; its buttons sit in a 66-px
// room at the top left, in the light-on-dark look over the band and the
// stage.
class PopShell : public ThemeShell {
    Q_OBJECT
public:
    static constexpr int handleWidth = 1;
    // Room for the window buttons before the bars' controls while the sidebar is hidden.
    static constexpr int buttonsRoom = 66;
    static constexpr int buttonsCentre = 25;
    // The content column keeps at least this much before the panel narrows below its ideal width.
    static constexpr int contentReserve = 480;

    // What the content view registers for ThemeKind::pop. It makes no
    // shell when the context has no main window (the header needs its menu
    // commands): the content view then shows Classic.
    static ContentView::ShellMaker maker();

    ThemeKind kind() const override { return ThemeKind::pop; }
    void adopt(const BuiltPanes& panes) override;

    PopSidebarBand* band() const { return m_band; }
    SidebarResizeHandle* resizeHandle() const { return m_handle; }
    QWidget* contentColumn() const { return m_column; }
    PopContentHeader* header() const { return m_header; }
    PopViewerBar* viewerBar() const { return m_viewerBar; }
    // The status capsule over the viewer and the comparison.
    PopViewerStatus* viewerStatus() const { return m_viewerStatus; }
    PopInfoPanel* infoPanel() const { return m_panel; }
    WindowButtons* windowButtons() const { return m_buttons; }
    CapsuleScrollBars* scrollBars() const { return m_scrollBars; }
    // Whether the window buttons lie on a dark ground now (band or stage).
    bool buttonsOnDark() const;

    void refreshNow();

protected:
    void resizeEvent(QResizeEvent* event) override;
    QList<QWidget*> tabRegions() const override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    PopShell(const PaneContext& context, QWidget* parent);
    void relayout();
    void restyleButtons();

    AppState& m_state;
    MainWindowLayout& m_layout;
    BuiltPanes m_panes;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};

    PopSidebarBand* m_band = nullptr;
    SidebarResizeHandle* m_handle = nullptr;
    QWidget* m_column = nullptr;
    PopContentHeader* m_header = nullptr;
    PopViewerBar* m_viewerBar = nullptr;
    PopViewerStatus* m_viewerStatus = nullptr;
    PopInfoPanel* m_panel = nullptr;
    WindowButtons* m_buttons = nullptr;
    CapsuleScrollBars* m_scrollBars = nullptr;
};
