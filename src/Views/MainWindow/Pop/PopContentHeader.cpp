/*
 * Builds and lays out the Pop theme's content header: navigation, address and search on top, then
 * the title block with the item-count star and the round controls, then the action row. State
 * signals schedule a refresh; refreshNow() updates symbols, names and the star, and calls
 * relayout() when the summary, the star's size or its visibility changed. relayout() places the
 * children by hand and stores the rectangles into which paintEvent() draws the title and stats,
 * which are not widgets. The sort and view menus are filled anew each time they are about to open,
 * so their check marks follow the current state.
 */
#include "Views/MainWindow/Pop/PopContentHeader.h"

#include "App/AppNotifications.h"
#include "App/Header/AddressSearchSplit.h"
#include "App/State/AppState.h"
#include "App/Theme/PopPalette.h"
#include "Utilities/Localization.h"
#include "Views/Common/EntryMenus.h"
#include "Views/Common/FocusLanding.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/ValueMenu.h"
#include "Views/Common/WhenShown.h"
#include "Views/MainWindow/Header/AddressBarView.h"
#include "Views/MainWindow/Header/SearchFieldView.h"
#include "Views/MainWindow/Pop/PopActionRow.h"
#include "Views/MainWindow/Pop/PopMenuButton.h"
#include "Views/MainWindow/Pop/PopRoundButton.h"
#include "Views/MainWindow/Pop/PopStarSticker.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>

using LumvexTheme::Token;

namespace {

constexpr int kPopHeaderRowSpacing = 6;
constexpr int kPopNavSpacing = 4;
constexpr int kControlHeight = 26;
constexpr int kPopStatsGap = 3;
constexpr int kStarGap = 8;
constexpr int kRoundSpacing = 6;
// The round controls start this far below the top of the title row, which titleRowHeight() counts
// in as well.
constexpr int kRoundTop = 4;
// Least gap between the title block, with its star if shown, and the round controls.
constexpr int kMinSpacer = 8;

// The search field's ink outline, drawn over it without taking its clicks.
class CapsuleOutline : public QWidget {
public:
    explicit CapsuleOutline(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The ink is looked up at each paint, so an update() is enough when the theme or palette
        // changes.
        PopStyle::strokeCapsuleInside(painter, QRectF(rect()), PopPalette::ink(LumvexTheme::isDark(palette())), 1.5);
    }
};

} // namespace

