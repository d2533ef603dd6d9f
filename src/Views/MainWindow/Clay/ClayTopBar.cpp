/*
 * Keeps two sets of controls in one bar, one for browsing and one for the viewer, and swaps them
 * as the app state asks. The constructor makes the controls and wires them; state signals go
 * through the coalesced m_refresh to refreshNow(), which decides what is shown, enabled and
 * checked and ends in relayout(), where positions are worked out by hand without a Qt layout.
 * Clicks act on the state, m_commands or ShellCommands, and the bar follows when the state's
 * signals come back. Drop shadows are painted by the parent of the widget that casts them.
 */
#include "Views/MainWindow/Clay/ClayTopBar.h"

#include "Views/Common/ChoiceGroup.h"
#include "Views/Common/FocusRing.h"
#include "Views/Common/WhenShown.h"
#include "App/AppNotifications.h"
#include "App/Header/AddressSearchSplit.h"
#include "App/Header/BrowsingSummary.h"
#include "App/Header/NavigationCommand.h"
#include "App/Shell/ShellCommands.h"
#include "App/State/AppState.h"
#include "App/Theme/ClayPalette.h"
#include "Utilities/Localization.h"
#include "Views/Common/EntryMenus.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Clay/ClayKey.h"
#include "Views/MainWindow/Clay/ClayMenuKey.h"
#include "Views/MainWindow/Clay/ClaySurface.h"
#include "Views/MainWindow/Header/AddressBarView.h"
#include "Views/MainWindow/Header/SearchFieldView.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

using LumvexTheme::Token;

namespace {

constexpr int kClaySegmentWidth = 26;
constexpr int kClaySegmentHeight = 22;
constexpr int kWellPadding = 3;
constexpr int kBarNavSpacing = 5;

// A sunken capsule or rounded well behind other controls.
class ClayWell : public QWidget {
public:
    ClayWell(qreal radius, QWidget* parent) : QWidget(parent), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintClayWell(painter, QRectF(rect()), m_radius, clayIsDark(this));
        // The chips' shadows are painted here because a child widget can't paint outside its own
        // rectangle, and a shadow falls beyond the chip.
        paintChildShadows(painter, this);
    }

private:
    qreal m_radius;
};

// One segment of the view-mode well: a raised chip while its mode is shown.
class ClayModeSegment : public QAbstractButton, public ClayShadowSource {
public:
    ClayModeSegment(AppState::ViewMode mode, const QString& symbol, QWidget* parent)
        : QAbstractButton(parent), m_mode(mode), m_symbol(symbol)
    {
        // Tab can reach a segment, but a click doesn't move the keyboard focus to it.
        setFocusPolicy(Qt::TabFocus);
        resize(kClaySegmentWidth, kClaySegmentHeight);
        // One of three, to a reader and to the arrows.
        setCheckable(true);
        // Auto-exclusivity works among buttons of one parent, so the segments need to share the
        // mode well as theirs.
        setAutoExclusive(true);
    }
    AppState::ViewMode mode() const { return m_mode; }
    // m_active is kept apart from the checked flag. A click checks the segment at once, while the
    // raised chip moves only when refreshNow() passes on the state's mode. setChecked() may emit
    // toggled, which the handler in the constructor ignores when the state already has that mode,
    // so the two don't chase each other.
    void setActive(bool active)
    {
        setChecked(active);
        if (m_active != active) {
            m_active = active;
            update();
            // The shadow lies on the parent, so repainting the segment alone would leave the
            // parent's picture out of date.
            updateShadowOf(this);
        }
    }
    bool isActive() const { return m_active; }
    void paintDropShadow(QPainter& painter, const QRectF& face) const override
    {
        if (m_active)
            paintClayShadow(painter, face, 9, 2.5, ClayPalette::drop(clayIsDark(this)), QPointF(0, 2));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.45);
        const bool dark = clayIsDark(this);
        if (m_active) {
            // The theme is part of the key because the kept picture's colours depend on it; with
            // one shared key, a switch of theme could bring back the old chip.
            paintKept(painter, rect(), dark ? QStringLiteral("segment/dark") : QStringLiteral("segment/light"),
                      [dark](QPainter& p, const QRectF& chip) {
                          p.setRenderHint(QPainter::Antialiasing);
                          QPainterPath shape;
                          shape.addRoundedRect(chip, 9, 9);
                          p.fillPath(shape, ClayPalette::surface(dark));
                          // Taking the same shape moved down by 1 away from the chip leaves a thin
                          // sliver along its top edge, which is the highlight.
                          p.fillPath(shape.subtracted(shape.translated(0, 1)), ClayPalette::highlight(dark));
                      });
        }
        const QColor ink = ThemeColor::color(m_active ? Token::accent : Token::textSecondary, this);
        painter.drawPixmap(QPoint((width() - 12) / 2, (height() - 12) / 2),
                           claySymbol(m_symbol, ink, 12, devicePixelRatioF()));
        FocusRing::paint(painter, this, QRectF(rect()), 9);
    }

