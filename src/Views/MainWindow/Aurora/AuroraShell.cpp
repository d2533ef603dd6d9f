#include "Views/MainWindow/Aurora/AuroraShell.h"

#include "App/AppNotifications.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/State/AppState.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WindowChrome.h"
#include "Views/MainWindow/Aurora/ActionDock.h"
#include "Views/MainWindow/Aurora/AuroraBackground.h"
#include "Views/MainWindow/Aurora/AuroraContentHeader.h"
#include "Views/MainWindow/Aurora/AuroraInfoCard.h"
#include "Views/MainWindow/Aurora/AuroraScrollBars.h"
#include "Views/MainWindow/Aurora/AuroraSidebarPanel.h"
#include "Views/MainWindow/Aurora/AuroraSurfaces.h"
#include "Views/MainWindow/Aurora/AuroraViewerBar.h"
#include "Views/MainWindow/Aurora/AuroraViewerStatus.h"
#include "Views/MainWindow/Shell/MainWindow.h"
#include "Views/MainWindow/Shell/ShellRegions.h"
#include "Views/MainWindow/Shell/ThemeShellSetup.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Sidebar/SidebarResizeHandle.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The rounded content panel. Its fill and shadow are drawn by the backdrop
// under it, so it paints nothing itself.
class ContentPanel : public QWidget {
public:
    using QWidget::QWidget;
};

// One corner of the panel's rounded clip: over whatever the panes draw there
// it paints the backdrop and the panel's shadow outside the rounded outline.
// It never takes a click.
class PanelCorner : public QWidget {
public:
    static constexpr int side = 16;

    PanelCorner(Qt::Corner corner, AuroraBackground* background, QWidget* panel)
        : QWidget(panel), m_corner(corner), m_background(background)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        resize(side, side);
    }

    void place()
    {
        const QWidget* panel = parentWidget();
        const bool right = m_corner == Qt::TopRightCorner || m_corner == Qt::BottomRightCorner;
        const bool bottom = m_corner == Qt::BottomLeftCorner || m_corner == Qt::BottomRightCorner;
        move(right ? panel->width() - side : 0, bottom ? panel->height() - side : 0);
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(outside());
        const QPoint origin = mapTo(m_background->parentWidget(), QPoint()) - m_background->pos();
        painter.translate(-origin);
        m_background->paintArea(painter, QRectF(QRect(origin, size())));
    }

private:
    // What lies outside the panel's outline, kept while the panel keeps its
    // size: subtracting the paths costs more than the rest of a paint, and
    // the bottom corners repaint with every frame of a scroll.
    const QPainterPath& outside()
    {
        const QSize panel = parentWidget()->size();
        if (m_outsideFor == QRect(pos(), panel) && !m_outside.isEmpty())
            return m_outside;
        // The panel's outline in this corner's coordinates.
        const QRectF panelRect(QPointF(-pos()), QSizeF(panel));
        QPainterPath square;
        square.addRect(QRectF(rect()));
        QPainterPath shape;
        shape.addRoundedRect(panelRect, AuroraShell::panelRadius, AuroraShell::panelRadius);
        m_outside = square.subtracted(shape);
        m_outsideFor = QRect(pos(), panel);
        return m_outside;
    }

    Qt::Corner m_corner;
    AuroraBackground* m_background;
    QPainterPath m_outside;
    QRect m_outsideFor;
};

} // namespace

ContentView::ShellMaker AuroraShell::maker()
{
    return ThemeShellSetup::maker(
        [](const PaneContext& context, QWidget* parent) -> ThemeShell* { return new AuroraShell(context, parent); });
}

AuroraShell::AuroraShell(const PaneContext& context, QWidget* parent)
    : ThemeShell(parent)
    , m_state(context.state)
    , m_layout(context.layout)
{
    const ThemeShellSetup setup(context);
    MainWindow* window = setup.window;
    const DisplaySettingsPopover::Environment& env = setup.env;
    const CommandBarModel::Panes& panes = setup.panes;

    // The window's title bar goes while this shell is shown.
    new WindowChromeConfigurator(true, this);

    m_background = new AuroraBackground(this);
    m_sidebarPanel = new AuroraSidebarPanel(this);
    // A clear strip: the gap between the sidebar and the content panel.
    m_handle = new SidebarResizeHandle(
        m_layout, [](const QWidget*) { return QColor(Qt::transparent); }, handleWidth, this);

    m_panel = new ContentPanel(this);
    m_header = new AuroraContentHeader(env, panes, m_panel);
    m_viewerBar = new AuroraViewerBar(m_state, m_panel);
    m_dock = new ActionDock(m_state, CommandBarModel(m_state, window->commands(), panes), m_panel);
    m_viewerStatus = new AuroraViewerStatus(m_state, m_panel);
    for (Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner, Qt::BottomLeftCorner, Qt::BottomRightCorner})
        m_corners << new PanelCorner(corner, m_background, m_panel);

    m_card = ContentView::reuseInfoPanel<AuroraInfoCard>(this, [this] { return new AuroraInfoCard(m_state, this); });
    m_scrollBars = new AuroraScrollBars(this);
    m_scrollBars->apply(m_card);
    // Over everything, in the room the bars keep free at the top left.
    m_buttons = new WindowButtons(this);

    scheduleOnLayoutChanges(m_state, m_layout, [this] { m_refresh.schedule(); });
    refreshNow();
}