PopContentHeader::PopContentHeader(const DisplaySettingsPopover::Environment& environment,
                                   CommandBarModel::Panes panes, QWidget* parent)
    : ThemedContentHeader(environment, panes, parent)
{
    for (const NavigationCommand& n : NavigationCommand::all()) {
        auto* b = new PopRoundButton(n.symbol, navDiameter, false, this);
        b->setHelp(n.help);
        // Copied, because the lambda outlives the loop's reference `n`. It is a pointer to a
        // member function of AppState, called on m_state at each click.
        const auto run = n.run;
        connect(b, &QAbstractButton::clicked, this, [this, run] { (m_state.*run)(); });
        // Switched by every folder opened, out of sight under the viewer too.
        WhenShown::holdEnabling(b);
        m_navigation << b;
    }
    makeFields();
    m_searchOutline = new CapsuleOutline(this);

    m_star = new PopStarSticker(this);

    m_sort = new PopMenuButton(QStringLiteral("arrow.up.arrow.down"), roundDiameter, this);
    // Named by its key and order (refreshNow), as Clay's; what it does is its description.
    m_sort->setToolTip(Localization::text("排序方式"));
    m_sortMenu = new QMenu(m_sort);
    m_sortMenu->setAccessibleName(Localization::text("排序方式"));
    connect(m_sortMenu, &QMenu::aboutToShow, this, &PopContentHeader::fillSortMenu);
    m_sort->setMenu(m_sortMenu);
    // The button reads the order chosen before the menu gives it the keys back.
    FocusLanding::chooseBeforeClosing(m_sortMenu, m_sort);
    ValueMenu::opensOnChoice(m_sortMenu);

    m_view = new PopMenuButton(CommandBarModel::viewModeSymbol(m_state.viewMode()), roundDiameter, this);
    m_view->setHelp(Localization::text("查看"));
    m_viewMenu = new QMenu(m_view);
    m_viewMenu->setAccessibleName(Localization::text("查看"));
    connect(m_viewMenu, &QMenu::aboutToShow, this, &PopContentHeader::fillViewMenu);
    m_view->setMenu(m_viewMenu);
    ValueMenu::opensOnChoice(m_viewMenu);

    m_info = new PopRoundButton(QStringLiteral("sidebar.trailing"), roundDiameter, false, this);
    // Set once from the panes given; refreshNow() changes the button's help but not whether it is
    // enabled.
    m_info->setEnabled(panes.infoPanel);
    connect(m_info, &QAbstractButton::clicked, this, &PopContentHeader::toggleInfoPanel);
    m_gear = new PopRoundButton(QStringLiteral("slider.horizontal.3"), roundDiameter, false, this);
    m_gear->setHelp(Localization::text("显示设置"));
    connect(m_gear, &QAbstractButton::clicked, this,
            [this] { toggleDisplaySettings(m_gear); });

    m_actions = new PopActionRow(m_state, CommandBarModel(m_state, m_env.menus, panes), this);

    FocusLanding::setCatchUp(this, [this] { refreshNow(); });

    // The braced list needs a single type, so a signal added here must have the same signature as
    // the others.
    for (auto signal : {&AppState::canGoBackChanged, &AppState::canGoForwardChanged, &AppState::viewModeChanged,
                        &AppState::sortKeyChanged, &AppState::sortAscendingChanged,
                        &AppState::isInfoPanelVisibleChanged, &AppState::currentFolderChanged,
                        &AppState::currentAlbumChanged, &AppState::imagesChanged, &AppState::displayedImagesChanged,
                        &AppState::subfoldersChanged, &AppState::isScanningChanged, &AppState::searchTextChanged,
                        &AppState::albumMissingItemsChanged, &AppState::albumOfflineCountChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    connect(&m_summary, &BrowsingSummary::countsChanged, this, [this] { m_refresh.schedule(); });
    // Colours are read while painting, so a change of theme needs a repaint but no new layout.
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] {
        m_searchOutline->update();
        update();
    });
    // Comes last because it uses the star and the sort, view and info buttons, and through
    // relayout() the action row and the fields too; each must exist by now.
    refreshNow();
}

PopContentHeader::~PopContentHeader() = default;

// The same font measures the title in titleRowHeight(), relayout() and shownTitle() and draws it
// in paintEvent(). If these differed, the text would no longer fit its rectangle.
QFont PopContentHeader::titleFont() const
{
    return PopStyle::font(font(), titlePixels, QFont::Black);
}

QFont PopContentHeader::statsFont() const
{
    return PopStyle::font(font(), statsPixels, QFont::Medium);
}

int PopContentHeader::titleRowHeight() const
{
    const int text = QFontMetrics(titleFont()).height() + kPopStatsGap + QFontMetrics(statsFont()).height();
    // The tallest of the three decides: the two lines of text, the star's slot or the round
    // controls with their top offset. relayout() then centres the text and the slot in this
    // height.
    return std::max({text, starSlotHeight, kRoundTop + roundDiameter});
}

// The width plays no part, as no row wraps. The sum must match the steps down in relayout(), or
// the action row would be cut off or leave a gap. The action row's status headroom is not added,
// because it lies within actionRowGap.
int PopContentHeader::heightForWidth(int) const
{
    return topPadding + kControlHeight + titleRowGap + titleRowHeight() + actionRowGap + PopActionRow::rowHeight
         + bottomPadding;
}

void PopContentHeader::fillSortMenu()
{
    m_sortMenu->clear();
    // Either entry may be absent; its heading then stays with no choices under it.
    const std::optional<MenuEntry> keys = m_env.menus.viewEntry(QStringLiteral("view.sortKey"));
    const std::optional<MenuEntry> order = m_env.menus.viewEntry(QStringLiteral("view.sortOrder"));
    m_sortMenu->addSection(Localization::text("排序方式"));
    if (keys)
        EntryMenus::addChoices(m_sortMenu, keys->children);
    // The same heading as the order's submenu in the other themes.
    m_sortMenu->addSection(Localization::text("顺序"));
    if (order)
        EntryMenus::addChoices(m_sortMenu, order->children);
}

