#include "Views/MainWindow/Info/PhotoLocationSection.h"

#include "App/Texts/AlertTexts.h"
#include "App/AppNotifications.h"
#include "Services/ImageSystemActions.h"
#include "Utilities/Localization.h"
#include "Views/Common/AlertPresenter.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Info/InfoPanelFocus.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using TextStyle::Style;

namespace {

constexpr const char* kWords = "lumvexWords";

int loadingDelayMs = PhotoLocationSection::kLoadingDelayMs;

// A label's words wait for it to show (see giveWords): a label told its name
// while hidden speaks to a reader from nowhere. The format goes first: set
// after the text, it sets the text again, and a reader hears it twice.
QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty(kWords, text);
    label->setFont(TextStyle::font(Style::caption, parent->font()));
    return label;
}

// Gives the labels and buttons of `part` their words as it shows.
void giveWords(QWidget* part)
{
    QList<QWidget*> widgets = part->findChildren<QWidget*>();
    widgets.prepend(part);
    for (QWidget* w : widgets) {
        const QString words = w->property(kWords).toString();
        if (words.isEmpty())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && label->text() != words)
            label->setText(words);
        else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->text() != words)
            button->setText(words);
    }
}

// Label over a selectable monospaced value, 1 px apart.
QWidget* coordinateRow(const QString& title, QLabel*& label, QLabel*& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    label = captionLabel(title, row);
    value = new QLabel(row);
    value->setTextFormat(Qt::PlainText);
    value->setFont(TextStyle::monospaced(Style::body, parent->font()));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setBuddy(value);
    column->addWidget(label);
    column->addWidget(value);
    return row;
}

} // namespace

PhotoLocationSection::PhotoLocationSection(QWidget* parent, PhotoLocationLoader& loader)
    : QWidget(parent)
    , m_loader(loader)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);

    m_header = captionLabel(Localization::text("拍摄位置"), this);
    column->addWidget(m_header);

    m_loadingLine = new QWidget(this);
    auto* loadingRow = new QHBoxLayout(m_loadingLine);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    loadingRow->setSpacing(6);
    m_spinner = new QProgressBar(m_loadingLine);
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(28, 6);
    m_loadingText = captionLabel(Localization::text("正在读取位置信息…"), m_loadingLine);
    m_loadingText->setBuddy(m_spinner);
    loadingRow->addWidget(m_spinner, 0, Qt::AlignVCenter);
    loadingRow->addWidget(m_loadingText, 1, Qt::AlignVCenter);
    column->addWidget(m_loadingLine);

    m_noLocation = captionLabel(Localization::text("无位置信息"), this);
    column->addWidget(m_noLocation);

    // The two rows and the button, 7 px apart like the section's elements.
    m_located = new QWidget(this);
    auto* located = new QVBoxLayout(m_located);
    located->setContentsMargins(0, 0, 0, 0);
    located->setSpacing(7);
    located->addWidget(coordinateRow(Localization::text("纬度"), m_latitudeLabel, m_latitude, m_located));
    located->addWidget(coordinateRow(Localization::text("经度"), m_longitudeLabel, m_longitude, m_located));
    m_mapsButton = new QPushButton(m_located);
    m_mapsButton->setProperty(kWords, Localization::text("在地图中打开"));
    m_mapsButton->setFont(TextStyle::font(Style::caption, font()));
    m_mapsButton->setIconSize(QSize(12, 12));
    located->addWidget(m_mapsButton, 0, Qt::AlignLeft);
    column->addWidget(m_located);

    connect(m_mapsButton, &QPushButton::clicked, this, &PhotoLocationSection::openInMaps);
    m_loadingDelay.setSingleShot(true);
    connect(&m_loadingDelay, &QTimer::timeout, this, [this] {
        const PhotoLocationState::View view = m_state.view();
        if (std::holds_alternative<PhotoLocationState::Loading>(view))
            showView(view);
    });
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &PhotoLocationSection::applyFinished);
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, &PhotoLocationSection::restyle);
    restyle();
    render();
}

PhotoLocationSection::~PhotoLocationSection()
{
    if (m_future.isValid() && !m_future.isFinished())
        m_future.cancel();
}