private:
    AppState::ViewMode m_mode;
    QString m_symbol;
    bool m_active = false;
};

// "更多".
class MoreButton : public ClayMenuKey {
public:
    explicit MoreButton(QWidget* parent) : ClayMenuKey(parent) { setFixedSize(28, 28); }

protected:
    void paintContent(QPainter& painter, const QColor& ink) override
    {
        painter.drawPixmap(QPoint((width() - 13) / 2, (height() - 13) / 2),
                           claySymbol(QStringLiteral("ellipsis"), ink, 13, devicePixelRatioF()));
    }
};

// Asks isVisibleTo() and not isVisible(): while the bar itself is hidden isVisible() is false for
// its children, whatever they are set to, and the comparison would go wrong. A widget already in
// the wanted state isn't touched.
void setShown(QWidget* w, bool shown)
{
    if (w->isVisibleTo(w->parentWidget()) != shown)
        w->setVisible(shown);
}

} // namespace

ClayTopBar::ClayTopBar(const DisplaySettingsPopover::Environment& environment, CommandBarModel::Panes panes,
                       const CommandBarModel& commands, QWidget* parent)
    : ThemedBar(parent)
    , m_env(environment)
    , m_panes(panes)
    , m_commands(commands)
    , m_state(environment.state)
{
    setFixedHeight(barHeight);
    for (const NavigationCommand& n : NavigationCommand::all()) {
        auto* key = new ClayKey(n.symbol, 10, keyHeight, keyHeight, this);
        key->setHelp(n.help);
        // The member pointer is copied so that the handler holds no reference to n, which ends
        // with this step of the loop.
        const auto run = n.run;
        connect(key, &QAbstractButton::clicked, this, [this, run] { (m_state.*run)(); });
        // Switched by every folder opened, out of sight under the viewer too.
        WhenShown::holdEnabling(key);
        // Kept in the order of NavigationCommand::all(), since refreshNow() pairs keys and
        // commands by index.
        m_navigation << key;
    }
    // 999 is far beyond half the well's height of 28, which gives round ends; the mode well's 12
    // stays below its half of 14 and gives a rounded box.
    m_addressWell = new ClayWell(999, this);
    m_address = new AddressBarView(m_state, m_env.settings, true, m_addressWell);
    m_searchWell = new ClayWell(999, this);
    m_search = new SearchFieldView(m_state, true, m_searchWell);

    m_modeWell = new ClayWell(12, this);
    struct Mode {
        AppState::ViewMode mode;
        const char* symbol;
        const char* help;
    };
    const Mode modes[] = {
        {AppState::ViewMode::Grid, "square.grid.2x2", TEXT_NOOP("大图标")},
        {AppState::ViewMode::List, "list.bullet", TEXT_NOOP("列表")},
        {AppState::ViewMode::Details, "list.bullet.rectangle", TEXT_NOOP("详细信息")},
    };
    const CommandBarModel::Panes built = m_panes;
    // Index i means the same mode here as in modes[], so a mode added or moved in one has to
    // follow in the other. The loop bound and the width of the well count three as well.
    const bool builtModes[] = {built.grid, built.list, built.details};
    for (int i = 0; i < 3; ++i) {
        auto* segment = new ClayModeSegment(modes[i].mode, QString::fromLatin1(modes[i].symbol), m_modeWell);
        // The segments start at 3, 32 and 61: each is 26 wide with a gap of 3.
        segment->move(kWellPadding + i * (kClaySegmentWidth + 3), kWellPadding);
        segment->setToolTip(Localization::text(modes[i].help));
        segment->setAccessibleName(segment->toolTip());
        // A mode whose pane isn't built keeps its place in the well, but can't be chosen.
        segment->setEnabled(builtModes[i]);
        const AppState::ViewMode mode = modes[i].mode;
        // Chosen by a click, the arrows or a reader's toggle alike.
        connect(segment, &QAbstractButton::toggled, this, [this, mode](bool on) {
            // An exclusive change toggles two segments, and only the one turned on may set the
            // mode. When refreshNow() checks a segment the state already has that mode, so nothing
            // is written back.
            if (on && m_state.viewMode() != mode)
                m_state.setViewMode(mode);
        });
        m_modes << segment;
    }
    ChoiceGroup::join(m_modes);
    // This gives 6 + 78 + 6 = 90 wide and 6 + 22 = 28 high. The last segment ends at 61 + 26 = 87,
    // which leaves the same padding of 3 as at the start.
    m_modeWell->resize(2 * kWellPadding + 3 * kClaySegmentWidth + 2 * 3, 2 * kWellPadding + kClaySegmentHeight);

    m_more = new MoreButton(this);
    m_more->setToolTip(Localization::text("更多"));
    m_more->setAccessibleName(m_more->toolTip());
    m_moreMenu = new QMenu(m_more);
    m_moreMenu->setAccessibleName(m_more->toolTip());
    m_more->setMenu(m_moreMenu);
    // Filled as it opens, so the entries match the state of that moment and state changes needn't
    // rebuild a closed menu.
    connect(m_moreMenu, &QMenu::aboutToShow, this, &ClayTopBar::fillMoreMenu);

    m_info = new ClayKey(QStringLiteral("sidebar.trailing"), 10, keyHeight, keyHeight, this);
    connect(m_info, &QAbstractButton::clicked, this, [this] { m_commands.trigger(QStringLiteral("info")); });
    m_gear = new ClayKey(QStringLiteral("gearshape"), 10, keyHeight, keyHeight, this);
    m_gear->setHelp(Localization::text("显示设置"));
    connect(m_gear, &QAbstractButton::clicked, this,
            [this] { DisplaySettingsPopover::toggle(m_popover, m_env, this, m_gear); });
    m_primary = new ClayPrimaryKey(QStringLiteral("wand.and.stars"), Localization::text("批处理"), this);
    connect(m_primary, &QAbstractButton::clicked, this, [this] { m_commands.trigger(QStringLiteral("batch")); });

    m_back = new ClayKey(QStringLiteral("chevron.left"), 10, keyHeight, keyHeight, this);
    m_back->setHelp(Localization::text("返回"));
    connect(m_back, &QAbstractButton::clicked, this, [this] { ShellCommands::goBack(m_state); });
    m_viewerInfo = new ClayKey(QStringLiteral("sidebar.trailing"), 10, keyHeight, keyHeight, this);
    connect(m_viewerInfo, &QAbstractButton::clicked, this, [this] {
        // Checked here as well as in refreshNow(), because a click may arrive after editing began
        // but before the scheduled refresh has disabled the key.
        if (!m_state.isEditingImage())
            m_state.setInfoPanelVisible(!m_state.isInfoPanelVisible());
    });

    // Scheduling lets a burst of signals end in one refresh. The list takes its type from its
    // elements, so a signal with other parameters can't be added here and needs a connect of its
    // own.
    for (auto signal :
         {&AppState::canGoBackChanged, &AppState::canGoForwardChanged, &AppState::viewModeChanged,
          &AppState::isInfoPanelVisibleChanged, &AppState::isEditingImageChanged, &AppState::selectionChanged,
          &AppState::displayedImagesChanged, &AppState::currentFolderChanged, &AppState::currentAlbumChanged,
          &AppState::viewerImageChanged, &AppState::compareImagesChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] { update(); });
    // Comes last because it uses the controls made above.
    refreshNow();
}