void PopContentHeader::fillViewMenu()
{
    m_viewMenu->clear();
    struct Mode {
        AppState::ViewMode mode;
        const char* title;
        bool built;
    };
    const Mode modes[] = {
        {AppState::ViewMode::Grid, TEXT_NOOP("大图标"), m_panes.grid},
        {AppState::ViewMode::List, TEXT_NOOP("列表"), m_panes.list},
        {AppState::ViewMode::Details, TEXT_NOOP("详细信息"), m_panes.details},
    };
    QList<MenuEntry> entries;
    for (const Mode& m : modes) {
        MenuEntry e;
        e.title = Localization::text(m.title);
        // A view whose pane is not built stays listed but cannot be chosen.
        e.enabled = m.built;
        e.checked = m_state.viewMode() == m.mode;
        // Copied for the action, which runs after this function's array of modes is gone.
        const AppState::ViewMode mode = m.mode;
        e.action = [this, mode] { m_state.setViewMode(mode); };
        entries << e;
    }
    EntryMenus::addChoices(m_viewMenu, entries);
    const QList<QAction*> actions = m_viewMenu->actions();
    // Pairs actions with modes by position, so EntryMenus::addChoices() has to add one action per
    // entry, in order. The limit of 3 keeps modes[i] inside its array should the menu hold more; a
    // fourth mode needs it raised.
    for (int i = 0; i < actions.size() && i < 3; ++i)
        actions[i]->setIcon(Symbols::icon(CommandBarModel::viewModeSymbol(modes[i].mode)));
}

void PopContentHeader::refreshNow()
{
    enableNavigation(m_navigation);
    m_view->setSymbol(CommandBarModel::viewModeSymbol(m_state.viewMode()));
    m_info->setHelp(infoPanelHelp());
    const QString sortKey = AppState::title(m_state.sortKey());
    // Under the viewer, a sort chosen from the menu bar is heard as the button shows again.
    WhenShown::setName(m_sort, m_state.sortAscending() ? Localization::format("%@，升序", sortKey)
                                                       : Localization::format("%@，降序", sortKey));
    // The tooltip keeps the fixed text from the constructor, so the name tells the current order
    // and the description what the button is for.
    WhenShown::setDescription(m_sort, m_sort->toolTip());
    const qsizetype count = m_state.images().size();
    // No star while a scan runs, when the count may still grow, nor for an empty folder.
    const bool star = !m_state.isScanning() && count > 0;
    bool changed = takeSummary();
    if (star) {
        // Taken before setText(), since the star can grow with its text. New text in a star of the
        // same size moves nothing and needs no layout.
        const int side = m_star->diameter();
        m_star->setText(Localization::format("共 %lld 项", count));
        changed = changed || m_star->diameter() != side;
    }
    // isVisibleTo() tells whether the star would show if the header did. isVisible() would be
    // false while the header itself is hidden, and each refresh would then count as a change.
    if (m_star->isVisibleTo(this) != star) {
        m_star->setVisible(star);
        changed = true;
    }
    if (changed)
        relayout();
}

void PopContentHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        m_searchOutline->update();
    ThemedContentHeader::changeEvent(event);
}

