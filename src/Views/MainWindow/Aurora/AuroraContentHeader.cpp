/*
 * Builds, lays out and paints the header's controls, title, statistics and sort chips. AppState
 * signals schedule a refresh; refreshNow() then copies the state into the buttons and calls
 * relayout() when a chip's width changed. Clicks go the other way, into AppState or a popup, and
 * what they change comes back through those signals. Buttons are child widgets placed by hand,
 * while the title and the statistics line are painted straight onto the header. heightForWidth(),
 * relayout() and paintEvent() each add up the same paddings and font heights, so a change to the
 * vertical order has to be made in all three.
 */
#include "Views/MainWindow/Aurora/AuroraContentHeader.h"

#include "Views/Common/ChoiceGroup.h"
#include "Views/Common/FocusRing.h"
#include "App/AppNotifications.h"
#include "App/Header/AddressSearchSplit.h"
#include "App/State/AppState.h"
#include "Utilities/Localization.h"
#include "Views/Common/BandedPainting.h"
#include "Views/Common/EntryMenus.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WhenShown.h"
#include "Views/MainWindow/Aurora/AuroraSurfaces.h"
#include "Views/MainWindow/Aurora/RoundIconButton.h"
#include "Views/MainWindow/Header/AddressBarView.h"
#include "Views/MainWindow/Header/SearchFieldView.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using LumvexTheme::Token;

namespace {

constexpr int kTopPadding = 12;
constexpr int kBottomPadding = 10;
constexpr int kHeaderRowSpacing = 6;
constexpr int kNavSpacing = 2;
constexpr int kTitleGap = 12;
constexpr int kStatsGap = 2;
constexpr int kChipsGap = 10;
constexpr int kChipSpacing = 6;
// The well is three segments and a 2 pixel rim on both sides: 2 + 3 × 26 + 2 = 82. Its height
// works the same way: 2 + 22 + 2 is the controlHeight of 26. Another segment needs a wider well.
constexpr int kWellWidth = 82;
constexpr int kSegmentWidth = 26;
constexpr int kSegmentHeight = 22;

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    return path;
}

// A capsule filled in short bands: a whole antialiased outline holds enough
// spans for Qt to hand it to its fill threads and wait for them, at every
// paint of the header.
void fillCapsule(QPainter& painter, const QWidget* widget, const QRectF& rect, const QColor& color)
{
    // The path is built once and the same whole path is filled in each call of the lambda.
    // toAlignedRect() rounds outward, so a rect with half-pixel edges, as the active segment has,
    // is still covered completely.
    const QPainterPath path = capsule(rect);
    BandedPainting::paintInBands(painter, rect.toAlignedRect(), widget->devicePixelRatioF(),
                                 [&] { painter.fillPath(path, color); }, 16);
}