ClayTopBar::~ClayTopBar()
{
    // m_popover is a QPointer, so it is null if the popover has already gone, and the delete then
    // does nothing.
    delete m_popover;
}

void ClayTopBar::setBrowsing(bool browsing)
{
    if (m_browsing == browsing)
        return;
    m_browsing = browsing;
    // Called directly, not scheduled, so the two sets of controls swap before this method returns.
    refreshNow();
}

QString ClayTopBar::backTitle() const
{
    return BrowsingSummary::backTitle(m_state);
}

// Swaps the two sets of controls, brings the browser's keys up to date unless they are out of
// sight, then does the viewer's keys and places everything. It reads all it needs from the state
// and the members, so it can be called at any time and more than once.
void ClayTopBar::refreshNow()
{
    for (QWidget* w : {static_cast<QWidget*>(m_addressWell), static_cast<QWidget*>(m_searchWell), m_modeWell,
                       static_cast<QWidget*>(m_more), static_cast<QWidget*>(m_info), static_cast<QWidget*>(m_gear),
                       static_cast<QWidget*>(m_primary)})
        setShown(w, m_browsing);
    for (ClayKey* key : m_navigation)
        setShown(key, m_browsing);
    setShown(m_back, !m_browsing);
    setShown(m_viewerInfo, !m_browsing && m_state.viewerImage().has_value());

    // The browser's keys, out of sight under the viewer or in a look not
    // shown, would tell a reader their enabling and words at every step:
    // they catch up as they show (the bar refreshes as it shows and as the
    // browser comes back).
    // The viewer asked for covers them in the shell's next turn.
    m_keysBehind = !m_browsing || !isVisible() || m_state.viewerImage() || m_state.compareImages();
    const bool panelShown = m_state.isInfoPanelVisible();
    if (!m_keysBehind) {
        const QList<NavigationCommand> navigation = NavigationCommand::all();
        // Holds only while all() gives the same commands in the same order as when the keys were
        // made.
        for (int i = 0; i < m_navigation.size(); ++i)
            m_navigation[i]->setEnabled(navigation[i].isEnabled(m_state));
        for (QAbstractButton* b : m_modes) {
            // The cast is valid because the constructor puts nothing but ClayModeSegment objects
            // into m_modes.
            auto* segment = static_cast<ClayModeSegment*>(b);
            segment->setActive(segment->mode() == m_state.viewMode());
        }
        m_info->setOn(panelShown);
        m_info->setHelp(ShellCommands::infoPanelToggleTip(m_state));
        m_info->setEnabled(m_panes.infoPanel);
        const std::optional<CommandBarItem> batch = m_commands.item(QStringLiteral("batch"));
        // Without a "batch" item the key is disabled and its help is emptied, so no old words stay
        // behind.
        m_primary->setEnabled(batch && batch->enabled);
        m_primary->setHelp(batch ? batch->toolTip : QString());
    }

    const bool editing = m_state.isEditingImage();
    m_viewerInfo->setEnabled(!editing && m_panes.infoPanel);
    // While an image is edited the key shows as off, even if the panel's flag is still set.
    m_viewerInfo->setOn(panelShown && !editing);
    m_viewerInfo->setHelp(ShellCommands::infoPanelToggleHelp(m_state));
    // Out of sight while browsing, the back key takes the title of where it
    // leads as it shows, not at every folder opened.
    WhenShown::apply(m_back, QStringLiteral("title"), [this] {
        const QString title = backTitle();
        if (m_back->text() != title) {
            m_back->setText(title);
            m_back->setAccessibleName(title);
            // The key's width comes from its text, and this may run later than the relayout()
            // below, so a new title has to place the bar again itself.
            relayout();
        }
    });
    relayout();
}

