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

// `text` broken into at most two lines of `room` pixels; the second is
// elided in the middle when the text needs more.
QStringList statusLinesFor(const QString& text, const QFont& font, int room)
{
    const QFontMetrics metrics(font);
    if (room <= 0)
        return {};
    if (metrics.horizontalAdvance(text) <= room)
        return {text};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(room);
    layout.endLayout();
    const qsizetype cut = std::max<qsizetype>(1, first.textLength());
    const QString rest = text.mid(cut).trimmed();
    return {text.left(cut).trimmed(), metrics.elidedText(rest, Qt::ElideMiddle, room)};
}

} // namespace

QString PopActionRow::shownStatus() const
{
    if (m_statusRect.isEmpty())
        return QString();
    const int room = m_statusRect.width() - 2 * kStatusPadding;
    const QFontMetrics metrics(actionStatusFont(font()));
    if (m_statusLines == 1)
        return metrics.elidedText(m_statusText, Qt::ElideMiddle, std::max(0, room));
    return statusLinesFor(m_statusText, actionStatusFont(font()), room).join(QLatin1Char('\n'));
}

void PopActionRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PopActionRow::relayout()
{
    // Only the width decides, so showing titles can never flip the choice back.
    const bool titles = titledWidth() <= width();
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
    // end: one line where the message fits, else two as wide as they need.
    m_statusLines = 1;
    if (m_statusText.isEmpty()) {
        m_statusRect = QRect();
    } else {
        const QFontMetrics metrics(actionStatusFont(font()));
        const int ideal = metrics.horizontalAdvance(m_statusText) + 2 * kStatusPadding;
        const int room = std::max(0, width() - x);
        int w = std::min(ideal, room);
        int h = metrics.height() + 2 * kStatusVertical;
        int top = rowTop + (rowHeight - h) / 2;
        if (ideal > room && room > 2 * kStatusPadding) {
            const QStringList lines = statusLinesFor(m_statusText, actionStatusFont(font()), room - 2 * kStatusPadding);
            int widest = 0;
            for (const QString& line : lines)
                widest = std::max(widest, metrics.horizontalAdvance(line));
            m_statusLines = int(lines.size());
            w = std::min(room, widest + 2 * kStatusPadding);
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
