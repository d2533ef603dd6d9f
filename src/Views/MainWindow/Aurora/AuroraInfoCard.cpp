#include "Views/MainWindow/Aurora/AuroraInfoCard.h"

#include "App/AppNotifications.h"
#include "App/State/AppState.h"
#include "App/Viewer/ThumbnailIdentity.h"
#include "Services/PhotoLocationLoader.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/Localization.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Aurora/AuroraSurfaces.h"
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

constexpr int kPadding = 10;
constexpr int kThumbHeight = 130;
constexpr qreal kInnerRadius = 11;
constexpr int kTagGap = 4;

QPainterPath rounded(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The thumbnail on the chip fill, clipped to rounded corners; the chip fill
// shows around a picture of another shape, while it loads and when it fails.
class ThumbFrame : public QWidget {
public:
    ThumbFrame(ThumbnailImageView* source, QWidget* parent) : QWidget(parent), m_source(source)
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
        const QPainterPath shape = rounded(QRectF(rect()), kInnerRadius);
        painter.fillPath(shape, ThemeColor::color(Token::chipFill, this));
        const QImage& image = m_source->image();
        if (image.isNull())
            return;
        const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        // Scaled once per picture and size, not on every paint.
        const qreal dpr = devicePixelRatioF();
        const QSize device = (fitted * dpr).toSize();
        if (m_scaledFrom != image.cacheKey() || m_scaled.size() != device) {
            m_scaled = image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_scaled.setDevicePixelRatio(dpr);
            m_scaledFrom = image.cacheKey();
        }
        painter.setClipPath(shape);
        painter.drawImage(target.topLeft(), m_scaled);
    }

private:
    ThumbnailImageView* m_source;
    QImage m_scaled;
    qint64 m_scaledFrom = 0;
};

// The file name in 13-pixel heavy type on at most two lines, its middle
// elided so the extension stays.
class NameView : public QWidget {
public:
    explicit NameView(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFont(auroraFont(font(), 13, QFont::Black));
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
        m_lines = InfoPanelView::elidedLines(m_text, font(), width(), 2);
        const int h = fontMetrics().lineSpacing() * int(std::max<qsizetype>(1, m_lines.size()));
        if (h != height())
            setFixedHeight(h);
        update();
    }

    QString m_text;
    QStringList m_lines;
};

// The tags as capsules in a row, or in a column when the row does not fit.
class TagsView : public QWidget {
public:
    explicit TagsView(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFont(auroraFont(font(), 10, QFont::Medium));
        setFixedHeight(tagHeight());
    }
    void setTags(const QStringList& tags)
    {
        if (m_tags == tags)
            return;
        m_tags = tags;
        setAccessibleName(tags.join(QLatin1Char(' ')));
        relayout();
    }
    const QStringList& tags() const { return m_tags; }
    bool stacked() const { return m_stacked; }

protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = ThemeColor::color(Token::chipFill, this);
        painter.setPen(ThemeColor::color(Token::textPrimary, this));
        int x = 0;
        int y = 0;
        for (const QString& tag : m_tags) {
            const QRectF r(x, y, tagWidth(tag), tagHeight());
            painter.fillPath(rounded(r, r.height() / 2), fill);
            painter.drawText(r, Qt::AlignCenter, tag);
            if (m_stacked)
                y += tagHeight() + kTagGap;
            else
                x += tagWidth(tag) + kTagGap;
        }
    }

private:
    int tagHeight() const { return fontMetrics().height() + 4; }
    int tagWidth(const QString& tag) const { return fontMetrics().horizontalAdvance(tag) + 14; }
    void relayout()
    {
        int row = 0;
        for (const QString& tag : m_tags)
            row += tagWidth(tag) + (row ? kTagGap : 0);
        m_stacked = row > width();
        const int n = int(m_tags.size());
        const int h = m_stacked ? n * tagHeight() + std::max(0, n - 1) * kTagGap : tagHeight();
        if (h != height())
            setFixedHeight(h);
        update();
    }

    QStringList m_tags;
    bool m_stacked = false;
};