// One sort key: its title, and on the active chip the direction's arrow.
class SortChip : public QAbstractButton {
public:
    SortChip(AppState::SortKey key, QWidget* parent) : QAbstractButton(parent), m_key(key)
    {
        setFocusPolicy(Qt::TabFocus);
        setFont(auroraFont(font(), 11, QFont::Bold));
        setText(AppState::title(key));
    }
    AppState::SortKey key() const { return m_key; }
    // Tells the chip whether its key is the sort key, and the direction. Nothing happens when both
    // are unchanged. The arrow makes an active chip wider, so the size hint is announced as
    // changed; the header places chips itself, though, and refreshNow() compares the hints to
    // learn that it must lay out again.
    void setState(bool active, bool ascending)
    {
        if (m_active == active && m_ascending == ascending)
            return;
        m_active = active;
        m_ascending = ascending;
        updateGeometry();
        update();
    }
    bool isActive() const { return m_active; }
    QString arrow() const { return m_active ? (m_ascending ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down")) : QString(); }
    QSize sizeHint() const override
    {
        // Text 40 pixels wide gives a chip of 10 + 40 + 10 = 60, or 72 when active. paintEvent()
        // then draws the arrow from 10 + 40 + 3 = 53 to 62, which leaves the same 10 at the right
        // end. The numbers here and there must change together.
        int w = 10 + fontMetrics().horizontalAdvance(text()) + 10;
        if (m_active)
            w += 3 + 9;
        return QSize(w, fontMetrics().height() + 8);
    }

protected:
    bool hitButton(const QPoint& pos) const override { return capsuleContains(this, pos); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        fillCapsule(painter, this, QRectF(rect()), ThemeColor::color(m_active ? Token::chipOn : Token::chipFill, this));
        if (isDown()) {
            // A tenth of the window's text colour over the fill darkens a light theme and lightens
            // a dark one. The text is drawn later, so the shade does not touch it.
            QColor shade = palette().color(QPalette::WindowText);
            shade.setAlphaF(0.1f);
            fillCapsule(painter, this, QRectF(rect()), shade);
        }
        const Token ink = m_active ? Token::chipOnText : Token::textPrimary;
        painter.setPen(ThemeColor::color(ink, this));
        const int textWidth = fontMetrics().horizontalAdvance(text());
        painter.drawText(QRect(10, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (m_active)
            auroraSymbol(arrow(), ink).paint(&painter, QRect(10 + textWidth + 3, (height() - 9) / 2, 9, 9));
        FocusRing::paint(painter, this, QRectF(rect()), height() / 2.0);
    }

private:
    AppState::SortKey m_key;
    bool m_active = false;
    bool m_ascending = true;
};

// One segment of the view-mode well.
class ModeSegment : public QAbstractButton {
public:
    ModeSegment(AppState::ViewMode mode, const QString& symbol, QWidget* parent)
        : QAbstractButton(parent), m_mode(mode), m_symbol(symbol)
    {
        setFocusPolicy(Qt::TabFocus);
        resize(kSegmentWidth, kSegmentHeight);
        // One of three, to a reader and to the arrows.
        setCheckable(true);
        // Qt applies this among checkable siblings, so the segments have to share one parent, the
        // well.
        setAutoExclusive(true);
    }
    AppState::ViewMode mode() const { return m_mode; }
    // Called for each segment on a refresh. Qt refuses to uncheck the checked button of an
    // exclusive set, so setActive(false) may leave the check where it is until the new segment is
    // checked. That is why painting goes by m_active, which follows the state, and not by
    // isChecked(). setChecked() stays outside the comparison because a click moves the check
    // before m_active changes.
    void setActive(bool active)
    {
        setChecked(active);
        if (m_active != active) {
            m_active = active;
            update();
        }
    }
    bool isActive() const { return m_active; }

protected:
    bool hitButton(const QPoint& pos) const override { return capsuleContains(this, pos); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.4);
        if (m_active) {
            // The pill ends 1.5 pixels above the bottom to leave room for its shadow one pixel
            // lower: at height 22 the pill spans 0.5 to 20.5 and the shadow 1.5 to 21.5, both
            // inside the widget.
            const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
            fillCapsule(painter, this, r.translated(0, 1), QColor(0, 0, 0, 26));
            fillCapsule(painter, this, r, ThemeColor::color(Token::pill, this));
        }
        auroraSymbol(m_symbol, m_active ? Token::textPrimary : Token::textSecondary)
            .paint(&painter, QRect((width() - 12) / 2, (height() - 12) / 2, 12, 12));
        painter.setOpacity(1);
        FocusRing::paint(painter, this, QRectF(rect()), height() / 2.0);
    }

private:
    AppState::ViewMode m_mode;
    QString m_symbol;
    bool m_active = false;
};

// The well behind the segments.
class ModeWell : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        fillCapsule(painter, this, QRectF(rect()), ThemeColor::color(Token::chipFill, this));
    }
};

} // namespace

