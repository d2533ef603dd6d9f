#include "Views/MainWindow/Clay/ClayInfoPanel.h"

#include "App/AppNotifications.h"
#include "App/State/AppState.h"
#include "App/Theme/ClayPalette.h"
#include "App/Viewer/ThumbnailIdentity.h"
#include "Services/PhotoLocationLoader.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/Localization.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Clay/ClaySurface.h"
#include "Views/MainWindow/Info/InfoPanelView.h"
#include "Views/MainWindow/Info/PhotoLocationSection.h"
#include "Views/Viewer/ThumbnailImageView.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

using LumvexTheme::Token;

namespace {

constexpr int kThumbHeight = 124;

// A moulded card: the resting surface, radius 12.
class Card : public QWidget, public ClayShadowSource {
public:
    explicit Card(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(7);
    }
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }
    void paintDropShadow(QPainter& painter, const QRectF& face) const override
    {
        paintClayDrop(painter, face, 12, false, clayIsDark(this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const bool dark = clayIsDark(this);
        paintClaySurface(painter, QRectF(rect()), 12, ClayPalette::surface(dark), false, dark, false);
    }
};

// The column of cards, painting their shadows under them.
class CardColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintChildShadows(painter, this);
    }
};

// The thumbnail fitted on the well, clipped to radius 9.
class ThumbWell : public QWidget {
public:
    ThumbWell(ThumbnailImageView* source, QWidget* parent) : QWidget(parent), m_source(source)
    {
        setFixedHeight(kThumbHeight);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(source, &ThumbnailImageView::imageChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 9, 9);
        painter.fillPath(shape, ClayPalette::well(clayIsDark(this)));
        const QImage& image = m_source->image();
        if (image.isNull())
            return;
        const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        painter.setClipPath(shape);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
                          image);
    }

private:
    ThumbnailImageView* m_source;
};

// The file name in 12.5 heavy type on at most two lines, its middle elided.
class NameView : public QWidget {
public:
    explicit NameView(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFont(clayFont(font(), 12.5, QFont::Black));
        setFixedHeight(fontMetrics().lineSpacing());
    }
    void setText(const QString& text)
    {
        if (m_text == text)
            return;
        m_text = text;
        setAccessibleName(text);
        relayout();
    }
    const QStringList& lines() const { return m_lines; }

protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(ThemeColor::color(Token::textPrimary, this));
        const QFontMetrics metrics = fontMetrics();
        int y = metrics.ascent();
        for (const QString& line : m_lines) {
            painter.drawText(0, y, line);
            y += metrics.lineSpacing();
        }
    }

private:
    void relayout()
    {
        m_lines = InfoPanelView::elidedLines(m_text, font(), std::max(1, width()), 2);
        const int h = fontMetrics().lineSpacing() * int(std::max<qsizetype>(1, m_lines.size()));
        if (h != height())
            setFixedHeight(h);
        update();
    }

    QString m_text;
    QStringList m_lines;
};

QTextEdit* makeValueField(QWidget* parent)
{
    auto* field = new QTextEdit(parent);
    field->setReadOnly(true);
    field->setFrameShape(QFrame::NoFrame);
    field->setLineWrapMode(QTextEdit::WidgetWidth);
    field->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    field->viewport()->setAutoFillBackground(false);
    field->setAutoFillBackground(false);
    field->document()->setDocumentMargin(0);
    field->setFont(clayFont(parent->font(), 11.5, QFont::DemiBold));
    field->setFixedHeight(field->fontMetrics().lineSpacing());
    QObject::connect(field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, field,
                     [field](const QSizeF& size) {
                         const int height = std::max(1, int(std::ceil(size.height())));
                         if (field->height() != height || field->minimumHeight() != height)
                             field->setFixedHeight(height);
                     });
    return field;
}

void setRole(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette p = widget->palette();
    if (p.color(role) == color)
        return;
    p.setColor(role, color);
    widget->setPalette(p);
}

bool isSummaryRow(const QString& label)
{
    return label == Localization::text("格式") || label == Localization::text("尺寸")
        || label == Localization::text("大小");
}

} // namespace

ClayInfoPanel::ClayInfoPanel(AppState& state, QWidget* parent)
    : ClayInfoPanel(state, ThumbnailCache::shared(), PhotoLocationLoader::shared(), parent)
{
}