// The rows' box: chip fill, rounded 11.
class RowsBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(rounded(QRectF(rect()), kInnerRadius), ThemeColor::color(Token::chipFill, this));
    }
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
    field->setFont(auroraFont(parent->font(), 11.5));
    field->setFixedHeight(field->fontMetrics().lineSpacing());
    QObject::connect(field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                     field, [field](const QSizeF& size) {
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

QVBoxLayout* column(QWidget* widget, int spacing, int margin)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

bool isTagRow(const QString& label)
{
    return label == Localization::text("格式") || label == Localization::text("尺寸")
        || label == Localization::text("大小");
}

} // namespace

AuroraInfoCard::AuroraInfoCard(AppState& state, QWidget* parent)
    : AuroraInfoCard(state, ThumbnailCache::shared(), PhotoLocationLoader::shared(), parent)
{
}

AuroraInfoCard::AuroraInfoCard(AppState& state, ThumbnailCache& thumbnails, PhotoLocationLoader& locations,
                               QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_thumbnails(thumbnails)
    , m_locations(locations)
{
    build();
    for (auto signal : {&AppState::selectionChanged, &AppState::focusedIDChanged, &AppState::imagesChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, &AuroraInfoCard::restyle);
    restyle();
    refreshNow();
}

void AuroraInfoCard::build()
{
    m_stack = new QStackedLayout(this);

    m_placeholder = new QWidget(this);
    auto* placeholder = column(m_placeholder, 8, 16);
    m_placeholderSymbol = new QLabel(m_placeholder);
    m_placeholderText = new QLabel(m_placeholder);
    m_placeholderText->setTextFormat(Qt::PlainText);
    m_placeholderText->setWordWrap(true);
    m_placeholderText->setAlignment(Qt::AlignHCenter);
    m_placeholderText->setFont(auroraFont(font(), 13));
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
    auto* details = new QWidget;
    details->setAutoFillBackground(false);
    auto* stack = column(details, 10, kPadding);
    stack->setContentsMargins(kPadding, kPadding - 6, kPadding - 3, kPadding - 6);
    m_thumbnail = new ThumbnailImageView(m_thumbnails, 400, ThumbnailImageView::ContentMode::fit, details);
    m_thumbnail->hide(); // loads only; the frame paints its picture
    m_thumbFrame = new ThumbFrame(m_thumbnail, details);
    stack->addWidget(m_thumbFrame);
    m_name = new NameView(details);
    stack->addWidget(m_name);
    m_tags = new TagsView(details);
    stack->addWidget(m_tags);
    m_box = new RowsBox(details);
    m_boxLayout = column(m_box, 8, kPadding);
    m_pathRow = makeRow(m_box);
    m_pathRow.title->setText(InfoPanelContent::pathLabel());
    m_boxLayout->addWidget(m_pathRow.row);
    stack->addWidget(m_box);
    stack->addStretch(1);
    m_scroll->setWidget(details);
    // The scroll bar stays inside the card's rounded outline.
    auto* scrollFrame = new QWidget(this);
    auto* frameLayout = new QVBoxLayout(scrollFrame);
    frameLayout->setContentsMargins(0, 6, 3, 6);
    frameLayout->addWidget(m_scroll);
    m_stack->addWidget(scrollFrame);
}

AuroraInfoCard::Row AuroraInfoCard::makeRow(QWidget* parent)
{
    Row row;
    row.row = new QWidget(parent);
    auto* layout = column(row.row, 1, 0);
    row.title = new QLabel(row.row);
    row.title->setTextFormat(Qt::PlainText);
    row.title->setFont(auroraFont(font(), 10));
    row.value = makeValueField(row.row);
    row.title->setBuddy(row.value);
    layout->addWidget(row.title);
    layout->addWidget(row.value);
    setRole(row.title, QPalette::WindowText, ThemeColor::color(Token::textSecondary, this));
    setRole(row.value, QPalette::Text, ThemeColor::color(Token::textPrimary, this));
    return row;
}

void AuroraInfoCard::refreshNow()
{
    const std::optional<ImageRecord> focused = m_state.focusedImage();
    InfoPanelContent::Content content = InfoPanelContent::make(m_state.selection().size(), focused);
    const bool details = std::holds_alternative<InfoPanelContent::Details>(content);
    // Another file (or a new version) shows the chip fill until its own
    // thumbnail arrives, never the previous file's.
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
        m_stack->setCurrentWidget(m_scroll->parentWidget());
    } else {
        m_placeholderText->setText(InfoPanelContent::noFileText());
        m_placeholderSymbol->hide();
        m_stack->setCurrentWidget(m_placeholder);
    }
    if (!details)
        delete m_location;
    m_shown = std::move(content);
}

void AuroraInfoCard::showDetails(const InfoPanelContent::Details& details)
{
    static_cast<NameView*>(m_name)->setText(details.title);
    QStringList tags;
    QList<InfoPanelContent::Row> rows;
    for (const InfoPanelContent::Row& row : details.rows) {
        if (isTagRow(row.label))
            tags << row.value;
        else
            rows << row;
    }
    static_cast<TagsView*>(m_tags)->setTags(tags);
    while (m_rows.size() > rows.size())
        delete m_rows.takeLast().row;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i == m_rows.size()) {
            m_rows << makeRow(m_box);
            m_boxLayout->insertWidget(int(i), m_rows.last().row);
        }
        if (m_rows[i].title->text() != rows[i].label)
            m_rows[i].title->setText(rows[i].label);
        if (m_rows[i].value->toPlainText() != rows[i].value)
            m_rows[i].value->setPlainText(rows[i].value);
    }
    if (details.showsLocation) {
        if (!m_location) {
            m_location = new PhotoLocationSection(m_box, m_locations);
            m_boxLayout->insertWidget(m_boxLayout->indexOf(m_pathRow.row), m_location);
        }
        m_location->setFile(details.path, details.modifiedAt);
    } else {
        delete m_location;
    }
    if (m_pathRow.value->toPlainText() != details.path)
        m_pathRow.value->setPlainText(details.path);
}