AuroraContentHeader::AuroraContentHeader(const DisplaySettingsPopover::Environment& environment,
                                         CommandBarModel::Panes panes, QWidget* parent)
    : ThemedContentHeader(environment, panes, parent)
    , m_commands(environment.state, environment.menus, panes)
{
    for (const NavigationCommand& n : NavigationCommand::all()) {
        auto* b = new RoundIconButton(n.symbol, controlHeight, false, 13, this);
        b->setHelp(n.help);
        // The member pointer itself is copied into the lambda, so the connection does not refer to
        // the loop variable.
        const auto run = n.run;
        connect(b, &QAbstractButton::clicked, this, [this, run] { (m_state.*run)(); });
        // Switched by every folder opened, out of sight under the viewer too.
        WhenShown::holdEnabling(b);
        m_navigation << b;
    }
    makeFields();

    m_modeWell = new ModeWell(this);
    struct Mode {
        AppState::ViewMode mode;
        const char* symbol;
        const char* help;
        bool built;
    };
    // TEXT_NOOP only marks the labels for translation; they are looked up in the loop below. A
    // mode whose pane is not built keeps its place in the well, disabled and dimmed.
    const Mode modes[] = {
        {AppState::ViewMode::Grid, "square.grid.2x2", TEXT_NOOP("大图标"), panes.grid},
        {AppState::ViewMode::List, "list.bullet", TEXT_NOOP("列表"), panes.list},
        {AppState::ViewMode::Details, "list.bullet.rectangle", TEXT_NOOP("详细信息"), panes.details},
    };
    for (int i = 0; i < 3; ++i) {
        auto* segment = new ModeSegment(modes[i].mode, QString::fromLatin1(modes[i].symbol), m_modeWell);
        // The segments lie edge to edge at x = 2, 28 and 54; the last ends at 80, two pixels
        // before the well's end.
        segment->move(2 + i * kSegmentWidth, 2);
        segment->setToolTip(Localization::text(modes[i].help));
        segment->setAccessibleName(segment->toolTip());
        segment->setEnabled(modes[i].built);
        const AppState::ViewMode mode = modes[i].mode;
        // Chosen by a click, the arrows or a reader's toggle alike.
        connect(segment, &QAbstractButton::toggled, this, [this, mode](bool on) {
            // refreshNow() checks segments too and so lands here; comparing with the state keeps
            // that from setting the mode again. The segment that loses its check is ignored, as
            // the one gaining it reports the change.
            if (on && m_state.viewMode() != mode)
                m_state.setViewMode(mode);
        });
        m_modes << segment;
    }
    ChoiceGroup::join(m_modes);

    m_more = new RoundIconButton(QStringLiteral("ellipsis"), controlHeight, false, 13, this);
    m_more->setFrameSize(QSize(28, controlHeight));
    m_more->setHelp(Localization::text("更多"));
    connect(m_more, &QAbstractButton::clicked, this, &AuroraContentHeader::showMoreMenu);
    m_info = new RoundIconButton(QStringLiteral("sidebar.trailing"), controlHeight, false, 13, this);
    connect(m_info, &QAbstractButton::clicked, this, &AuroraContentHeader::toggleInfoPanel);
    m_gear = new RoundIconButton(QStringLiteral("gearshape"), controlHeight, false, 13, this);
    m_gear->setHelp(Localization::text("显示设置"));
    connect(m_gear, &QAbstractButton::clicked, this,
            [this] { toggleDisplaySettings(m_gear); });

    for (AppState::SortKey key : EnumCases<AppState::SortKey>::all) {
        auto* chip = new SortChip(key, this);
        connect(chip, &QAbstractButton::clicked, this, [this, key] {
            // A click on the active chip turns the direction round; a click on another chip
            // changes the key and leaves the direction to AppState.
            if (m_state.sortKey() == key)
                m_state.setSortAscending(!m_state.sortAscending());
            else
                m_state.setSortKey(key);
        });
        m_chips << chip;
    }

    // The braces form one initializer list, so the signals in it must all have the same member
    // pointer type. A signal with other arguments needs a connect of its own.
    for (auto signal : {&AppState::canGoBackChanged, &AppState::canGoForwardChanged, &AppState::viewModeChanged,
                        &AppState::sortKeyChanged, &AppState::sortAscendingChanged,
                        &AppState::isInfoPanelVisibleChanged, &AppState::currentFolderChanged,
                        &AppState::currentAlbumChanged, &AppState::imagesChanged, &AppState::displayedImagesChanged,
                        &AppState::subfoldersChanged, &AppState::isScanningChanged, &AppState::searchTextChanged,
                        &AppState::albumMissingItemsChanged, &AppState::albumOfflineCountChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    connect(&m_summary, &BrowsingSummary::countsChanged, this, [this] { m_refresh.schedule(); });
    // Colours are looked up at paint time, so a new theme needs a repaint here but no layout.
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] { update(); });
    // Comes last because it uses the buttons made above. It also gives the information button its
    // first help text and the chips their first tooltips.
    refreshNow();
}