void ClayTopBar::showEvent(QShowEvent* event)
{
    ThemedBar::showEvent(event);
    // The constructor's refresh runs while the bar is hidden and sets m_keysBehind, so the first
    // showing fills the keys in. isVisible() is already true inside a show event, so refreshNow()
    // doesn't put them off again for that reason. When not browsing there is nothing to catch up
    // on: setBrowsing() refreshes as the browser returns.
    if (m_keysBehind && m_browsing)
        refreshNow();
}

QMenu* ClayTopBar::moreMenu()
{
    fillMoreMenu();
    return m_moreMenu;
}

void ClayTopBar::fillMoreMenu()
{
    // Paste, new folder, the video item and in the grid the icon sizes: the
    // header's own entries, so their rules are the ones the menus use.
    m_moreMenu->clear();
    QList<MenuEntry> entries;
    MenuEntry divider;
    divider.kind = MenuEntry::Kind::Separator;
    bool sizes = false;
    // The model's order is kept and entries with other ids are dropped. New folder, video and two
    // icon sizes, in that order, become new folder, divider, video, divider, size, size.
    for (const MenuEntry& e : m_commands.moreMenu()) {
        if (e.id == QLatin1String("paste") || e.id == QLatin1String("newFolder")) {
            entries << e;
        } else if (e.id == QLatin1String("videoCompress")) {
            entries << divider << e;
        } else if (e.id.startsWith(QLatin1String("iconSize."))) {
            if (!sizes)
                entries << divider;
            sizes = true;
            entries << e;
        }
    }
    EntryMenus::addEntries(m_moreMenu, entries);
}


