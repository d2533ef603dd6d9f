/*
 * Puts together the Clay window around panes it does not make itself. The constructor creates the
 * top bar, handle, column, header, pill and information panel; adopt() then takes in the sidebar,
 * browser, viewer and comparison and moves them under the shell or its column. Changes of state
 * lead to refreshNow(), which decides what is visible and ends in relayout(), where positions are
 * set by hand. The shell also links the browser's folder tiles to the shared previews, through a
 * set of live tiles that it owns together with them.
 */
#include "Views/MainWindow/Clay/ClayShell.h"

#include "App/AppNotifications.h"
#include "App/SettingsManager.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/State/AppState.h"
#include "App/Theme/ClayFolderPreviews.h"
#include "App/Theme/ClayPalette.h"
#include "Views/Common/WindowChrome.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ImageListView.h"
#include "Views/MainWindow/Clay/ClayChrome.h"
#include "Views/MainWindow/Clay/ClayContentHeader.h"
#include "Views/MainWindow/Clay/ClayFolderTile.h"
#include "Views/MainWindow/Clay/ClayInfoPanel.h"
#include "Views/MainWindow/Clay/ClayStatusPill.h"
#include "Views/MainWindow/Clay/ClaySurface.h"
#include "Views/MainWindow/Clay/ClayTopBar.h"
#include "Views/MainWindow/Shell/MainWindow.h"
#include "Views/MainWindow/Shell/ShellRegions.h"
#include "Views/MainWindow/Shell/ThemeShellSetup.h"
#include "Views/MainWindow/Shell/ViewerStatusCapsule.h"
#include "Views/MainWindow/Sidebar/SidebarResizeHandle.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include <QPainter>

namespace {

// The content column's base ground.
class Column : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ClayPalette::base(clayIsDark(this)));
    }
};

} // namespace

ContentView::ShellMaker ClayShell::maker()
{
    return ThemeShellSetup::maker(
        [](const PaneContext& context, QWidget* parent) -> ThemeShell* { return new ClayShell(context, parent); });
}

ClayShell::ClayShell(const PaneContext& context, QWidget* parent)
    : ThemeShell(parent)
    , m_state(context.state)
    , m_layout(context.layout)
    , m_tiles(std::make_shared<ClayFolderTiles>())
{
    const ThemeShellSetup setup(context);
    MainWindow* window = setup.window;
    const DisplaySettingsPopover::Environment& env = setup.env;
    const CommandBarModel::Panes& panes = setup.panes;
    const CommandBarModel commands(m_state, window->commands(), panes);

    // The window's title bar goes while this shell is shown.
    new WindowChromeConfigurator(true, this);

    m_topBar = new ClayTopBar(env, panes, commands, this);
    // The colour comes from a callback that is given the widget, so it can be worked out from that
    // widget's light or dark state when needed.
    m_handle = new SidebarResizeHandle(
        m_layout, [](const QWidget* w) { return ClayPalette::lowEdge(clayIsDark(w)); }, handleWidth, this);
    m_column = new Column(this);
    m_header = new ClayContentHeader(m_state, window->commands(), commands, m_column);
    m_pill = new ClayStatusPill(m_state, m_column);
    m_info = ContentView::reuseInfoPanel<ClayInfoPanel>(this, [this] { return new ClayInfoPanel(m_state, this); });
    m_buttons = new WindowButtons(this);
    m_buttons->setVerticalCentre(ClayTopBar::barHeight / 2);
    m_chrome = new ClayChrome(this);
    m_chrome->applyToScrollBars(m_info);

    // The previews read the network setting of this window's settings store.
    QPointer<SettingsManager> settings = context.settings;
    // The shared previews hold this callback and can outlive the window. The QPointer turns null
    // once the settings store is deleted, and the shared settings answer from then on.
    ClayFolderPreviews::shared().setAllowsNetwork([settings] {
        return settings ? settings->clayFolderPreviewOnNetwork() : SettingsManager::shared().clayFolderPreviewOnNetwork();
    });
    // Weak, so the connection is not another owner: the shell and the live tiles decide how long
    // the set stays.
    std::weak_ptr<ClayFolderTiles> tiles = m_tiles;
    connect(&AppNotifications::instance(), &AppNotifications::clayFolderPreviewsDidReset, this, [tiles] {
        if (const auto live = tiles.lock())
            live->reload();
    });
    // Work for the folder left behind stops; in an album there is none.
    connect(&m_state, &AppState::currentFolderChanged, this,
            [this] { ClayFolderPreviews::shared().cancelRequests(m_state.currentFolder()); });

    scheduleOnLayoutChanges(m_state, m_layout, [this] { m_refresh.schedule(); });
    connect(&m_state, &AppState::statusMessageChanged, this, [this] { m_refresh.schedule(); });
    // Runs before adopt(), so m_panes is still empty here and the helpers are given null panes;
    // adopt() repeats it with the real ones.
    refreshNow();
}

// The cast gives null when there is no browser or it is of another class, and then there is no
// decoration to take back.
ClayShell::~ClayShell()
{
    // The grid outlives the shell: its folders get their icons back.
    if (auto* browser = qobject_cast<BrowserCoreView*>(m_panes.browser.data()))
        browser->setFolderDecoration({});
}

