#include "Views/MainWindow/Info/StatusBarView.h"

#include "App/AppNotifications.h"
#include "App/Info/ScanNotice.h"
#include "App/State/AppState.h"
#include "Utilities/DisplayName.h"
#include "Views/Common/Accessibility.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WhenShown.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>

namespace {

constexpr int kSidePadding = 12;
constexpr int kStatusBarSpacing = 8;

// The line is painted: a screen reader reads its texts as the status bar's name.
class StatusBarAccessible : public QAccessibleWidget {
public:
    explicit StatusBarAccessible(StatusBarView* bar)
        : QAccessibleWidget(bar, QAccessible::StatusBar)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        return static_cast<const StatusBarView*>(widget())->spokenName();
    }
};

QAccessibleInterface* statusBarFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("StatusBarView") && object && object->isWidgetType())
        return new StatusBarAccessible(static_cast<StatusBarView*>(object));
    return nullptr;
}

} // namespace

StatusBarView::StatusBarView(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    Accessibility::installFactory(statusBarFactory);
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFont(TextStyle::font(TextStyle::Style::caption, font()));

    // Every member the left text and the message read.
    for (auto signal : {&AppState::viewerImageChanged, &AppState::displayedImagesChanged,
                        &AppState::currentFolderChanged, &AppState::currentAlbumChanged,
                        &AppState::isScanningChanged, &AppState::searchTextChanged, &AppState::imagesChanged,
                        &AppState::selectionChanged, &AppState::albumMissingItemsChanged,
                        &AppState::albumOfflineCountChanged, &AppState::statusMessageChanged,
                        &AppState::folderListingErrorChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    connect(&ScanNotice::of(m_state), &ScanNotice::changed, this, [this] { m_refresh.schedule(); });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, qOverload<>(&QWidget::update));
    refreshNow();
}

QSize StatusBarView::sizeHint() const
{
    return QSize(200, barHeight);
}

void StatusBarView::refreshNow()
{
    StatusInputs inputs = StatusInputs::from(m_state);
    // A message is one line whatever it holds.
    const QString message = DisplayName::oneLine(m_state.statusMessage().value_or(QString()));
    if (m_inputs == inputs && m_message == message)
        return;
    if (m_inputs != inputs) {
        m_text = StatusText::make(inputs);
        m_inputs = std::move(inputs);
    }
    m_message = message;
    update();
    tellName();
}

QString StatusBarView::spokenName() const
{
    if (m_message.isEmpty())
        return m_text;
    return m_text + QStringLiteral(" · ") + m_message;
}

void StatusBarView::tellName()
{
    // Out of sight (the viewer covers it) it waits: the name it shows with
    // is told then, if a reader has not heard it already. Inputs that change
    // while the words stay (a focus, one file selected) tell nothing, nor
    // does a quick listing: a reader hears the counts it ends with.
    WhenShown::apply(this, QStringLiteral("name"), [this] {
        if (!isVisible() || !accessibleName().isEmpty() || spokenName() == m_heard)
            return;
        if (m_inputs && m_inputs->isScanning && !m_inputs->listingIsLong)
            return;
        m_heard = spokenName();
        if (Accessibility::isActive()) {
            QAccessibleEvent event(this, QAccessible::NameChanged);
            Accessibility::send(event);
        }
    });
}

int StatusBarView::messageWidth() const
{
    return m_message.isEmpty() ? 0 : fontMetrics().horizontalAdvance(m_message);
}

QString StatusBarView::shownStatusText() const
{
    return shown().shownText;
}

const StatusBarView::Shown& StatusBarView::shown() const
{
    if (m_shown.text == m_text && m_shown.message == m_message && m_shown.width == width()
        && m_shown.dpi == logicalDpiY() && m_shown.font == font())
        return m_shown;
    m_shown = {m_text, m_message, width(), logicalDpiY(), font(), {}, {}};
    const int message = messageWidth();
    const int available = width() - 2 * kSidePadding - (message > 0 ? message + kStatusBarSpacing : 0);
    m_shown.shownText = fontMetrics().elidedText(m_text, Qt::ElideMiddle, std::max(0, available));
    // The message keeps its place; only a message wider than the bar elides.
    const int inner = rect().adjusted(kSidePadding, 4, -kSidePadding, -4).width();
    m_shown.shownMessage = fontMetrics().elidedText(m_message, Qt::ElideMiddle, inner);
    return m_shown;
}

void StatusBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // No translucent bar material here: the theme's opaque bar fill.
    painter.fillRect(rect(), ThemeColor::color(LumvexTheme::Token::dockFill, this));
    painter.setFont(font());
    const QRect inner = rect().adjusted(kSidePadding, 4, -kSidePadding, -4);
    const Shown& texts = shown();
    if (!m_message.isEmpty()) {
        painter.setPen(ThemeColor::color(LumvexTheme::Token::accent, this));
        painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, texts.shownMessage);
    }
    painter.setPen(ThemeColor::color(LumvexTheme::Token::textSecondary, this));
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, texts.shownText);
}

void StatusBarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A reader reads the bar whole as it shows.
    m_heard = spokenName();
}

void StatusBarView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