AuroraContentHeader::~AuroraContentHeader()
{
    // Null unless a menu still exists, and deleting null does nothing. A menu left open goes here,
    // before this class's members do, and not later with the other child widgets.
    delete m_menu;
}

int AuroraContentHeader::titleHeight() const
{
    // Must name the same font as paintEvent(), as must statsHeight(), or the text would not fit
    // the row reserved for it.
    return QFontMetrics(auroraFont(font(), 24, QFont::Black)).height();
}

int AuroraContentHeader::statsHeight() const
{
    return QFontMetrics(auroraFont(font(), 11.5)).height();
}

int AuroraContentHeader::chipHeight() const
{
    // One chip stands for the row: the height comes from the font, which the chips share, and not
    // from the text or the arrow.
    return m_chips.isEmpty() ? 0 : m_chips.first()->sizeHint().height();
}

// The width does not matter: the title and the statistics are cut to one line each, and the chips
// stay in one row.
int AuroraContentHeader::heightForWidth(int) const
{
    return kTopPadding + controlHeight + kTitleGap + titleHeight() + kStatsGap + statsHeight() + kChipsGap
         + chipHeight() + kBottomPadding;
}

void AuroraContentHeader::refreshNow()
{
    enableNavigation(m_navigation);
    for (QAbstractButton* b : m_modes) {
        auto* segment = static_cast<ModeSegment*>(b);
        segment->setActive(segment->mode() == m_state.viewMode());
    }
    bool chipsChanged = false;
    for (QAbstractButton* b : m_chips) {
        auto* chip = static_cast<SortChip*>(b);
        const bool active = chip->key() == m_state.sortKey();
        // The hint is taken before and after setState(), so a move of the sort key is seen as a
        // change of width, while a mere turn of the arrow is not and costs no layout.
        const QSize before = chip->sizeHint();
        chip->setState(active, m_state.sortAscending());
        chipsChanged |= before != chip->sizeHint();
        // The active chip's tooltip tells the present direction, the others' their title. The
        // accessible name depends on the same values, so it is renewed along with the tooltip.
        const QString help = active ? (m_state.sortAscending() ? Localization::text("升序") : Localization::text("降序"))
                                    : AppState::title(chip->key());
        if (chip->toolTip() != help) {
            chip->setToolTip(help);
            chip->setAccessibleName(AppState::title(chip->key()) + (active ? QStringLiteral(" ") + help : QString()));
        }
    }
    m_info->setHelp(infoPanelHelp());
    // The chips and segments ask for their own repaint, but the title and the statistics are the
    // header's own painting and need update() here.
    if (takeSummary())
        update();
    if (chipsChanged)
        relayout();
}