ClayInfoPanel::ClayInfoPanel(AppState& state, ThumbnailCache& thumbnails, PhotoLocationLoader& locations,
                             QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_thumbnails(thumbnails)
    , m_locations(locations)
{
    setMinimumWidth(minimumWidth);
    setMaximumWidth(maximumWidth);
    build();
    for (auto signal : {&AppState::selectionChanged, &AppState::focusedIDChanged, &AppState::imagesChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, &ClayInfoPanel::restyle);
    restyle();
    refreshNow();
}

void ClayInfoPanel::build()
{
    m_stack = new QStackedLayout(this);

    m_placeholder = new QWidget(this);
    auto* placeholder = new QVBoxLayout(m_placeholder);
    placeholder->setContentsMargins(16, 16, 16, 16);
    placeholder->setSpacing(8);
    m_placeholderSymbol = new QLabel(m_placeholder);
    m_placeholderText = new QLabel(m_placeholder);
    m_placeholderText->setTextFormat(Qt::PlainText);
    m_placeholderText->setWordWrap(true);
    m_placeholderText->setAlignment(Qt::AlignHCenter);
    m_placeholderText->setFont(clayFont(font(), 13));
    placeholder->addStretch(1);
    placeholder->addWidget(m_placeholderSymbol, 0, Qt::AlignHCenter);
    placeholder->addWidget(m_placeholderText, 0, Qt::AlignHCenter);
    placeholder->addStretch(1);
    m_stack->addWidget(m_placeholder);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* details = new CardColumn;
    details->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(details);
    // One more on the leading side: the hairline.
    stack->setContentsMargins(13, 12, 12, 12);
    stack->setSpacing(10);

    auto* preview = new Card(details);
    m_thumbnail = new ThumbnailImageView(m_thumbnails, 400, ThumbnailImageView::ContentMode::fit, preview);
    m_thumbnail->hide(); // loads only; the well paints its picture
    preview->column()->addWidget(new ThumbWell(m_thumbnail, preview));
    m_name = new NameView(preview);
    preview->column()->addWidget(m_name);
    m_summary = new QLabel(preview);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setFont(clayFont(font(), 10.5, QFont::Medium));
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    preview->column()->addWidget(m_summary);
    stack->addWidget(preview);

    auto* dates = new Card(details);
    m_datesCard = dates;
    m_datesLayout = dates->column();
    stack->addWidget(dates);

    m_locationCard = new Card(details);
    stack->addWidget(m_locationCard);

    auto* pathCard = new Card(details);
    m_pathRow = makeRow(pathCard);
    m_pathRow.title->setText(InfoPanelContent::pathLabel());
    pathCard->column()->addWidget(m_pathRow.row);
    stack->addWidget(pathCard);
    stack->addStretch(1);
    m_scroll->setWidget(details);
    m_stack->addWidget(m_scroll);
}

ClayInfoPanel::Row ClayInfoPanel::makeRow(QWidget* parent)
{
    Row row;
    row.row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    row.title = new QLabel(row.row);
    row.title->setTextFormat(Qt::PlainText);
    row.title->setFont(clayFont(font(), 10));
    row.value = makeValueField(row.row);
    row.title->setBuddy(row.value);
    layout->addWidget(row.title);
    layout->addWidget(row.value);
    setRole(row.title, QPalette::WindowText, ThemeColor::color(Token::textSecondary, this));
    setRole(row.value, QPalette::Text, ThemeColor::color(Token::textPrimary, this));
    return row;
}

QString ClayInfoPanel::summaryOf(const InfoPanelContent::Details& details)
{
    QStringList parts;
    for (const InfoPanelContent::Row& row : details.rows) {
        if (isSummaryRow(row.label))
            parts << row.value;
    }
    return parts.join(QStringLiteral(" · "));
}

void ClayInfoPanel::refreshNow()
{
    const std::optional<ImageRecord> focused = m_state.focusedImage();
    InfoPanelContent::Content content = InfoPanelContent::make(m_state.selection().size(), focused);
    const bool details = std::holds_alternative<InfoPanelContent::Details>(content);
    // Another file shows the bare well until its own thumbnail arrives.
    const std::optional<ImageRecord> wanted = details ? focused : std::nullopt;
    const std::optional<ImageRecord>& had = m_thumbnail->record();
    if (!wanted || !had || ThumbnailIdentity::text(*wanted) != ThumbnailIdentity::text(*had))
        m_thumbnail->setRecord(std::nullopt);
    m_thumbnail->setRecord(wanted);
    if (m_shown == content)
        return;
    if (const auto* multiple = std::get_if<InfoPanelContent::Multiple>(&content)) {
        m_placeholderText->setText(multiple->text());
        m_placeholderSymbol->show();
        m_stack->setCurrentWidget(m_placeholder);
    } else if (const auto* d = std::get_if<InfoPanelContent::Details>(&content)) {
        showDetails(*d);
        m_stack->setCurrentWidget(m_scroll);
    } else {
        m_placeholderText->setText(InfoPanelContent::noFileText());
        m_placeholderSymbol->hide();
        m_stack->setCurrentWidget(m_placeholder);
    }
    if (!details)
        delete m_location;
    m_shown = std::move(content);
}

void ClayInfoPanel::showDetails(const InfoPanelContent::Details& details)
{
    static_cast<NameView*>(m_name)->setText(details.title);
    m_summary->setText(summaryOf(details));
    QList<InfoPanelContent::Row> dates;
    for (const InfoPanelContent::Row& row : details.rows) {
        if (!isSummaryRow(row.label))
            dates << row;
    }
    while (m_dateRows.size() > dates.size())
        delete m_dateRows.takeLast().row;
    for (qsizetype i = 0; i < dates.size(); ++i) {
        if (i == m_dateRows.size()) {
            m_dateRows << makeRow(m_datesCard);
            m_datesLayout->addWidget(m_dateRows.last().row);
        }
        if (m_dateRows[i].title->text() != dates[i].label)
            m_dateRows[i].title->setText(dates[i].label);
        if (m_dateRows[i].value->toPlainText() != dates[i].value)
            m_dateRows[i].value->setPlainText(dates[i].value);
    }
    if (details.showsLocation) {
        if (!m_location) {
            m_location = new PhotoLocationSection(m_locationCard, m_locations);
            static_cast<Card*>(m_locationCard)->column()->addWidget(m_location);
        }
        m_location->setFile(details.path, details.modifiedAt);
    } else {
        delete m_location;
    }
    m_locationCard->setVisible(details.showsLocation);
    if (m_pathRow.value->toPlainText() != details.path)
        m_pathRow.value->setPlainText(details.path);
}

QString ClayInfoPanel::placeholderText() const
{
    return m_stack->currentWidget() == m_placeholder ? m_placeholderText->text() : QString();
}

bool ClayInfoPanel::placeholderHasSymbol() const
{
    return m_stack->currentWidget() == m_placeholder && m_placeholderSymbol->isVisibleTo(m_placeholder);
}

QStringList ClayInfoPanel::nameLines() const
{
    return static_cast<const NameView*>(m_name)->lines();
}

QString ClayInfoPanel::summary() const
{
    return m_summary->text();
}

QList<QPair<QString, QString>> ClayInfoPanel::rows() const
{
    QList<QPair<QString, QString>> out;
    for (const Row& row : m_dateRows)
        out << qMakePair(row.title->text(), row.value->toPlainText());
    out << qMakePair(m_pathRow.title->text(), m_pathRow.value->toPlainText());
    return out;
}

void ClayInfoPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = clayIsDark(this);
    painter.fillRect(rect(), ClayPalette::side(dark));
    painter.fillRect(QRect(0, 0, 1, height()), ClayPalette::lowEdge(dark));
}

void ClayInfoPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void ClayInfoPanel::restyle()
{
    const QColor secondary = ThemeColor::color(Token::textSecondary, this);
    const QColor primary = ThemeColor::color(Token::textPrimary, this);
    setRole(m_placeholderText, QPalette::WindowText, secondary);
    setRole(m_summary, QPalette::WindowText, secondary);
    for (const Row& row : m_dateRows) {
        setRole(row.title, QPalette::WindowText, secondary);
        setRole(row.value, QPalette::Text, primary);
    }
    setRole(m_pathRow.title, QPalette::WindowText, secondary);
    setRole(m_pathRow.value, QPalette::Text, primary);
    const QIcon stack = Symbols::icon(QStringLiteral("square.stack.3d.up"), Token::textSecondary);
    m_placeholderSymbol->setPixmap(stack.pixmap(QSize(30, 30), devicePixelRatioF()));
    update();
}
