#include "Views/MainWindow/Pop/PopActionRow.h"

#include "App/AppNotifications.h"
#include "App/State/AppState.h"
#include "Utilities/Localization.h"
#include "Views/Common/EntryMenus.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WhenShown.h"
#include "Views/MainWindow/Pop/PopMenuButton.h"
#include "Views/MainWindow/Pop/PopPillButton.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using LumvexTheme::Token;

namespace {

constexpr int kCountGap = 2;
constexpr int kStatusPadding = 10;
constexpr int kStatusVertical = 4;

struct Pill {
    const char* id;
    const char* symbol;
    bool primary;
};
constexpr Pill kPills[] = {
    {"open", "arrow.up.forward.square", false}, {"copy", "doc.on.doc", false},
    {"cut", "scissors", false},                 {"rename", "character.cursor.ibeam", false},
    {"trash", "trash", false},                  {"batch", "wand.and.stars", true},
};

QFont actionStatusFont(const QFont& base)
{
    return PopStyle::font(base, 11, QFont::DemiBold);
}

} // namespace

PopActionRow::PopActionRow(AppState& state, CommandBarModel commands, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_commands(std::move(commands))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_count = new QLabel(this);
    m_count->setFont(PopStyle::font(font(), 11, QFont::DemiBold));
    m_count->hide();
    for (const Pill& p : kPills) {
        const QString id = QString::fromLatin1(p.id);
        const std::optional<CommandBarItem> item = m_commands.item(id);
        auto* pill = new PopPillButton(item ? item->title : id, QString::fromLatin1(p.symbol), p.primary, this);
        connect(pill, &QAbstractButton::clicked, this, [this, id] { m_commands.trigger(id); });
        m_pills.insert(id, pill);
        m_order << pill;
    }
    m_more = new PopMenuButton(QStringLiteral("ellipsis"), moreDiameter, this);
    m_more->setHelp(Localization::text("更多"));
    auto* menu = new QMenu(m_more);
    menu->setAccessibleName(Localization::text("更多"));
    // Entries, titles and enabling as they are when it opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        EntryMenus::addEntries(menu, moreEntries());
    });
    m_more->setMenu(menu);

    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(fadeMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_statusOpacity = v.toReal();
        update(m_statusRect);
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (m_statusOpacity <= 0 && !m_state.statusMessage() && !m_statusText.isEmpty()) {
            m_statusText.clear();
            relayout();
        }
        update();
    });

    for (auto signal : {&AppState::selectionChanged, &AppState::selectedFoldersChanged, &AppState::focusedIDChanged,
                        &AppState::displayedImagesChanged, &AppState::imagesChanged,
                        &AppState::currentFolderChanged, &AppState::isTransferringChanged,
                        &AppState::viewModeChanged, &AppState::statusMessageChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] { restyle(); });
    restyle();
    refreshNow();
}

PopActionRow::~PopActionRow() = default;

QList<MenuEntry> PopActionRow::moreEntries() const
{
    QHash<QString, MenuEntry> byId;
    for (const MenuEntry& e : m_commands.moreMenu()) {
        if (!e.isSeparator())
            byId.insert(e.id, e);
    }
    MenuEntry divider;
    divider.kind = MenuEntry::Kind::Separator;
    QList<MenuEntry> out;
    for (const char* id : {"paste", "newFolder"}) {
        if (byId.contains(QString::fromLatin1(id)))
            out << byId.value(QString::fromLatin1(id));
    }
    // Not offered in an album with nothing selected (it would name a folder).
    if (byId.contains(QStringLiteral("videoCompress")))
        out << divider << byId.value(QStringLiteral("videoCompress"));
    // The grid's icon sizes, present only in the grid.
    if (byId.contains(QStringLiteral("iconSize.larger"))) {
        out << divider << byId.value(QStringLiteral("iconSize.larger"));
        if (byId.contains(QStringLiteral("iconSize.smaller")))
            out << byId.value(QStringLiteral("iconSize.smaller"));
    }
    return out;
}

QMenu* PopActionRow::makeMoreMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    for (const MenuEntry& e : moreEntries()) {
        if (e.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(e.title);
        action->setEnabled(e.enabled);
        const auto run = e.action;
        if (run)
            QObject::connect(action, &QAction::triggered, menu, [run] { run(); });
    }
    return menu;
}

