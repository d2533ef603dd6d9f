/*
 * Builds the Pop window's regions and keeps their visibility, ground and geometry in step with the
 * app state and the window layout. The constructor makes the shell's own widgets, adopt later
 * brings in the shared panes, and both end in refreshNow. State and layout changes reach
 * refreshNow through m_refresh. refreshNow decides what is shown and then calls relayout, which
 * reads those visibilities to choose the column's top bar, so that order matters. A resize runs
 * relayout alone, and theme or palette changes restyle the window buttons.
 */
#include "Views/MainWindow/Pop/PopShell.h"

#include "App/AppNotifications.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/State/AppState.h"
#include "App/Theme/PopPalette.h"
#include "Views/Common/CapsuleScrollBarStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WindowChrome.h"
#include "Views/Compare/CompareView.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Pop/PopContentHeader.h"
#include "Views/MainWindow/Pop/PopInfoPanel.h"
#include "Views/MainWindow/Pop/PopSidebarBand.h"
#include "Views/MainWindow/Pop/PopStyle.h"
#include "Views/MainWindow/Pop/PopViewerBar.h"
#include "Views/MainWindow/Pop/PopViewerStatus.h"
#include "Views/MainWindow/Shell/ShellRegions.h"
#include "Views/MainWindow/Shell/ThemeShellSetup.h"
#include "Views/MainWindow/Sidebar/SidebarResizeHandle.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include <QEvent>
#include <QPainter>

namespace {

// The content column's ground: cream while browsing, the stage otherwise.
class ContentColumn : public QWidget {
public:
    // Qt no longer clears the background first, so paintEvent has to cover the whole exposed
    // rectangle.
    explicit ContentColumn(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    void setStage(bool stage)
    {
        if (m_stage == stage)
            return;
        m_stage = stage;
        update();
    }
    bool isStage() const { return m_stage; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const bool dark = LumvexTheme::isDark(palette());
        painter.fillRect(event->rect(), m_stage ? PopPalette::stage(dark) : PopPalette::cream(dark));
    }

private:
    bool m_stage = false;
};

} // namespace

ContentView::ShellMaker PopShell::maker()
{
    // The constructor is private; a lambda inside this member may still call it.
    return ThemeShellSetup::maker(
        [](const PaneContext& context, QWidget* parent) -> ThemeShell* { return new PopShell(context, parent); });
}

PopShell::PopShell(const PaneContext& context, QWidget* parent)
    : ThemeShell(parent)
    , m_state(context.state)
    , m_layout(context.layout)
{
    const ThemeShellSetup setup(context);
    const DisplaySettingsPopover::Environment& env = setup.env;
    const CommandBarModel::Panes& panes = setup.panes;

    // The window's title bar goes while this shell is shown.
    new WindowChromeConfigurator(true, this);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_band = new PopSidebarBand(this);
    m_handle = new SidebarResizeHandle(
        m_layout, [](const QWidget*) { return QColor(Qt::transparent); }, handleWidth, this);
    m_column = new ContentColumn(this);
    m_header = new PopContentHeader(env, panes, m_column);
    m_viewerBar = new PopViewerBar(m_state, m_column);
    m_viewerStatus = new PopViewerStatus(m_state, m_column);
    m_panel = ContentView::reuseInfoPanel<PopInfoPanel>(this, [this] { return new PopInfoPanel(m_state, this); });
    m_buttons = new WindowButtons(this);
    m_buttons->setVerticalCentre(buttonsCentre);
    // Capsules in the text colour, bolder than the other themes', no track
    // and no arrows.
    m_scrollBars = new CapsuleScrollBars(new CapsuleScrollBarStyle({
                                             .ink = [](const QWidget* widget) {
                                                 return ThemeColor::color(LumvexTheme::Token::textPrimary, widget);
                                             },
                                             .restAlpha = 0.45,
                                             .activeAlpha = 0.75,
                                             .extent = 12,
                                             .thickness = 7,
                                             .activeThickness = 9,
                                             .across = CapsuleThumb::Across::farEdge,
                                             .offset = 2,
                                         }),
                                         this);
    m_scrollBars->apply(m_panel);

    // Changes only schedule m_refresh, whose callback is refreshNow, instead of refreshing inside
    // the notification.
    scheduleOnLayoutChanges(m_state, m_layout, [this] { m_refresh.schedule(); });
    // With the shell as context object the connection ends with it, so the shared notifier never
    // calls a destroyed shell.
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] {
        restyleButtons();
        update();
    });
    // Every child widget must exist by now, as refreshNow uses them without null checks. The panes
    // are still empty here.
    refreshNow();
}

void PopShell::adopt(const BuiltPanes& panes)
{
    m_panes = panes;
    // A cast of a null pane, or of one of another type, gives null and its setup is skipped. The
    // same holds for the two casts below.
    if (auto* sidebar = qobject_cast<SidebarView*>(panes.sidebar.data()))
        sidebar->setStyle(SidebarStyle::pop);
    if (auto* browser = qobject_cast<BrowserCoreView*>(panes.browser.data()))
        browser->setBottomInset(0);
    // The comparison on the stage, as the viewer.
    if (auto* compare = qobject_cast<CompareView*>(panes.compare.data()))
        compare->setThemeGround(ThemeKind::pop, &PopPalette::stage);
    m_band->setSidebar(panes.sidebar);
    m_scrollBars->apply(panes.browser);
    for (QWidget* pane : {panes.browser.data(), panes.viewer.data(), panes.compare.data()}) {
        // Reparenting hides a widget, so the refresh after the loop has to settle again which
        // panes show.
        if (pane && pane->parentWidget() != m_column)
            pane->setParent(m_column);
    }
    refreshNow();
}