void PhotoLocationSection::setFile(const QString& path, double modifiedAt)
{
    const PhotoLocationLoader::Key key{path, modifiedAt};
    if (!m_state.setCurrent(key))
        return;
    if (m_future.isValid() && !m_future.isFinished())
        m_future.cancel();
    m_future = m_loader.coordinateFor(key);
    if (m_future.isFinished()) {
        // A remembered answer: shown in this refresh, no loading line.
        m_watcher.setFuture(QFuture<PhotoLocationLoader::Result>());
        if (m_future.resultCount() > 0)
            m_state.apply(key, m_future.result());
    } else {
        m_watchedKey = key;
        m_watcher.setFuture(m_future);
    }
    render();
}

void PhotoLocationSection::applyFinished()
{
    const QFuture<PhotoLocationLoader::Result> future = m_watcher.future();
    if (future.isCanceled() || future.resultCount() == 0)
        return;
    // The state drops an answer for any key but the current one.
    if (m_state.apply(m_watchedKey, future.result()))
        render();
}

void PhotoLocationSection::setLoadingDelayForTesting(int ms)
{
    loadingDelayMs = ms < 0 ? kLoadingDelayMs : ms;
}

void PhotoLocationSection::render()
{
    const PhotoLocationState::View view = m_state.view();
    if (!std::holds_alternative<PhotoLocationState::Loading>(view)) {
        m_loadingDelay.stop();
        showView(view);
        return;
    }
    if (m_shown && std::holds_alternative<PhotoLocationState::Loading>(*m_shown))
        return; // the loading line already shows
    // Until the answer or the delay, "no location" may stay: a reader then
    // hears nothing when the next file has none either. The last file's
    // place never stays to be read as this one's.
    if (!m_shown || std::holds_alternative<PhotoLocationState::Located>(*m_shown)) {
        InfoPanelFocus::release(m_located);
        for (QWidget* part : {m_loadingLine, static_cast<QWidget*>(m_noLocation), m_located})
            part->setVisible(false);
        m_shown.reset();
    }
    m_loadingDelay.start(loadingDelayMs);
}

void PhotoLocationSection::showView(const PhotoLocationState::View& view)
{
    if (m_shown == view)
        return;
    m_shown = view;
    const auto* located = std::get_if<PhotoLocationState::Located>(&view);
    if (!located)
        InfoPanelFocus::release(m_located); // the maps button may hold the keys
    // Words as the part shows, in the same turn: nothing paints between.
    // A section out of sight gives them as it shows.
    const auto show = [](QWidget* part, bool shown) {
        part->setVisible(shown);
        if (part->isVisible())
            giveWords(part);
    };
    show(m_loadingLine, std::holds_alternative<PhotoLocationState::Loading>(view));
    show(m_noLocation, std::holds_alternative<PhotoLocationState::NoLocation>(view));
    show(m_located, located != nullptr);
    // The coordinates once their rows show: a reader hears them from there.
    if (located) {
        m_latitude->setText(located->latitude);
        m_longitude->setText(located->longitude);
    }
}

void PhotoLocationSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The heading too: made with the section, it is out of sight until now.
    for (QWidget* part : {static_cast<QWidget*>(m_header), m_loadingLine, static_cast<QWidget*>(m_noLocation), m_located}) {
        if (part->isVisibleTo(this))
            giveWords(part);
    }
}

void PhotoLocationSection::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void PhotoLocationSection::restyle()
{
    const QColor secondary = ThemeColor::color(LumvexTheme::Token::textSecondary, this);
    for (QLabel* label : {m_header, m_loadingText, m_noLocation, m_latitudeLabel, m_longitudeLabel})
        ThemeColor::setTextColor(label, secondary);
    m_mapsButton->setIcon(Symbols::icon(QStringLiteral("map")));
}

void PhotoLocationSection::openInMaps()
{
    if (!m_shown)
        return;
    const auto* located = std::get_if<PhotoLocationState::Located>(&*m_shown);
    if (!located)
        return;
    const std::optional<QString> message =
        ImageSystemActions::openInMaps(located->coordinate.latitude(), located->coordinate.longitude());
    if (!message)
        return;
    if (m_alert)
        m_alert->close();
    // Parented to the window and never run in a nested loop: a reload may
    // delete this section while the alert is up.
    AlertTexts::Alert alert = AlertTexts::warning(Localization::text("无法打开地图"), *message);
    alert.buttons = {Localization::text("好")};
    std::unique_ptr<QMessageBox> box = AlertPresenter::build(alert, window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_alert = box.release();
    m_alert->show();
}