QStringList AuroraInfoCard::nameLines() const
{
    return static_cast<const NameView*>(m_name)->lines();
}

QStringList AuroraInfoCard::tags() const
{
    return static_cast<const TagsView*>(m_tags)->tags();
}

bool AuroraInfoCard::tagsStacked() const
{
    return static_cast<const TagsView*>(m_tags)->stacked();
}

QList<QPair<QString, QString>> AuroraInfoCard::rows() const
{
    QList<QPair<QString, QString>> out;
    for (const Row& row : m_rows)
        out << qMakePair(row.title->text(), row.value->toPlainText());
    out << qMakePair(m_pathRow.title->text(), m_pathRow.value->toPlainText());
    return out;
}

QString AuroraInfoCard::placeholderText() const
{
    return m_stack->currentWidget() == m_placeholder ? m_placeholderText->text() : QString();
}


void AuroraInfoCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void AuroraInfoCard::restyle()
{
    const QColor secondary = ThemeColor::color(Token::textSecondary, this);
    const QColor primary = ThemeColor::color(Token::textPrimary, this);
    setRole(m_placeholderText, QPalette::WindowText, secondary);
    for (const Row& row : m_rows) {
        setRole(row.title, QPalette::WindowText, secondary);
        setRole(row.value, QPalette::Text, primary);
    }
    setRole(m_pathRow.title, QPalette::WindowText, secondary);
    setRole(m_pathRow.value, QPalette::Text, primary);
    const QIcon stack = auroraSymbol(QStringLiteral("square.stack.3d.up"), Token::textSecondary);
    m_placeholderSymbol->setPixmap(stack.pixmap(QSize(30, 30), devicePixelRatioF()));
    update();
}