// With the sidebar shown the buttons lie on the band, whatever the column holds. With it hidden
// they lie on the column: cream while browsing (false), the stage while viewing or comparing
// (true).
bool PopShell::buttonsOnDark() const
{
    const bool browsing = !m_state.viewerImage() && !m_state.compareImages();
    return m_layout.isSidebarVisible() || !browsing;
}

void PopShell::restyleButtons()
{
    if (!buttonsOnDark()) {
        m_buttons->setDarkGround(std::nullopt);
        return;
    }
    // The round buttons' look on a dark ground.
    const bool dark = LumvexTheme::isDark(palette());
    // 0.18 and 0.55 repeat the values PopRoundButton uses on a dark ground, so a change there has
    // to be made here too.
    m_buttons->setDarkGround(WindowButtons::DarkGround{PopStyle::withAlpha(PopPalette::card(dark), 0.18),
                                                       PopStyle::withAlpha(Qt::white, 0.55), Qt::white});
}

// Brings the whole shell in line with the current state and can be called at any time after
// construction. If both a comparison and a viewer image are set, the status capsule follows the
// comparison.
void PopShell::refreshNow()
{
    const bool comparing = m_state.compareImages().has_value();
    const bool viewing = m_state.viewerImage().has_value();
    const bool browsing = !comparing && !viewing;
    const bool sidebar = m_layout.isSidebarVisible();

    setShown(m_band, sidebar);
    setShown(m_handle, sidebar);
    setShown(m_header, browsing);
    setShown(m_viewerBar, !browsing);
    // m_column is a plain QWidget pointer because ContentColumn is local to this file. The cast
    // holds as long as the constructor puts a ContentColumn there.
    static_cast<ContentColumn*>(m_column)->setStage(!browsing);
    // With the band shown the window buttons lie over it and the bars start at the column's edge.
    // Without it the buttons lie over the column, so the bars start 66 in.
    const int inset = sidebar ? 0 : buttonsRoom;
    m_header->setLeadingInset(inset);
    m_viewerBar->setLeadingInset(inset);
    showContentPanes(m_panes, comparing, viewing);
    // The header, with its status capsule, is put away over the viewer.
    m_viewerStatus->follow(comparing ? m_panes.compare.data() : viewing ? m_panes.viewer.data() : nullptr);
    setShown(m_panel, m_state.isInfoPanelVisible() && !m_state.isEditingImage());
    // Over the viewer bar the centre is the top padding plus half a toggle's diameter, level with
    // the middle of its toggles.
    m_buttons->setVerticalCentre(browsing ? buttonsCentre : PopViewerBar::topPadding + PopViewerBar::toggleDiameter / 2);
    restyleButtons();
    // Last, because relayout picks the top bar by the visibility set above.
    relayout();
}

// Hidden regions are listed too, as are panes that are still null before adopt.
QList<QWidget*> PopShell::tabRegions() const
{
    // The window buttons at the top left, the bar across the column's top,
    // the sidebar band, the panes, the information panel.
    return {m_buttons,      m_header,        m_viewerBar, m_band, m_panes.browser,
            m_panes.viewer, m_panes.compare, m_panel};
}

void PopShell::resizeEvent(QResizeEvent* event)
{
    ThemeShell::resizeEvent(event);
    relayout();
}

void PopShell::changeEvent(QEvent* event)
{
    ThemeShell::changeEvent(event);
    // The buttons were handed finished colours, so these must be worked out again. The grounds
    // read the palette as they paint and need nothing here.
    if (event->type() == QEvent::PaletteChange)
        restyleButtons();
}

void PopShell::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), PopPalette::cream(LumvexTheme::isDark(palette())));
}

void PopShell::relayout()
{
    ShellRegions regions;
    regions.sidebar = m_band;
    regions.sidebarWidth = qRound(m_layout.sidebarWidth());
    regions.handle = m_handle;
    regions.handleGap = handleWidth;
    regions.info = m_panel;
    regions.infoMinimum = PopInfoPanel::minimumPanelWidth;
    regions.infoIdeal = PopInfoPanel::idealWidth;
    regions.contentReserve = contentReserve;
    // The column takes the rectangle that place returns.
    const QRect column = regions.place(rect());
    m_column->setGeometry(column);
    // The handle was created before the column and would otherwise stack below it.
    if (m_handle->isVisibleTo(this))
        m_handle->raise();

    // isVisibleTo asks whether the header would show along with the column, so the choice is right
    // even before the window is on screen, when isVisible is still false. The header's height
    // depends on the column's width, while the viewer bar's is fixed.
    if (m_header->isVisibleTo(m_column))
        ShellRegions::placeColumn(m_column, m_panes, m_header, m_header->heightForWidth(column.width()), 0);
    else
        ShellRegions::placeColumn(m_column, m_panes, m_viewerBar, PopViewerBar::barHeight, 0);
    // Panes reparented in adopt come to lie above the capsule, so it is lifted over them.
    if (m_viewerStatus->isVisible())
        m_viewerStatus->raise();
    // Centred in the room the bars keep free at the top left.
    const QSize buttons = m_buttons->sizeHint();
    m_buttons->setGeometry((buttonsRoom - WindowButtons::roomWidth) / 2, 0, buttons.width(), buttons.height());
    // Raised last, so neither the band, the column nor the handle lifted above can cover the
    // buttons.
    m_buttons->raise();
}