void AuroraContentHeader::relayout()
{
    const int y = kTopPadding;
    // leadingInset() moves only the controls row; the title, the statistics and the chips start at
    // sidePadding.
    int x = sidePadding + leadingInset();
    for (RoundIconButton* b : m_navigation) {
        b->setGeometry(x, y, controlHeight, controlHeight);
        x += controlHeight + kNavSpacing;
    }
    // The loop has already added kNavSpacing after the last button; this widens that gap from 2 to
    // 6. Four buttons without an inset end at 16 + 4 × 28 + 4 = 132.
    x += kHeaderRowSpacing - kNavSpacing;
    // Right to left: gear, info, more, well; what is left goes to the
    // search field and the address bar.
    int right = width() - sidePadding;
    // Each call takes its width off `right` and then the gap, so the order of the calls is the
    // order from the right edge inward. At width 800 the gear lies at 758, the information button
    // at 726, the menu button at 692 and the well at 604. `right` ends at 598, leaving 598 - 132 =
    // 466 for both fields and the gap between them.
    auto placeRight = [&](QWidget* w, int wWidth, int wHeight) {
        right -= wWidth;
        w->setGeometry(right, y + (controlHeight - wHeight) / 2, wWidth, wHeight);
        right -= kHeaderRowSpacing;
    };
    placeRight(m_gear, controlHeight, controlHeight);
    placeRight(m_info, controlHeight, controlHeight);
    placeRight(m_more, 28, controlHeight);
    placeRight(m_modeWell, kWellWidth, controlHeight);
    const auto [address, search] =
        AddressSearchSplit::of(right - x, kHeaderRowSpacing, addressMinWidth, searchMinWidth, searchMaxWidth);
    m_address->setGeometry(x, y, address, controlHeight);
    m_search->setGeometry(x + address + kHeaderRowSpacing, y, search, controlHeight);

    int chipX = sidePadding;
    // The same sum as heightForWidth(), without the chip row and the bottom padding.
    const int chipY = kTopPadding + controlHeight + kTitleGap + titleHeight() + kStatsGap + statsHeight() + kChipsGap;
    for (QAbstractButton* chip : m_chips) {
        const QSize s = chip->sizeHint();
        chip->setGeometry(chipX, chipY, s.width(), s.height());
        chipX += s.width() + kChipSpacing;
    }
    update();
}

void AuroraContentHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Held at zero or more, so a header narrower than its paddings does not pass on a negative
    // width.
    const int textWidth = std::max(0, width() - 2 * sidePadding);
    const int titleY = kTopPadding + controlHeight + kTitleGap;
    const QFont titleFont = auroraFont(font(), 24, QFont::Black);
    painter.setFont(titleFont);
    painter.setPen(ThemeColor::color(Token::textPrimary, this));
    painter.drawText(QRect(sidePadding, titleY, textWidth, titleHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont).elidedText(m_title, Qt::ElideMiddle, textWidth));
    const QFont statsFont = auroraFont(font(), 11.5);
    painter.setFont(statsFont);
    painter.setPen(ThemeColor::color(Token::textSecondary, this));
    painter.drawText(QRect(sidePadding, titleY + titleHeight() + kStatsGap, textWidth, statsHeight()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(statsFont).elidedText(m_stats, Qt::ElideRight, textWidth));
}

// Built afresh from the commands at each call, so its entries match the moment it opens. With a
// null parent the caller has to delete it.
QMenu* AuroraContentHeader::makeMoreMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->setAccessibleName(Localization::text("更多"));
    EntryMenus::addEntries(menu, m_commands.moreMenu());
    return menu;
}

void AuroraContentHeader::showMoreMenu()
{
    // While a menu exists, another call closes it and opens none. The QPointer turns null by
    // itself once the menu is deleted.
    if (m_menu) {
        m_menu->close();
        return;
    }
    m_menu = makeMoreMenu(this);
    // popup() returns at once, so the menu has to outlive this function and delete itself when
    // closed.
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height() + 4)));
}


QWidget* AuroraContentHeader::openPopup() const
{
    if (m_menu)
        return m_menu;
    return m_popover;
}
