#include "Views/MainWindow/Pop/PopActionRow.h"

#include "App/AppNotifications.h"
#include "App/State/AppState.h"
#include "Utilities/Localization.h"
#include "Views/Common/EntryMenus.h"
#include "Views/Common/ThemeColor.h"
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
    out << divider;
    if (byId.contains(QStringLiteral("videoCompress")))
        out << byId.value(QStringLiteral("videoCompress"));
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

void PopActionRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void PopActionRow::refreshNow()
{
    const qsizetype selected = m_state.selection().size() + m_state.selectedFolders().size();
    const QString count = selected >= 1 ? Localization::format("已选 %lld 项", selected) : QString();
    bool sizes = false;
    if (m_count->text() != count) {
        m_count->setText(count);
        sizes = true;
    }
    if (m_count->isVisibleTo(this) != !count.isEmpty()) {
        m_count->setVisible(!count.isEmpty());
        sizes = true;
    }
    // items() works out every command's enabling: once for all the pills.
    const QList<CommandBarItem> items = m_commands.items();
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

int PopActionRow::groupWidth(bool titles) const
{
    int w = 0;
    if (m_count->isVisibleTo(this))
        w += m_count->sizeHint().width() + kCountGap + spacing;
    // The pills' shadow room (2 px) is part of their gap.
    for (PopPillButton* pill : m_order)
        w += pill->sizeFor(titles).width() + spacing - int(PopStyle::shadowOffset);
    return w + moreDiameter;
}

int PopActionRow::titledWidth() const
{
    // Measured with titles whatever is shown now.
    return groupWidth(true);
}

QSize PopActionRow::sizeHint() const
{
    return {titledWidth(), statusHeadroom + rowHeight};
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

int widestOf(const QStringList& lines, const QFontMetrics& metrics)
{
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace

QStringList PopActionRow::statusLinesFor(const QString& text, const QFont& font, int room)
{
    const QFontMetrics metrics(font);
    if (room <= 0 || text.isEmpty())
        return {};
    if (metrics.horizontalAdvance(text) <= room)
        return {text};
    const QStringList atRoom = linesAt(text, font, room);
    if (atRoom.size() > 2) {
        // Past two lines: the first as it breaks, the rest elided in the middle.
        const QString rest = text.mid(text.indexOf(atRoom.first()) + atRoom.first().size()).trimmed();
        return {atRoom.first(), metrics.elidedText(rest, Qt::ElideMiddle, room)};
    }
    // Two lines of about equal width, so no word or character stands alone
    // on the second: the narrowest width that still breaks into two.
    int low = (metrics.horizontalAdvance(text) + 1) / 2;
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
    return QFontMetrics(font).horizontalAdvance(text) <= room || linesAt(text, font, room).size() <= 2;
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
    // The pills give up their titles where the titled group does not fit,
    // and where only their symbols leave the message room to show whole.
    const QFont messageFont = statusFont();
    bool titles = titledWidth() <= width();
    if (titles && !m_statusText.isEmpty()) {
        auto roomBeside = [&](bool withTitles) { return width() - groupWidth(withTitles) - spacing - 2 * kStatusPadding; };
        if (!statusFits(m_statusText, messageFont, roomBeside(true))
            && statusFits(m_statusText, messageFont, roomBeside(false)))
            titles = false;
    }
    if (titles != m_showsTitles) {
        m_showsTitles = titles;
        for (PopPillButton* pill : m_order)
            pill->setShowsTitle(titles);
    }
    int x = 0;
    // The pills sit in the bottom rowHeight; the headroom above is the message's.
    const int rowTop = std::max(0, height() - rowHeight);
    const int pillTop = rowTop + (rowHeight - (PopPillButton::pillHeight + int(PopStyle::shadowOffset))) / 2;
    if (m_count->isVisibleTo(this)) {
        const QSize s = m_count->sizeHint();
        m_count->setGeometry(x, rowTop + (rowHeight - s.height()) / 2 - 1, s.width(), s.height());
        x += s.width() + kCountGap + spacing;
    }
    for (PopPillButton* pill : m_order) {
        const QSize s = pill->sizeHint();
        pill->setGeometry(x, pillTop, s.width(), s.height());
        x += s.width() - int(PopStyle::shadowOffset) + spacing;
    }
    m_more->setGeometry(x, pillTop, moreDiameter, moreDiameter);
    x += moreDiameter + spacing;

    // The status capsule takes what is left, at most its own width, at the
    // end: one line where the message fits, else two of about equal width.
    m_statusLines = 1;
    m_shownStatus.clear();
    if (m_statusText.isEmpty()) {
        m_statusRect = QRect();
    } else {
        const QFontMetrics metrics(messageFont);
        const int ideal = metrics.horizontalAdvance(m_statusText) + 2 * kStatusPadding;
        const int room = std::max(0, width() - x);
        int w = std::min(ideal, room);
        int h = metrics.height() + 2 * kStatusVertical;
        int top = rowTop + (rowHeight - h) / 2;
        m_shownStatus = metrics.elidedText(m_statusText, Qt::ElideMiddle, std::max(0, w - 2 * kStatusPadding));
        if (ideal > room && room > 2 * kStatusPadding) {
            const QStringList lines = statusLinesFor(m_statusText, messageFont, room - 2 * kStatusPadding);
            m_shownStatus = lines.join(QLatin1Char('\n'));
            m_statusLines = int(lines.size());
            w = std::min(room, widestOf(lines, metrics) + 2 * kStatusPadding);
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