void PopActionRow::restyle()
{
    QPalette p = m_count->palette();
    const QColor secondary = ThemeColor::color(Token::textSecondary, this);
    if (p.color(QPalette::WindowText) != secondary) {
        p.setColor(QPalette::WindowText, secondary);
        m_count->setPalette(p);
    }
    update();
}

void PopActionRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_pillsBehind)
        refreshNow();
}

void PopActionRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void PopActionRow::refreshNow()
{
    // Out of sight, or on screen still with the viewer asked for (the shell
    // covers the row in a turn of its own), the count and the pills would
    // tell a reader their words and enabling from a row going or gone: they
    // catch up as the row shows. items() works out every command's
    // enabling: once for all the pills.
    m_pillsBehind = !isVisible() || m_state.viewerImage() || m_state.compareImages();
    bool sizes = false;
    if (!m_pillsBehind) {
        const qsizetype selected = m_state.selection().size() + m_state.selectedFolders().size();
        const QString count = selected >= 1 ? Localization::format("已选 %lld 项", selected) : QString();
        if (m_count->text() != count) {
            // With no count shown before, the new words are heard as it shows.
            WhenShown::Quiet quiet(m_count);
            m_count->setText(count);
            sizes = true;
        }
        if (m_hasCount != !count.isEmpty()) {
            m_hasCount = !count.isEmpty();
            sizes = true;
        }
    }
    const QList<CommandBarItem> items = m_pillsBehind ? QList<CommandBarItem>() : m_commands.items();
    for (PopPillButton* pill : m_order) {
        const QString id = m_pills.key(pill);
        const auto item =
            std::find_if(items.cbegin(), items.cend(), [&id](const CommandBarItem& i) { return i.id == id; });
        if (item == items.cend())
            continue;
        if (pill->isEnabled() != item->enabled)
            pill->setEnabled(item->enabled);
        pill->setHelp(item->toolTip.isEmpty() ? item->title : item->toolTip);
    }

    const std::optional<QString>& message = m_state.statusMessage();
    const qreal target = message ? 1 : 0;
    if (message && *message != m_statusText) {
        m_statusText = *message;
        sizes = true;
    }
    const qreal end = m_fade->state() == QAbstractAnimation::Running ? m_fade->endValue().toReal() : m_statusOpacity;
    if (end != target) {
        m_fade->stop();
        m_fade->setStartValue(m_statusOpacity);
        m_fade->setEndValue(target);
        m_fade->start();
    }
    if (sizes)
        relayout();
}

int PopActionRow::groupWidth(bool titles, bool count) const
{
    int w = 0;
    if (count && m_hasCount)
        w += m_count->sizeHint().width() + kCountGap + spacing;
    // The pills' shadow room (2 px) is part of their gap.
    for (PopPillButton* pill : m_order)
        w += pill->sizeFor(titles).width() + spacing - int(PopStyle::shadowOffset);
    return w + moreDiameter;
}

int PopActionRow::titledWidth() const
{
    // The pills and "更多" alone: the count after them never decides
    // whether they show titles, so a count that appears moves none of them.
    return groupWidth(true, false);
}

QSize PopActionRow::sizeHint() const
{
    return {groupWidth(true, true), statusHeadroom + rowHeight};
}

QSize PopActionRow::minimumSizeHint() const
{
    return {0, statusHeadroom + rowHeight};
}

namespace {

// `text` laid out at `width`: its lines, as shown.
QStringList linesAt(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// A text's width in whole pixels, rounded up: the rounded width of
// QFontMetrics can fall short of what eliding measures, which then cuts a
// text that fits.
int advance(const QString& text, const QFont& font)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

int widestOf(const QStringList& lines, const QFont& font)
{
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, advance(line, font));
    return widest;
}

} // namespace

