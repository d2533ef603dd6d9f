/*
 * Shows the browsing title, its statistics, the selection count with its keys and the sort button,
 * and keeps them in step with the application state. State signals only schedule a refresh;
 * `refreshNow` then pulls the current values, stores the three texts and calls `relayout`. That
 * places the child widgets from the right and leaves in `m_keysLeft` the limit that the painted
 * title and statistics must respect. Clicks go the other way, by command id, to the command model.
 */
#include "Views/MainWindow/Clay/ClayContentHeader.h"

#include "App/AppNotifications.h"
#include "App/Shell/MenuCommands.h"
#include "App/State/AppState.h"
#include "App/Theme/ClayPalette.h"
#include "Views/Common/WhenShown.h"
#include "Utilities/Localization.h"
#include "Views/Common/EntryMenus.h"
#include "Views/Common/FocusLanding.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/ValueMenu.h"
#include "Views/MainWindow/Clay/ClayKey.h"
#include "Views/MainWindow/Clay/ClayMenuKey.h"
#include "Views/MainWindow/Clay/ClaySurface.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

using LumvexTheme::Token;

namespace {

constexpr int kKeySpacing = 5;
constexpr int kHeaderGap = 10;
constexpr int kClayTitleGap = 3;

QFont titleFont(const QFont& base)
{
    return clayFont(base, 22, QFont::Black);
}

QFont statsFont(const QFont& base)
{
    return clayFont(base, 11.5, QFont::Medium);
}

QFont clayCountFont(const QFont& base)
{
    return clayFont(base, 11, QFont::Bold);
}

// The sort key's title and its direction, with the menu's indicator.
class SortButton : public ClayMenuKey {
public:
    // The font is set on the widget itself so that `sizeHint` and `paintContent` measure the title
    // with the same metrics.
    explicit SortButton(QWidget* parent) : ClayMenuKey(parent) { setFont(clayFont(font(), 11, QFont::Bold)); }
    void setState(const QString& title, bool ascending)
    {
        if (m_title == title && m_ascending == ascending)
            return;
        m_title = title;
        m_ascending = ascending;
        // Painted from m_title: no button text, whose change Qt would tell
        // a reader beside the name the header sets.
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        // From the left: margin 10, title, gap 4, arrow 9, gap 6, chevron 8, margin 10. A title 40
        // px wide gives 87. `paintContent` repeats these numbers, so change both together.
        return QSize(10 + fontMetrics().horizontalAdvance(m_title) + 4 + 9 + 6 + 8 + 10, ClayContentHeader::keyHeight);
    }

protected:
    void paintContent(QPainter& painter, const QColor& ink) override
    {
        painter.setPen(ink);
        painter.setFont(font());
        const int textWidth = fontMetrics().horizontalAdvance(m_title);
        painter.drawText(QRect(10, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_title);
        const qreal dpr = devicePixelRatioF();
        painter.drawPixmap(QPoint(10 + textWidth + 4, (height() - 9) / 2),
                           claySymbol(m_ascending ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down"), ink, 9, dpr));
        // Placed from the right edge. At the hinted width of 87 it starts at 69, which is 6 px
        // after the arrow that covers 54 to 62.
        painter.drawPixmap(QPoint(width() - 10 - 8, (height() - 8) / 2),
                           claySymbol(QStringLiteral("chevron.down"), ink, 8, dpr));
    }

private:
    QString m_title;
    bool m_ascending = true;
};

} // namespace

ClayContentHeader::ClayContentHeader(AppState& state, const MenuCommands& menus, const CommandBarModel& commands,
                                     QWidget* parent)
    : ThemedBar(parent)
    , m_state(state)
    , m_menus(menus)
    , m_commands(commands)
    , m_summary(state)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    struct Key {
        const char* id;
        const char* symbol;
        const char* help;
    };
    // The order here is the order on screen, left to right. A null help text marks the key whose
    // tooltip comes from `CommandBarModel`.
    const Key keys[] = {
        {"open", "arrow.up.forward.square", TEXT_NOOP("打开")},
        {"cut", "scissors", TEXT_NOOP("剪切（Ctrl+X），到目标文件夹粘贴即移动")},
        {"copy", "doc.on.doc", TEXT_NOOP("拷贝（Ctrl+C）")},
        {"rename", "character.cursor.ibeam", TEXT_NOOP("重命名")},
        {"trash", "trash", nullptr},
    };
    for (const Key& k : keys) {
        auto* key = new ClayKey(QString::fromLatin1(k.symbol), 10, keyHeight, keyHeight, this);
        key->setHelp(k.help ? Localization::text(k.help) : CommandBarModel::trashToolTip());
        const QString id = QString::fromLatin1(k.id);
        // The model's rule: rename acts on the one selected file, never on
        // a focus that may lie elsewhere.
        connect(key, &QAbstractButton::clicked, this, [this, id] { m_commands.trigger(id); });
        // Switched by every selection, out of sight under the viewer too.
        WhenShown::holdEnabling(key);
        // The two lists run in parallel: `refreshNow` looks up the command for `m_keys[i]` with
        // `m_keyIds[i]`, so they must grow together.
        m_keys << key;
        m_keyIds << id;
    }
    // The member is declared as a plain `QToolButton`, but `refreshNow` casts it back to
    // `SortButton` without a check, so nothing else may be assigned to it.
    m_sort = new SortButton(this);
    m_sort->setToolTip(Localization::text("排序方式"));
    m_sortMenu = new QMenu(m_sort);
    m_sortMenu->setAccessibleName(m_sort->toolTip());
    m_sort->setMenu(m_sortMenu);
    // The menu is rebuilt at each opening, so its entries reflect the sort order of that moment.
    connect(m_sortMenu, &QMenu::aboutToShow, this, &ClayContentHeader::fillSortMenu);
    // The button reads the order chosen before the menu gives it the keys back.
    FocusLanding::chooseBeforeClosing(m_sortMenu, m_sort);
    ValueMenu::opensOnChoice(m_sortMenu);
    FocusLanding::setCatchUp(this, [this] { refreshNow(); });

    // The braced list deduces a single type, so the signals in it must all share one signature; a
    // signal with other parameters needs its own connect. A burst of them goes through `m_refresh`
    // and does not rebuild the header directly.
    for (auto signal : {&AppState::sortKeyChanged, &AppState::sortAscendingChanged, &AppState::currentFolderChanged,
                        &AppState::currentAlbumChanged, &AppState::imagesChanged, &AppState::displayedImagesChanged,
                        &AppState::subfoldersChanged, &AppState::isScanningChanged, &AppState::searchTextChanged,
                        &AppState::albumMissingItemsChanged, &AppState::albumOfflineCountChanged,
                        &AppState::selectionChanged, &AppState::selectedFoldersChanged, &AppState::focusedIDChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    connect(&m_summary, &BrowsingSummary::countsChanged, this, [this] { m_refresh.schedule(); });
    // Colours are looked up while painting, so a theme change needs a repaint but no new texts or
    // layout.
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] { update(); });
    refreshNow();
}

int ClayContentHeader::preferredHeight() const
{
    // With a title line of 27 px and a statistics line of 14 px this is 14 + 27 + 3 + 14 + 10 =
    // 68.
    return topPadding + QFontMetrics(titleFont(font())).height() + kClayTitleGap + QFontMetrics(statsFont(font())).height()
         + bottomPadding;
}

QSize ClayContentHeader::sizeHint() const
{
    // The width is only a starting point because the horizontal policy expands; the height is
    // binding under the fixed vertical policy.
    return QSize(600, preferredHeight());
}

QMenu* ClayContentHeader::sortMenu()
{
    // Filled here as well, since `aboutToShow` fires only when the menu really opens.
    fillSortMenu();
    return m_sortMenu;
}

void ClayContentHeader::fillSortMenu()
{
    // The 显示 menu's own sort entries under one heading, as two exclusive groups.
    m_sortMenu->clear();
    m_sortMenu->addSection(Localization::text("排序方式"));
    bool first = true;
    for (const QString& id : {QStringLiteral("view.sortKey"), QStringLiteral("view.sortOrder")}) {
        const std::optional<MenuEntry> entry = m_menus.viewEntry(id);
        if (!entry)
            continue;
        if (!first)
            m_sortMenu->addSeparator();
        // Cleared only once an entry has been found, so a missing first group does not leave a
        // separator at the top.
        first = false;
        EntryMenus::addChoices(m_sortMenu, entry->children);
    }
}

void ClayContentHeader::refreshNow()
{
    const QString title = m_summary.title();
    const QString stats = m_summary.statsText();
    // Files and folders count together: two files and one folder give 3.
    const qsizetype selected = m_state.selection().size() + m_state.selectedFolders().size();
    const QString count = selected > 0 ? Localization::format("已选 %lld 项", selected) : QString();
    for (int i = 0; i < m_keys.size(); ++i) {
        const std::optional<CommandBarItem> item = m_commands.item(m_keyIds[i]);
        // A command the model does not offer leaves its key disabled. Visibility follows the
        // selection alone, so a disabled key still holds its place in the row.
        m_keys[i]->setEnabled(item && item->enabled);
        m_keys[i]->setVisible(selected > 0);
    }
    const QString sortKey = AppState::title(m_state.sortKey());
    static_cast<SortButton*>(m_sort)->setState(sortKey, m_state.sortAscending());
    // Read as shown, the key and its arrow ("Name ↑"); what it does is its description.
    const QString sortName = m_state.sortAscending() ? Localization::format("%@，升序", sortKey)
                                                     : Localization::format("%@，降序", sortKey);
    // Set only when it differs, so a refresh that leaves the order alone tells a screen reader
    // nothing.
    if (m_sort->accessibleName() != sortName)
        m_sort->setAccessibleName(sortName);
    if (m_sort->accessibleDescription() != m_sort->toolTip())
        m_sort->setAccessibleDescription(m_sort->toolTip());
    if (title != m_title || stats != m_stats || count != m_count) {
        m_title = title;
        m_stats = stats;
        m_count = count;
        // Under the viewer it is told as it shows again. Described first:
        // a reader told the new name reads the new folder's counts with it,
        // never the old one's.
        WhenShown::setDescription(this, stats);
        WhenShown::setName(this, title);
    }
    // Runs even when the three texts are unchanged, because a new sort key alone alters the sort
    // button's width.
    relayout();
}

void ClayContentHeader::relayout()
{
    // Right to left: the sort menu, then the keys and the count; the title
    // keeps what is left, at least its own priority over the keys.
    const int bottom = height() - bottomPadding;
    // With a width of 600, a sort button of 87 and a count of 50, the sort button starts at 495,
    // the five keys at 335 and the count at 278, which becomes `m_keysLeft`.
    int r = width() - sidePadding;
    const QSize sort = m_sort->sizeHint();
    r -= sort.width();
    m_sort->setGeometry(r, bottom - keyHeight, sort.width(), keyHeight);
    if (!m_count.isEmpty()) {
        r -= kHeaderGap;
        for (int i = int(m_keys.size()) - 1; i >= 0; --i) {
            r -= keyHeight;
            m_keys[i]->setGeometry(r, bottom - keyHeight, keyHeight, keyHeight);
            r -= kKeySpacing;
        }
        // Must match the font and the 2 px used in `paintEvent`, or the count would run into the
        // title.
        r -= QFontMetrics(clayCountFont(font())).horizontalAdvance(m_count) + 2;
    }
    m_keysLeft = r;
    update();
}

QRect ClayContentHeader::titleRect() const
{
    const int minimumGap = 8;
    // In the example above the title gets 278 - 8 - 18 = 252 px. In a narrow window the difference
    // can turn negative, hence the floor at zero.
    return QRect(sidePadding, topPadding, std::max(0, m_keysLeft - minimumGap - sidePadding),
                 QFontMetrics(titleFont(font())).height());
}

QString ClayContentHeader::shownTitle() const
{
    return QFontMetrics(titleFont(font())).elidedText(m_title, Qt::ElideMiddle, titleRect().width());
}

void ClayContentHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted before the texts, so a shadow never covers them.
    paintChildShadows(painter, this);
    const QRect t = titleRect();
    painter.setFont(titleFont(font()));
    painter.setPen(ThemeColor::color(Token::textPrimary, this));
    painter.drawText(t, Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
    const QFont stats = statsFont(font());
    const QFontMetrics statsMetrics(stats);
    painter.setFont(stats);
    painter.setPen(ThemeColor::color(Token::textSecondary, this));
    // `bottom()` is the last pixel inside, hence the + 1. A 27 px title ends at 40 and the
    // statistics start at 44.
    const QRect s(sidePadding, t.bottom() + 1 + kClayTitleGap, t.width(), statsMetrics.height());
    painter.drawText(s, Qt::AlignLeft | Qt::AlignVCenter, statsMetrics.elidedText(m_stats, Qt::ElideRight, s.width()));
    if (!m_count.isEmpty() && !m_keys.isEmpty()) {
        const QFont count = clayCountFont(font());
        painter.setFont(count);
        painter.setPen(ThemeColor::color(Token::accent, this));
        const int w = QFontMetrics(count).horizontalAdvance(m_count);
        // The count has no widget of its own, so its place is derived from the first key, where
        // `relayout` last put it. Its left edge coincides with `m_keysLeft`.
        const QRect first = m_keys.first()->geometry();
        painter.drawText(QRect(first.left() - kKeySpacing - 2 - w, first.top(), w + 1, first.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_count);
    }
}
