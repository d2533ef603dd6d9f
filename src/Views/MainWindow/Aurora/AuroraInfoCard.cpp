/*
 * Shows the information on the current photo as one of two stacked pages: a placeholder, or
 * scrolled details with thumbnail, name, tags and a box of rows. build() makes the widgets once,
 * and showDetails() refills them for each photo, making row widgets through makeRow() when asked.
 * The small painted widgets look up their colours while painting; the text rows and the
 * placeholder get theirs again from restyle(). The path row is kept apart from the other rows and
 * stays in the box throughout.
 */
#include "Views/MainWindow/Aurora/AuroraInfoCard.h"

#include "Services/PhotoLocationLoader.h"
#include "Services/ThumbnailCache.h"
#include "Views/Common/PaintShapes.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Aurora/AuroraSurfaces.h"
#include "Views/MainWindow/Info/InfoNameView.h"
#include "Views/MainWindow/Info/InfoPlaceholderPage.h"
#include "Views/MainWindow/Info/InfoThumbnailFrame.h"
#include "Views/MainWindow/Info/InfoValueField.h"
#include "Views/MainWindow/Info/PhotoLocationSection.h"
#include "Views/Viewer/ThumbnailImageView.h"
#include "Views/Common/FocusOrder.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextEdit>
#include <QVBoxLayout>

using LumvexTheme::Token;