QStringList PopActionRow::statusLinesFor(const QString& text, const QFont& font, int room)
{
    const QFontMetrics metrics(font);
    if (room <= 0 || text.isEmpty())
        return {};
    if (advance(text, font) <= room)
        return {text};
    const QStringList atRoom = linesAt(text, font, room);
    if (atRoom.size() > 2) {
        // Past two lines: the first as it breaks, the rest elided in the middle.
        const QString rest = text.mid(text.indexOf(atRoom.first()) + atRoom.first().size()).trimmed();
        return {atRoom.first(), metrics.elidedText(rest, Qt::ElideMiddle, room)};
    }
    // Two lines of about equal width, so no word or character stands alone
    // on the second: the narrowest width that still breaks into two.
    int low = (advance(text, font) + 1) / 2;
    int high = room;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (linesAt(text, font, mid).size() <= 2)
            high = mid;
        else
            low = mid + 1;
    }
    return linesAt(text, font, high);
}

bool PopActionRow::statusFits(const QString& text, const QFont& font, int room)
{
    if (room <= 0)
        return false;
    return advance(text, font) <= room || linesAt(text, font, room).size() <= 2;
}

QString PopActionRow::statusWithNameElided(const QString& text, const QFont& font, int room)
{
    if (statusFits(text, font, room))
        return text;
    // The longest quoted part is the name: “…”, "…", 「…」 or ‘…’.
    static const std::pair<QChar, QChar> quotes[] = {
        {QChar(0x201C), QChar(0x201D)}, {QLatin1Char('"'), QLatin1Char('"')},
        {QChar(0x300C), QChar(0x300D)}, {QChar(0x2018), QChar(0x2019)}};
    qsizetype from = -1, length = 0;
    for (const auto& [open, close] : quotes) {
        for (qsizetype at = text.indexOf(open); at >= 0;) {
            const qsizetype end = text.indexOf(close, at + 1);
            if (end < 0)
                break;
            if (end - at - 1 > length) {
                from = at + 1;
                length = end - at - 1;
            }
            at = text.indexOf(open, end + 1);
        }
    }
    // Enough of the name to know it by: its start, "…", its extension.
    constexpr qsizetype kLeast = 6;
    if (from < 0 || length <= kLeast)
        return QString();
    const QString name = text.mid(from, length);
    auto withKept = [&](qsizetype keep) {
        qsizetype head = (keep + 1) / 2;
        qsizetype tail = keep - head;
        if (head > 0 && name.at(head - 1).isHighSurrogate())
            --head;
        if (tail > 0 && name.at(name.size() - tail).isLowSurrogate())
            --tail;
        return text.left(from) + name.left(head) + QChar(0x2026) + name.right(tail) + text.mid(from + length);
    };
    // The most of the name that still fits.
    qsizetype low = kLeast, high = length - 1;
    if (!statusFits(withKept(low), font, room))
        return QString();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (statusFits(withKept(mid), font, room))
            low = mid;
        else
            high = mid - 1;
    }
    return withKept(low);
}

QFont PopActionRow::statusFont() const
{
    return actionStatusFont(font());
}

QString PopActionRow::shownStatus() const
{
    return m_statusRect.isEmpty() ? QString() : m_shownStatus;
}

void PopActionRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PopActionRow::relayout()
{
    // The pills give up their titles where the titled group does not fit.
    // Beside a message, the titles and then the count give way where that
    // lets it show whole, or else with only its name shortened; a message
    // that cannot show so beside any of them takes all the room.
    const QFont messageFont = statusFont();
    bool titles = titledWidth() <= width();
    // The count follows "更多" where it has the room.
    bool count = groupWidth(titles, true) <= width();
    QString message = m_statusText;
    if (!m_statusText.isEmpty()) {
        auto roomBeside = [&](bool withTitles, bool withCount) {
            return width() - groupWidth(withTitles, withCount) - spacing - 2 * kStatusPadding;
        };
        struct Choice {
            bool titles;
            bool count;
        };
        // The count gives way first: it stands after the pills, which stay
        // where they are; the titles only where the message needs that too.
        QList<Choice> choices;
        for (bool withTitles : {true, false}) {
            if (withTitles && !titles)
                continue;
            if (m_hasCount && count)
                choices << Choice{withTitles, true};
            choices << Choice{withTitles, false};
        }
        bool chosen = false;
        for (const Choice& c : choices) {
            if (statusFits(m_statusText, messageFont, roomBeside(c.titles, c.count))) {
                titles = c.titles;
                count = c.count;
                chosen = true;
                break;
            }
        }
        for (qsizetype i = 0; !chosen && i < choices.size(); ++i) {
            const QString shortened =
                statusWithNameElided(m_statusText, messageFont, roomBeside(choices[i].titles, choices[i].count));
            if (!shortened.isEmpty()) {
                titles = choices[i].titles;
                count = choices[i].count;
                message = shortened;
                chosen = true;
            }
        }
        // Past that, the message takes all the room there is and is elided
        // in its middle, its end with the key kept.
        if (!chosen) {
            titles = choices.last().titles;
            count = choices.last().count;
        }
    }
    if (titles != m_showsTitles) {
        m_showsTitles = titles;
        for (PopPillButton* pill : m_order)
            pill->setShowsTitle(titles);
    }
    const bool showsCount = m_hasCount && count;
    if (m_count->isVisibleTo(this) != showsCount)
        m_count->setVisible(showsCount);
    int x = 0;
    // The pills sit in the bottom rowHeight; the headroom above is the message's.
    const int rowTop = std::max(0, height() - rowHeight);
    const int pillTop = rowTop + (rowHeight - (PopPillButton::pillHeight + int(PopStyle::shadowOffset))) / 2;
    for (PopPillButton* pill : m_order) {
        const QSize s = pill->sizeHint();
        pill->setGeometry(x, pillTop, s.width(), s.height());
        x += s.width() - int(PopStyle::shadowOffset) + spacing;
    }
    m_more->setGeometry(x, pillTop, moreDiameter, moreDiameter);
    x += moreDiameter + spacing;
    if (m_count->isVisibleTo(this)) {
        const QSize s = m_count->sizeHint();
        x += kCountGap;
        m_count->setGeometry(x, rowTop + (rowHeight - s.height()) / 2 - 1, s.width(), s.height());
        x += s.width() + spacing;
    }

    // The status capsule takes what is left, at most its own width, at the
    // end: one line where the message fits, else two of about equal width.
    m_statusLines = 1;
    m_shownStatus.clear();
    if (m_statusText.isEmpty()) {
        m_statusRect = QRect();
    } else {
        const QFontMetrics metrics(messageFont);
        const int ideal = advance(message, messageFont) + 2 * kStatusPadding;
        const int room = std::max(0, width() - x);
        int w = std::min(ideal, room);
        int h = metrics.height() + 2 * kStatusVertical;
        int top = rowTop + (rowHeight - h) / 2;
        m_shownStatus = ideal <= room ? message
                                      : metrics.elidedText(message, Qt::ElideMiddle, std::max(0, w - 2 * kStatusPadding));
        if (ideal > room && room > 2 * kStatusPadding) {
            const QStringList lines = statusLinesFor(message, messageFont, room - 2 * kStatusPadding);
            m_shownStatus = lines.join(QLatin1Char('\n'));
            m_statusLines = int(lines.size());
            w = std::min(room, widestOf(lines, messageFont) + 2 * kStatusPadding);
            h = int(lines.size()) * metrics.lineSpacing() + 2 * kStatusVertical;
            top = std::max(0, rowTop + rowHeight - h - (rowHeight - metrics.height() - 2 * kStatusVertical) / 2);
        }
        m_statusRect = w > 2 * kStatusPadding ? QRect(width() - w, top, w, h) : QRect();
    }
    update();
}

void PopActionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_statusRect.isEmpty() || m_statusOpacity <= 0)
        return;
    painter.setOpacity(m_statusOpacity);
    if (m_statusLines == 1) {
        painter.fillPath(PopStyle::capsule(QRectF(m_statusRect)), ThemeColor::color(Token::accent, this));
    } else {
        // Two lines: a capsule's ends would crowd them; the one-line radius serves.
        const qreal radius = (QFontMetrics(actionStatusFont(font())).height() + 2 * kStatusVertical) / 2.0;
        QPainterPath path;
        path.addRoundedRect(QRectF(m_statusRect), radius, radius);
        painter.fillPath(path, ThemeColor::color(Token::accent, this));
    }
    painter.setFont(actionStatusFont(font()));
    painter.setPen(ThemeColor::color(Token::onAccent, this));
    painter.drawText(m_statusRect.adjusted(kStatusPadding, kStatusVertical, -kStatusPadding, -kStatusVertical),
                     Qt::AlignCenter, shownStatus());
}