void AuroraShell::adopt(const BuiltPanes& panes)
{
    m_panes = panes;
    if (auto* sidebar = qobject_cast<SidebarView*>(panes.sidebar.data()))
        sidebar->setStyle(SidebarStyle::aurora);
    if (auto* browser = qobject_cast<BrowserCoreView*>(panes.browser.data()))
        browser->setBottomInset(bottomInset);
    m_scrollBars->apply(panes.browser);
    m_sidebarPanel->setSidebar(panes.sidebar);
    for (QWidget* pane : {panes.browser.data(), panes.viewer.data(), panes.compare.data()}) {
        if (pane && pane->parentWidget() != m_panel)
            pane->setParent(m_panel);
    }
    refreshNow();
}

void AuroraShell::resizeEvent(QResizeEvent* event)
{
    ThemeShell::resizeEvent(event);
    relayout();
}

void AuroraShell::refreshNow()
{
    const bool comparing = m_state.compareImages().has_value();
    const bool viewing = m_state.viewerImage().has_value();
    const bool browsing = !comparing && !viewing;
    const bool sidebar = m_layout.isSidebarVisible();

    setShown(m_sidebarPanel, sidebar);
    setShown(m_handle, sidebar);
    setShown(m_header, browsing);
    setShown(m_viewerBar, !browsing);
    m_dock->setActive(browsing);
    const int inset = sidebar ? 0 : buttonsRoom;
    m_header->setLeadingInset(inset);
    m_viewerBar->setLeadingInset(inset);
    showContentPanes(m_panes, comparing, viewing);
    // The dock, with its status capsule, is put away over the viewer.
    m_viewerStatus->follow(comparing ? m_panes.compare.data() : viewing ? m_panes.viewer.data() : nullptr);
    setShown(m_card, m_state.isInfoPanelVisible() && !m_state.isEditingImage());
    relayout();
}

QList<QWidget*> AuroraShell::tabRegions() const
{
    // The window buttons at the top left, the bar across the panel's top,
    // the sidebar, the panes, the dock at the panel's foot, the card.
    return {m_buttons,      m_header, m_viewerBar, m_sidebarPanel, m_panes.browser,
            m_panes.viewer, m_panes.compare, m_dock, m_card};
}

void AuroraShell::relayout()
{
    const QRect area = rect();
    m_background->setGeometry(area);
    m_background->lower();
    ShellRegions regions;
    regions.sidebar = m_sidebarPanel;
    regions.sidebarWidth = qRound(m_layout.sidebarWidth());
    regions.handle = m_handle;
    regions.handleGap = handleWidth;
    regions.info = m_card;
    regions.infoMinimum = regions.infoIdeal = AuroraInfoCard::cardWidth;
    regions.infoGap = cardGap;
    const QRect panel = regions.place(area.adjusted(margin, margin, -margin, -margin));
    m_panel->setGeometry(panel);
    AuroraBackground::Surfaces surfaces;
    surfaces.panel = panel;
    surfaces.panelRadius = panelRadius;
    if (m_sidebarPanel->isVisibleTo(this)) {
        surfaces.sidebar = m_sidebarPanel->geometry();
        surfaces.sidebarRadius = AuroraSidebarPanel::cornerRadius;
    }
    if (m_card->isVisibleTo(this)) {
        surfaces.card = m_card->geometry();
        surfaces.cardRadius = AuroraInfoCard::cornerRadius;
    }
    m_background->setSurfaces(surfaces);

    // Inside the panel.
    if (m_header->isVisibleTo(m_panel))
        ShellRegions::placeColumn(m_panel, m_panes, m_header, m_header->heightForWidth(panel.width()), browserPadding);
    else
        ShellRegions::placeColumn(m_panel, m_panes, m_viewerBar, AuroraViewerBar::barHeight, 0);
    m_dock->reposition();
    if (m_viewerStatus->isVisible())
        m_viewerStatus->raise();
    for (QWidget* corner : m_corners)
        static_cast<PanelCorner*>(corner)->place();
    const QSize buttons = m_buttons->sizeHint();
    m_buttons->setGeometry(margin, 0, buttons.width(), buttons.height());
    m_buttons->raise();
}
