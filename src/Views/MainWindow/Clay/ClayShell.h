#pragma once

#include "Views/Common/CoalescedCall.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/MainWindow/Shell/ThemeShell.h"

#include <QPointer>

#include <memory>

class AppState;
class ClayChrome;
class ClayContentHeader;
class ClayInfoPanel;
class ClayStatusPill;
class ClayTopBar;
class MainWindowLayout;
class SidebarResizeHandle;
class WindowButtons;
struct ClayFolderTiles;

// The Clay look: a full-width top bar over a row of the sidebar on the side
// ground with its 1-px handle, the content column (the Clay header over the
// browser while browsing, else the viewer or the comparison, with the status
// pill at its bottom) on the base ground, and the information panel. The
// window has no title bar; its buttons sit in the bar's leading room. Folder
// cells of the grid show Clay folder tiles while this shell is shown.
class ClayShell : public ThemeShell {
    Q_OBJECT
public:
    static constexpr int browserPadding = 6;
    static constexpr int handleWidth = 1;
    // The column keeps at least this before the information panel narrows.
    static constexpr int columnRoom = 320;

    // What the content view registers for ThemeKind::clay. It makes no
    // shell when the context has no main window (the bars need its menu
    // commands): the content view then shows Classic.
    static ContentView::ShellMaker maker();
    ~ClayShell() override;

    ThemeKind kind() const override { return ThemeKind::clay; }
    void adopt(const BuiltPanes& panes) override;

    ClayTopBar* topBar() const { return m_topBar; }
    ClayContentHeader* header() const { return m_header; }
    ClayInfoPanel* infoPanel() const { return m_info; }
    ClayStatusPill* statusPill() const { return m_pill; }
    SidebarResizeHandle* resizeHandle() const { return m_handle; }
    QWidget* contentColumn() const { return m_column; }
    WindowButtons* windowButtons() const { return m_buttons; }
    ClayChrome* chrome() const { return m_chrome; }

    void refreshNow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QList<QWidget*> tabRegions() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ClayShell(const PaneContext& context, QWidget* parent);
    void relayout();
    // Over the column's bottom, or above the viewer's or comparison's bars.
    void placePill();

    AppState& m_state;
    MainWindowLayout& m_layout;
    BuiltPanes m_panes;
    CoalescedCall m_refresh{this, [this] { refreshNow(); }};
    std::shared_ptr<ClayFolderTiles> m_tiles;

    ClayTopBar* m_topBar = nullptr;
    SidebarResizeHandle* m_handle = nullptr;
    QWidget* m_column = nullptr;
    ClayContentHeader* m_header = nullptr;
    ClayStatusPill* m_pill = nullptr;
    ClayInfoPanel* m_info = nullptr;
    WindowButtons* m_buttons = nullptr;
    ClayChrome* m_chrome = nullptr;
};