// Places the controls of the current mode only; those of the other are hidden and keep their old
// geometry until the mode changes. Keys sit at y = (46 - 28) / 2 = 9, and the first starts at x =
// 62 + 7 = 69.
void ClayTopBar::relayout()
{
    const int y = (barHeight - keyHeight) / 2;
    int x = buttonsRoom + spacing;
    const int right = width() - trailingPadding;
    if (!m_browsing) {
        // The back key takes its wanted width but leaves room for the information key and a gap.
        // In a bar 800 wide, right is 788 and the limit is 788 - 69 - 28 - 7 = 684. It never goes
        // below keyHeight, however narrow the bar.
        const int backWidth = std::min(m_back->sizeHint().width(), std::max(keyHeight, right - x - keyHeight - spacing));
        m_back->setGeometry(x, y, backWidth, keyHeight);
        m_viewerInfo->setGeometry(right - keyHeight, y, keyHeight, keyHeight);
        update();
        return;
    }
    for (ClayKey* key : m_navigation) {
        key->setGeometry(x, y, keyHeight, keyHeight);
        x += keyHeight + kBarNavSpacing;
    }
    // The loop left a gap of 5 after the last key, and this widens it to 7. With three keys x goes
    // from 69 to 168 and then to 170, while the last key ends at 163.
    x += spacing - kBarNavSpacing;
    // Right to left; what is left goes to the search field, then the address bar.
    int r = right;
    // Each call moves r to where the next control may end, gap included: with r at 500, a key 28
    // wide covers 472 to 500 and r becomes 465. The order of the calls below is therefore the
    // order on screen, from the right.
    auto placeRight = [&](QWidget* w, int wWidth, int wHeight) {
        r -= wWidth;
        w->setGeometry(r, (barHeight - wHeight) / 2, wWidth, wHeight);
        r -= spacing;
    };
    placeRight(m_primary, m_primary->sizeHint().width(), keyHeight);
    placeRight(m_gear, keyHeight, keyHeight);
    placeRight(m_info, keyHeight, keyHeight);
    placeRight(m_more, 28, 28);
    placeRight(m_modeWell, m_modeWell->width(), m_modeWell->height());
    const auto [address, search] = AddressSearchSplit::of(r - x + spacing, spacing, addressMinWidth, searchMinWidth,
                                                          std::min(searchIdealWidth, searchMaxWidth));
    m_addressWell->setGeometry(x, y, address, keyHeight);
    // These positions are inside the well, not the bar. The 6 at each side keeps the address off
    // the round ends, and the clamp stops the width asked for from going negative.
    m_address->setGeometry(6, 1, std::max(0, address - 12), keyHeight - 2);
    m_searchWell->setGeometry(x + address + spacing, y, search, keyHeight);
    m_search->setGeometry(0, 1, search, keyHeight - 2);
    update();
}

void ClayTopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = clayIsDark(this);
    painter.fillRect(rect(), ClayPalette::side(dark));
    painter.fillRect(QRect(0, height() - 1, width(), 1), ClayPalette::lowEdge(dark));
    painter.setRenderHint(QPainter::Antialiasing);
    // Has to follow the fills, which would otherwise cover the shadows.
    paintChildShadows(painter, this);
}
