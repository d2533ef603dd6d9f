#include "Views/MainWindow/Shell/ClassicShell.h"

#include "App/AppNotifications.h"
#include "App/State/AppState.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/Shell/ShellCommands.h"
#include "Views/Common/WhenShown.h"
#include "Utilities/Localization.h"
#include "Views/Common/BandedPainting.h"
#include "Views/Common/FocusRingOverlay.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Sidebar/SidebarResizeHandle.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WindowChrome.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A 1-pixel horizontal line in the divider colour.
class ShellDivider : public QWidget {
public:
    explicit ShellDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), ThemeColor::color(LumvexTheme::Token::line, this));
    }
};

// The split view's divider: a 1-pixel line in the divider colour; Qt keeps a
// wider strip around so thin a handle for the pointer to grab.
class DividerHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // A translucent line as tall as the window: in one piece it would go to Qt's fill threads.
        BandedPainting::fillInBands(p, contentsRect(), ThemeColor::color(LumvexTheme::Token::line, this),
                                    devicePixelRatioF());
    }
};

class DividedSplitter : public QSplitter {
public:
    DividedSplitter(Qt::Orientation orientation, QWidget* parent)
        : QSplitter(orientation, parent)
    {
        setHandleWidth(1);
    }

protected:
    QSplitterHandle* createHandle() override { return new DividerHandle(orientation(), this); }
};

QVBoxLayout* slotLayout(QWidget* slot)
{
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Moves `pane` into `layout` unless it is there already.
void place(QWidget* pane, QVBoxLayout* layout)
{
    if (!pane || pane->parentWidget() == layout->parentWidget())
        return;
    pane->setParent(layout->parentWidget());
    layout->addWidget(pane);
}

} // namespace

ClassicShell::ClassicShell(AppState& state, MainWindowLayout& layout, QWidget* parent)
    : ThemeShell(parent)
    , m_state(state)
    , m_layout(layout)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Gives the window back its title bar after a shell that hid it.
    new WindowChromeConfigurator(false, this);

    m_toolBar = new QToolBar(this);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(18, 18));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_sidebarAction = m_toolBar->addAction(QString());
    connect(m_sidebarAction, &QAction::triggered, this,
            [this] { m_layout.setSidebarVisible(!m_layout.isSidebarVisible()); });
    m_backAction = m_toolBar->addAction(Localization::text("返回"));
    connect(m_backAction, &QAction::triggered, this, [this] { ShellCommands::goBack(m_state); });
    auto* spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_spacerAction = m_toolBar->addWidget(spacer);
    m_infoAction = m_toolBar->addAction(QString());
    connect(m_infoAction, &QAction::triggered, this,
            [this] { m_state.setInfoPanelVisible(!m_state.isInfoPanelVisible()); });
    // A toolbar's buttons take no focus by default: these are Tab stops, as
    // every control is (Space and Return press them). A tool button draws no
    // focus of its own, so the ring is a layer over it.
    for (QAction* action : {m_sidebarAction, m_backAction, m_infoAction}) {
        if (QWidget* button = m_toolBar->widgetForAction(action)) {
            button->setFocusPolicy(Qt::TabFocus);
            FocusRingOverlay::attach(button, 4);
        }
    }
    column->addWidget(m_toolBar);

    m_headerSlot = new QWidget(this);
    m_headerLayout = slotLayout(m_headerSlot);
    column->addWidget(m_headerSlot);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebarSlot = new QWidget(this);
    m_sidebarLayout = slotLayout(m_sidebarSlot);
    row->addWidget(m_sidebarSlot);
    m_handle = new SidebarResizeHandle(m_layout, LumvexTheme::Token::line, 1, this);
    row->addWidget(m_handle);

    m_splitter = new DividedSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_contentArea = new QWidget(m_splitter);
    m_contentArea->setMinimumWidth(browserMinWidth);
    m_contentLayout = slotLayout(m_contentArea);
    m_infoSlot = new QWidget(m_splitter);
    m_infoSlot->setMinimumWidth(infoPanelMinWidth);
    m_infoSlot->setMaximumWidth(infoPanelMaxWidth);
    m_infoLayout = slotLayout(m_infoSlot);
    m_splitter->addWidget(m_contentArea);
    m_splitter->addWidget(m_infoSlot);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({10000, infoPanelIdealWidth});
    row->addWidget(m_splitter, 1);
    column->addLayout(row, 1);

    column->addWidget(new ShellDivider(this));
    m_statusSlot = new QWidget(this);
    m_statusLayout = slotLayout(m_statusSlot);
    column->addWidget(m_statusSlot);

    scheduleOnLayoutChanges(m_state, m_layout, [this] { scheduleRefresh(); });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, &ClassicShell::refreshSymbols);
    refreshSymbols();
    refresh();
}