void ClayShell::adopt(const BuiltPanes& panes)
{
    // Stored first, because the refreshNow() at the end works from m_panes and not from the
    // argument.
    m_panes = panes;
    if (auto* sidebar = qobject_cast<SidebarView*>(panes.sidebar.data()))
        sidebar->setStyle(SidebarStyle::aurora);
    if (auto* browser = qobject_cast<BrowserCoreView*>(panes.browser.data())) {
        browser->setBottomInset(0);
        browser->setFolderDecoration(ClayFolderTile::factory(ClayFolderPreviews::shared(), m_tiles));
        if (ImageListView* list = browser->listView())
            m_chrome->applyToTable(list->table());
    }
    m_chrome->applyToScrollBars(panes.browser);
    m_chrome->applyToScrollBars(panes.sidebar);
    // Qt hides a widget when it is given a parent, so panes already in place are left alone;
    // refreshNow() below shows the moved ones that belong on screen.
    if (panes.sidebar && panes.sidebar->parentWidget() != this)
        panes.sidebar->setParent(this);
    for (QWidget* pane : {panes.browser.data(), panes.viewer.data(), panes.compare.data()}) {
        if (pane && pane->parentWidget() != m_column)
            pane->setParent(m_column);
    }
    if (panes.viewer) {
        // Lets eventFilter() see the bars move or change size. Adopting the same viewer again is
        // harmless, since Qt does not install one filter twice on an object.
        for (QWidget* bar : ViewerStatusCapsule::bottomBars(panes.viewer))
            bar->installEventFilter(this);
    }
    refreshNow();
}

void ClayShell::resizeEvent(QResizeEvent* event)
{
    ThemeShell::resizeEvent(event);
    // No layout manager places the children, so each resize has to do it here.
    relayout();
}

void ClayShell::paintEvent(QPaintEvent*)
{
    // The side ground: under the sidebar, which is clear.
    QPainter painter(this);
    painter.fillRect(rect(), ClayPalette::side(clayIsDark(this)));
}

void ClayShell::refreshNow()
{
    // Both images can be set at once, and browsing needs both to be absent. The header and the top
    // bar's browsing state follow that combined answer.
    const bool comparing = m_state.compareImages().has_value();
    const bool viewing = m_state.viewerImage().has_value();
    const bool browsing = !comparing && !viewing;
    const bool sidebar = m_layout.isSidebarVisible();

    m_topBar->setBrowsing(browsing);
    setShown(m_panes.sidebar, sidebar);
    setShown(m_handle, sidebar);
    setShown(m_header, browsing);
    showContentPanes(m_panes, comparing, viewing);
    // Editing an image hides the panel without touching the user's setting, so it comes back when
    // editing ends.
    setShown(m_info, m_state.isInfoPanelVisible() && !m_state.isEditingImage());
    // Must come after the visibility changes: relayout() asks whether the header is visible to
    // choose the column's arrangement.
    relayout();
}

QList<QWidget*> ClayShell::tabRegions() const
{
    // The window buttons and the top bar across the window, the sidebar,
    // the column's header over the panes and its status pill, the panel.
    return {m_buttons,     m_topBar,       m_panes.sidebar, m_header, m_panes.browser,
            m_panes.viewer, m_panes.compare, m_pill,         m_info};
}

void ClayShell::placePill()
{
    // Over the viewer or the comparison the pill floats above their bars.
    QRect area = m_column->rect();
    // The comparison is asked first, and the first visible pane settles it. isVisibleTo() judges
    // within the column, so this also works before the window is shown.
    for (QWidget* pane : {m_panes.compare.data(), m_panes.viewer.data()}) {
        if (pane && pane->isVisibleTo(m_column)) {
            // The bottom of a QRect is its last row. In a column 600 high it is 599; with the pane
            // at y 0 and its controls starting at 540 it becomes 539, the row just above them. The
            // minimum keeps the area inside the column.
            area.setBottom(std::min(area.bottom(), pane->y() + ViewerStatusCapsule::controlsTop(pane) - 1));
            break;
        }
    }
    m_pill->place(area);
}

bool ClayShell::eventFilter(QObject* watched, QEvent* event)
{
    // The viewer's bars change with the file (a video's is taller) and the
    // editing modes.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        // A hidden pill can wait, as relayout() places it in any case.
        if (m_pill->isVisible())
            placePill();
        break;
    default:
        break;
    }
    // The event is watched, not consumed: the result is the base class's, so the bars still handle
    // their own changes.
    return ThemeShell::eventFilter(watched, event);
}

void ClayShell::relayout()
{
    const QRect area = rect();
    const int barHeight = ClayTopBar::barHeight;
    m_topBar->setGeometry(0, 0, area.width(), barHeight);
    ShellRegions regions;
    regions.sidebar = m_panes.sidebar;
    regions.sidebarWidth = qRound(m_layout.sidebarWidth());
    regions.handle = m_handle;
    regions.handleGap = handleWidth;
    regions.info = m_info;
    regions.infoMinimum = ClayInfoPanel::minimumWidth;
    regions.infoIdeal = ClayInfoPanel::idealWidth;
    regions.contentReserve = columnRoom;
    // A window shorter than the bar would give a negative height; it is held at 0.
    const QRect column = regions.place(QRect(0, barHeight, area.width(), std::max(0, area.height() - barHeight)));
    m_column->setGeometry(column);

    // While browsing, the header takes its preferred height and the panes are padded; otherwise
    // they get the whole column, edge to edge.
    if (m_header->isVisibleTo(m_column))
        ShellRegions::placeColumn(m_column, m_panes, m_header, m_header->preferredHeight(), browserPadding);
    else
        ShellRegions::placeColumn(m_column, m_panes, nullptr, 0, 0);
    // After the panes are placed, because placePill() reads their position and that of their bars.
    placePill();
    // Adopted panes join their parent on top of its older children, so the overlays are raised
    // again each time: the pill within the column, the handle over the column's edge.
    m_pill->raise();
    m_handle->raise();
    const QSize buttons(WindowButtons::roomWidth, barHeight);
    // The top bar spans the full width, so the window buttons lie over its left end and must be
    // raised above it to be seen and clicked.
    m_buttons->setGeometry(0, 0, buttons.width(), buttons.height());
    m_buttons->raise();
}