namespace {

constexpr int kCardPadding = 10;
constexpr int kThumbHeight = 130;
constexpr qreal kInnerRadius = 11;
constexpr int kTagGap = 4;

// The thumbnail on the chip fill, clipped to rounded corners; the chip fill
// shows around a picture of another shape, while it loads and when it fails.
class ThumbFrame : public InfoThumbnailFrame {
public:
    ThumbFrame(ThumbnailImageView* source, QWidget* parent) : InfoThumbnailFrame(source, kThumbHeight, parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = PaintShapes::roundedRect(QRectF(rect()), kInnerRadius);
        painter.fillPath(shape, ThemeColor::color(Token::chipFill, this));
        // The picture is drawn into the whole rectangle, so the clip is what rounds its corners.
        // The fill needs no clip, being drawn with the rounded path itself.
        painter.setClipPath(shape);
        drawPicture(painter, QRectF(rect()));
    }
};

// The tags as capsules in a row, or in a column when the row does not fit.
class TagsView : public QWidget {
public:
    explicit TagsView(QWidget* parent) : QWidget(parent)
    {
        // Ignoring the width hint lets the layout alone decide the width, so long tags stack and
        // do not push the card wider. The height is set by relayout().
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFont(auroraFont(font(), 10, QFont::Medium));
        // One row's height, kept even without tags. The font has to be set first, since
        // tagHeight() measures it.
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
    // relayout() may change the height and so bring another resize. The width is then the same,
    // the same height results, and its comparison ends the round.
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
            painter.fillPath(PaintShapes::roundedRect(r, r.height() / 2), fill);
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
    // Chooses row or column and sets the height to match. Tags 50, 60 and 40 wide need 50 + 4 + 60
    // + 4 + 40 = 158: at width 158 they still fit in a row, at 157 they stack. Stacked at a tag
    // height of 16 they take 3 × 16 + 2 × 4 = 56. paintEvent() steps by the same sizes and gap, so
    // both must change together.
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
        painter.fillPath(PaintShapes::roundedRect(QRectF(rect()), kInnerRadius), ThemeColor::color(Token::chipFill, this));
    }
};

QVBoxLayout* column(QWidget* widget, int spacing, int margin)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

AuroraInfoCard::AuroraInfoCard(AppState& state, QWidget* parent)
    : AuroraInfoCard(state, ThumbnailCache::shared(), PhotoLocationLoader::shared(), parent)
{
}

AuroraInfoCard::AuroraInfoCard(AppState& state, ThumbnailCache& thumbnails, PhotoLocationLoader& locations,
                               QWidget* parent)
    : ThemeInfoPanel(state, thumbnails, locations, parent)
{
    // The widgets must exist before any content arrives, as showPlaceholder() and showDetails()
    // use them without checking for null.
    build();
    follow();
}

void AuroraInfoCard::build()
{
    auto* pages = new QStackedLayout(this);

    m_placeholder = new InfoPlaceholderPage(auroraFont(font(), 13), this);
    pages->addWidget(m_placeholder);

    QScrollArea* scroll = makeScrollArea(this);
    auto* details = new QWidget;
    auto* stack = column(details, 10, kCardPadding);
    // Less than the card's padding, because the frame around the scroll area adds the rest: 4 + 6
    // at the top and the bottom and 7 + 3 at the right each make 10, like the left side.
    stack->setContentsMargins(kCardPadding, kCardPadding - 6, kCardPadding - 3, kCardPadding - 6);
    m_thumbFrame = new ThumbFrame(makeThumbnail(details), details);
    stack->addWidget(m_thumbFrame);
    m_name = new InfoNameView(details);
    m_name->setFont(auroraFont(m_name->font(), 13, QFont::Black));
    stack->addWidget(m_name);
    m_tags = new TagsView(details);
    stack->addWidget(m_tags);
    m_box = new RowsBox(details);
    m_boxLayout = column(m_box, 8, kCardPadding);
    m_pathRow = makeRow(m_box);
    m_pathRow.title->setText(InfoPanelContent::pathLabel());
    m_boxLayout->addWidget(m_pathRow.row);
    stack->addWidget(m_box);
    // Takes up the spare height, so short details stay at the top and are not spread out.
    stack->addStretch(1);
    setScrolledWidget(scroll, details);
    // The scroll bar stays inside the card's rounded outline.
    auto* scrollFrame = new QWidget(this);
    auto* frameLayout = new QVBoxLayout(scrollFrame);
    frameLayout->setContentsMargins(0, 6, 3, 6);
    frameLayout->addWidget(scroll);
    pages->addWidget(scrollFrame);
    setPages(pages, m_placeholder, scrollFrame);
}

InfoRow AuroraInfoCard::makeRow(QWidget* parent)
{
    // The value's font follows the row's, which is the parent's.
    return InfoRow::make(parent, auroraFont(font(), 10), auroraFont(parent->font(), 11.5), this);
}

void AuroraInfoCard::showPlaceholder(const InfoPanelContent::Content& content)
{
    m_placeholder->showContent(content);
}

// Spreads one photo's details over the existing widgets. A summary row gives up its label and
// becomes a tag showing only its value; the other rows go into the box with their labels.
void AuroraInfoCard::showDetails(const InfoPanelContent::Details& details)
{
    m_name->setText(details.title);
    QStringList tags;
    QList<InfoPanelContent::Row> rows;
    for (const InfoPanelContent::Row& row : details.rows) {
        if (isSummaryRow(row.label))
            tags << row.value;
        else
            rows << row;
    }
    // The cast holds because build() puts a TagsView here; the class is local to this source file.
    static_cast<TagsView*>(m_tags)->setTags(tags);
    InfoRow::show(m_rows, rows, m_boxLayout, [this] { return makeRow(m_box); });
    showLocation(details, m_box, [this](PhotoLocationSection* location) {
        // The path row's index is looked up at the moment of inserting, since it shifts with the
        // number of rows above it. The location lands directly before the path.
        m_boxLayout->insertWidget(m_boxLayout->indexOf(m_pathRow.row), location);
    });
    // Setting the text again would drop the reader's selection and cursor, so an unchanged path is
    // left alone.
    if (m_pathRow.value->toPlainText() != details.path)
        m_pathRow.value->setPlainText(details.path);    // Rows made now joined Tab's walk at its end: back into reading order.
    // Has to follow the changes above, when the rows and the location have their final places in
    // the layouts.
    FocusOrder::followLayouts(this);
}

QStringList AuroraInfoCard::nameLines() const
{
    return m_name->lines();
}

QStringList AuroraInfoCard::tags() const
{
    return static_cast<const TagsView*>(m_tags)->tags();
}

bool AuroraInfoCard::tagsStacked() const
{
    return static_cast<const TagsView*>(m_tags)->stacked();
}

// The label and value pairs on show, with the path last. isHidden() asks about the row itself, so
// the answer is the same while the whole card is out of sight, where isVisible() would be false
// for every row.
QList<QPair<QString, QString>> AuroraInfoCard::rows() const
{
    QList<QPair<QString, QString>> out;
    for (const InfoRow& row : m_rows)
        if (!row.row->isHidden())
            out << row.text();
    out << m_pathRow.text();
    return out;
}

QString AuroraInfoCard::placeholderText() const
{
    // Empty while the details page is showing, even if the placeholder still holds an earlier
    // text.
    return showsPlaceholder() ? m_placeholder->text() : QString();
}

// Renews the colours and the icon that were handed to widgets. The thumbnail frame, the tags and
// the rows' box store no colours, so they need no call here.
void AuroraInfoCard::restyle()
{
    for (const InfoRow& row : m_rows)
        row.restyle(this);
    m_pathRow.restyle(this);
    const QIcon stack = auroraSymbol(QStringLiteral("square.stack.3d.up"), Token::textSecondary);
    m_placeholder->restyle(this, stack);
    update();
}