void ClassicShell::adopt(const BuiltPanes& panes)
{
    m_panes = panes;
    // The panes may come from a themed shell: they take Classic's look back.
    if (auto* sidebar = qobject_cast<SidebarView*>(panes.sidebar.data()))
        sidebar->setStyle(SidebarStyle::classic);
    if (auto* browser = qobject_cast<BrowserCoreView*>(panes.browser.data()))
        browser->setBottomInset(0);
    place(panes.header, m_headerLayout);
    place(panes.sidebar, m_sidebarLayout);
    place(panes.browser, m_contentLayout);
    place(panes.viewer, m_contentLayout);
    place(panes.compare, m_contentLayout);
    place(panes.infoPanel, m_infoLayout);
    place(panes.statusBar, m_statusLayout);
    refresh();
}

bool ClassicShell::event(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refreshSymbols();
    return ThemeShell::event(event);
}

void ClassicShell::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refresh();
    });
}

void ClassicShell::refreshSymbols()
{
    // A palette change can arrive while the constructor sets up the window
    // frame, before the toolbar exists.
    if (!m_infoAction)
        return;
    m_sidebarAction->setIcon(Symbols::icon(QStringLiteral("sidebar.left")));
    m_backAction->setIcon(Symbols::icon(QStringLiteral("chevron.left")));
    m_infoAction->setIcon(Symbols::icon(QStringLiteral("sidebar.trailing")));
    if (auto* back = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(m_backAction)))
        back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void ClassicShell::refresh()
{
    const bool comparing = m_state.compareImages().has_value();
    const bool viewing = m_state.viewerImage().has_value();
    const bool browsing = !comparing && !viewing;
    const bool editing = m_state.isEditingImage();

    // Toolbar.
    const bool sidebarVisible = m_layout.isSidebarVisible();
    // The icon-only buttons carry their tooltip as text too: their name for a screen reader.
    const QString sidebarTip = sidebarVisible ? Localization::text("隐藏侧栏") : Localization::text("显示侧栏");
    m_sidebarAction->setText(sidebarTip);
    m_sidebarAction->setToolTip(sidebarTip);
    m_backAction->setVisible(!browsing);
    m_spacerAction->setVisible(true);
    m_infoAction->setVisible(viewing && !comparing);
    m_infoAction->setEnabled(!editing);
    // Its button, out of sight while browsing, takes its words as it shows:
    // a reader would hear it renamed at every toggle of the panel.
    auto words = [this] {
        m_infoAction->setText(ShellCommands::infoPanelToggleTitle(m_state));
        m_infoAction->setToolTip(ShellCommands::infoPanelToggleHelp(m_state));
    };
    if (QWidget* button = m_toolBar->widgetForAction(m_infoAction))
        WhenShown::apply(button, QStringLiteral("words"), words);
    else
        words();

    // Rows.
    setShown(m_headerSlot, browsing && m_panes.header);
    setShown(m_sidebarSlot, sidebarVisible && m_panes.sidebar);
    setShown(m_handle, sidebarVisible && m_panes.sidebar);
    const int sidebarWidth = qRound(m_layout.sidebarWidth());
    if (m_sidebarSlot->width() != sidebarWidth || m_sidebarSlot->minimumWidth() != sidebarWidth)
        m_sidebarSlot->setFixedWidth(sidebarWidth);

    showContentPanes(m_panes, comparing, viewing);
    setShown(m_infoSlot, m_state.isInfoPanelVisible() && !editing && m_panes.infoPanel);
}

QList<QWidget*> ClassicShell::tabRegions() const
{
    // The bars across the top, the sidebar, the content, the information
    // panel beside it, the status bar across the foot.
    return {m_toolBar, m_headerSlot, m_sidebarSlot, m_contentArea, m_infoSlot, m_statusSlot};
}