// Works down the three rows, using the constants that heightForWidth() adds up. It reads m_title,
// m_stats and the star's diameter and visibility, so refreshNow() updates those first.
void PopContentHeader::relayout()
{
    // Row 1: navigation, address bar, search field.
    const int y = topPadding;
    int x = sidePadding + leadingInset();
    for (PopRoundButton* b : m_navigation) {
        b->setGeometry(x, y, navDiameter, navDiameter);
        x += navDiameter + kPopNavSpacing;
    }
    // The loop left a gap of 4 after the last button; 2 more make it the 6 between the row's
    // parts.
    x += kPopHeaderRowSpacing - kPopNavSpacing;
    const int right = width() - sidePadding;
    // The room left of `right` is shared between the address bar and the search field, with the
    // gap between them counted in.
    const auto [address, search] =
        AddressSearchSplit::of(right - x, kPopHeaderRowSpacing, addressMinWidth, searchMinWidth, searchIdealWidth);
    m_address->setGeometry(x, y, address, kControlHeight);
    const QRect searchRect(x + address + kPopHeaderRowSpacing, y, search, kControlHeight);
    m_search->setGeometry(searchRect);
    m_searchOutline->setGeometry(searchRect);
    // The outline covers exactly the search field's rectangle and must lie above it to be seen.
    m_searchOutline->raise();

    // Row 2: title block with the star, the round controls at the end.
    const int rowTop = topPadding + kControlHeight + titleRowGap;
    const int rowHeight = titleRowHeight();
    // Placed from the trailing edge inward, so the list runs backwards: on screen they read sort,
    // view, info, gear.
    int controlsX = right;
    for (QWidget* w : {static_cast<QWidget*>(m_gear), static_cast<QWidget*>(m_info), static_cast<QWidget*>(m_view),
                       static_cast<QWidget*>(m_sort)}) {
        controlsX -= roundDiameter;
        w->setGeometry(controlsX, rowTop + kRoundTop, roundDiameter, roundDiameter);
        controlsX -= kRoundSpacing;
    }
    // Takes back the spacing subtracted after the last control, which leaves controlsX at the sort
    // button's left edge.
    controlsX += kRoundSpacing;
    const bool star = m_star->isVisibleTo(this);
    // If the controls start at 400, with a side padding of 16 and a star 50 across, the text gets
    // 400 - 8 - 16 - (8 + 50) = 318. In a very narrow header the result would be negative, hence
    // the floor of 0.
    const int textRoom = std::max(0, controlsX - kMinSpacer - sidePadding - (star ? kStarGap + m_star->diameter() : 0));
    const QFontMetrics titleMetrics(titleFont());
    const QFontMetrics statsMetrics(statsFont());
    // As wide as the longer line plus one pixel, so the star follows the text closely, but no
    // wider than the room. Where the room is smaller, the lines are elided when drawn.
    const int textWidth = std::min(textRoom, std::max(titleMetrics.horizontalAdvance(m_title),
                                                      statsMetrics.horizontalAdvance(m_stats)) + 1);
    const int textHeight = titleMetrics.height() + kPopStatsGap + statsMetrics.height();
    const int textTop = rowTop + (rowHeight - textHeight) / 2;
    m_titleRect = QRect(sidePadding, textTop, textWidth, titleMetrics.height());
    // QRect::bottom() is the last row inside the rectangle, hence the 1: a title at 40 and 24 high
    // ends at 63, and the stats start at 67.
    m_statsRect = QRect(sidePadding, m_titleRect.bottom() + 1 + kPopStatsGap, textWidth, statsMetrics.height());
    const int starSide = m_star->diameter();
    m_starSlot = QRect(sidePadding + textWidth + kStarGap, rowTop + (rowHeight - starSlotHeight) / 2, starSide,
                       starSlotHeight);
    // The star overhangs its slot by 6 above and below (more once it grows for its text).
    m_star->setGeometry(m_starSlot.x(), m_starSlot.y() - (starSide - starSlotHeight) / 2, starSide, starSide);
    // The star overhangs its slot, so it is raised above any sibling it overlaps.
    m_star->raise();

    // Row 3: the action row.
    // The row's headroom for a two-line message lies in the gap above it.
    const int actionsTop = rowTop + rowHeight + actionRowGap - PopActionRow::statusHeadroom;
    // The row starts 12 higher and is 12 taller than its pills, so the pills still begin
    // actionRowGap below the title row.
    m_actions->setGeometry(sidePadding, actionsTop, std::max(0, right - sidePadding),
                           PopActionRow::statusHeadroom + PopActionRow::rowHeight);
    // The title and stats are painted by the header itself, so moving the children would not
    // redraw them at their new place.
    update();
}

QString PopContentHeader::shownTitle() const
{
    // Elided in the middle, which keeps the start and the end of a long name; the stats lose their
    // end instead.
    return QFontMetrics(titleFont()).elidedText(m_title, Qt::ElideMiddle, m_titleRect.width());
}

void PopContentHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(titleFont());
    painter.setPen(ThemeColor::color(Token::textPrimary, this));
    painter.drawText(m_titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownTitle());
    painter.setFont(statsFont());
    painter.setPen(ThemeColor::color(Token::textSecondary, this));
    painter.drawText(m_statsRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(statsFont()).elidedText(m_stats, Qt::ElideRight, m_statsRect.width()));
}

