/*
 * Shows the state of the selection as a side panel: a stacked layout holds a placeholder page and
 * a scroll area with cards, one of them in front at a time. build() makes the cards once, and
 * showDetails() then refills them for each file, asking makeRow() for date rows through a
 * callback. The file's rows are split by isSummaryRow(): matching ones are joined into one line
 * under the name, the rest go to the dates card. Cards do not paint their own shadows; the column
 * that holds them does. restyle() gives labels and rows their colours, while the grounds pick
 * theirs during painting.
 */
#include "Views/MainWindow/Clay/ClayInfoPanel.h"

#include "App/Theme/ClayPalette.h"
#include "Services/PhotoLocationLoader.h"
#include "Services/ThumbnailCache.h"
#include "Views/Common/BandedPainting.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Clay/ClaySurface.h"
#include "Views/MainWindow/Info/InfoNameView.h"
#include "Views/MainWindow/Info/InfoPanelFocus.h"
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

constexpr int kClayThumbHeight = 124;

// A moulded card: the resting surface, radius 12.
class Card : public QWidget, public ClayShadowSource {
public:
    explicit Card(QWidget* parent) : QWidget(parent)
    {
        // The location card hides under a video; the path card moves up.
        followShadowOf(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(7);
    }
    // The cast holds because the constructor installs a QVBoxLayout; a card must not be given
    // another kind of layout.
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }
    // The column calls this through paintChildShadows(): a widget's painting is clipped to its own
    // rectangle, and the drop falls outside the card's.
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
    // Qt paints a parent before its children, so shadows drawn here end up beneath the cards.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintChildShadows(painter, this);
    }
};

// The thumbnail fitted on the well, clipped to radius 9.
class ThumbWell : public InfoThumbnailFrame {
public:
    ThumbWell(ThumbnailImageView* source, QWidget* parent) : InfoThumbnailFrame(source, kClayThumbHeight, parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 9, 9);
        painter.fillPath(shape, ClayPalette::well(clayIsDark(this)));
        // Set before the picture is drawn, so that one reaching the corners is cut to the same
        // rounding as the well behind it.
        painter.setClipPath(shape);
        drawPicture(painter, QRectF(rect()));
    }
};

} // namespace

ClayInfoPanel::ClayInfoPanel(AppState& state, QWidget* parent)
    : ClayInfoPanel(state, ThumbnailCache::shared(), PhotoLocationLoader::shared(), parent)
{
}

ClayInfoPanel::ClayInfoPanel(AppState& state, ThumbnailCache& thumbnails, PhotoLocationLoader& locations,
                             QWidget* parent)
    : ThemeInfoPanel(state, thumbnails, locations, parent)
{
    setMinimumWidth(minimumWidth);
    setMaximumWidth(maximumWidth);
    // The widgets must exist before follow(): showDetails(), showPlaceholder() and restyle() use
    // the pointers set here without a null check.
    build();
    follow();
}

void ClayInfoPanel::build()
{
    auto* pages = new QStackedLayout(this);

    m_placeholder = new InfoPlaceholderPage(clayFont(font(), 13), this);
    pages->addWidget(m_placeholder);

    QScrollArea* scroll = makeScrollArea(this);
    auto* details = new CardColumn;
    auto* stack = new QVBoxLayout(details);
    // One more on the leading side: the hairline.
    stack->setContentsMargins(13, 12, 12, 12);
    stack->setSpacing(10);

    auto* preview = new Card(details);
    preview->column()->addWidget(new ThumbWell(makeThumbnail(preview), preview));
    // Laid out for at least a pixel, so a squeezed panel still elides.
    m_name = new InfoNameView(preview, 1);
    m_name->setFont(clayFont(m_name->font(), 12.5, QFont::Black));
    preview->column()->addWidget(m_name);
    m_summary = new QLabel(preview);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setFont(clayFont(font(), 10.5, QFont::Medium));
    // Ignored makes the layout disregard the text's width, so a long summary cannot force the card
    // wider than the panel.
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    preview->column()->addWidget(m_summary);
    stack->addWidget(preview);

    auto* dates = new Card(details);
    // Both are kept for showDetails(): the card is the parent of rows made later, the layout is
    // where they are put.
    m_datesCard = dates;
    m_datesLayout = dates->column();
    stack->addWidget(dates);

    // Starts empty; showDetails() puts the location section in and hides the card for files
    // without one.
    m_locationCard = new Card(details);
    stack->addWidget(m_locationCard);

    auto* pathCard = new Card(details);
    m_pathRow = makeRow(pathCard);
    m_pathRow.title->setText(InfoPanelContent::pathLabel());
    pathCard->column()->addWidget(m_pathRow.row);
    stack->addWidget(pathCard);
    // Takes up the spare height, so the cards stay together at the top of a tall panel.
    stack->addStretch(1);
    setScrolledWidget(scroll, details);
    pages->addWidget(scroll);
    setPages(pages, m_placeholder, scroll);
}

InfoRow ClayInfoPanel::makeRow(QWidget* parent)
{
    // The value's font follows the row's, which is the parent's.
    return InfoRow::make(parent, clayFont(font(), 10), clayFont(parent->font(), 11.5, QFont::DemiBold), this);
}

// Keeps the order of details.rows and drops the labels: the values "JPEG", "4000 × 3000" and "2
// MB" become "JPEG · 4000 × 3000 · 2 MB". A row that is absent leaves no stray separator, and no
// summary rows at all give an empty string.
QString ClayInfoPanel::summaryOf(const InfoPanelContent::Details& details)
{
    QStringList parts;
    for (const InfoPanelContent::Row& row : details.rows) {
        if (isSummaryRow(row.label))
            parts << row.value;
    }
    return parts.join(QStringLiteral(" · "));
}

void ClayInfoPanel::showPlaceholder(const InfoPanelContent::Content& content)
{
    m_placeholder->showContent(content);
}

void ClayInfoPanel::showDetails(const InfoPanelContent::Details& details)
{
    m_name->setText(details.title);
    m_summary->setText(summaryOf(details));
    QList<InfoPanelContent::Row> dates;
    for (const InfoPanelContent::Row& row : details.rows) {
        // The reverse of the test in summaryOf(), so a row lands in the summary or in the dates
        // card, not in both and not in neither.
        if (!isSummaryRow(row.label))
            dates << row;
    }
    InfoRow::show(m_dateRows, dates, m_datesLayout, [this] { return makeRow(m_datesCard); });
    // Focus is released before the card is hidden, since Qt hands the focus of a widget being
    // hidden on to the next one in the Tab chain.
    if (!details.showsLocation)
        InfoPanelFocus::release(m_locationCard);
    // Shown before the section takes its file: a hidden label's text would
    // be told all the same.
    m_locationCard->setVisible(details.showsLocation);
    // The member is a plain QWidget because Card is local to this source; build() made it as a
    // Card, which the cast in the callback relies on.
    showLocation(details, m_locationCard, [this](PhotoLocationSection* location) {
        static_cast<Card*>(m_locationCard)->column()->addWidget(location);
    });
    // Setting the text again would clear the reader's selection and cursor, so an unchanged path
    // is left alone.
    if (m_pathRow.value->toPlainText() != details.path)
        m_pathRow.value->setPlainText(details.path);    // Rows made now joined Tab's walk at its end: back into reading order.
    FocusOrder::followLayouts(this);
}

QString ClayInfoPanel::placeholderText() const
{
    return showsPlaceholder() ? m_placeholder->text() : QString();
}

bool ClayInfoPanel::placeholderHasSymbol() const
{
    return showsPlaceholder() && m_placeholder->hasSymbol();
}

QStringList ClayInfoPanel::nameLines() const
{
    return m_name->lines();
}

QString ClayInfoPanel::summary() const
{
    return m_summary->text();
}

QList<QPair<QString, QString>> ClayInfoPanel::rows() const
{
    // Hidden rows in m_dateRows are not part of what is shown. isHidden() looks at the row's own
    // flag, so the answer is right even before the window is on screen.
    QList<QPair<QString, QString>> out;
    for (const InfoRow& row : m_dateRows)
        if (!row.row->isHidden())
            out << row.text();
    out << m_pathRow.text();
    return out;
}

void ClayInfoPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = clayIsDark(this);
    painter.fillRect(rect(), ClayPalette::side(dark));
    // The translucent hairline in bands: a tall blend goes to the thread pool.
    BandedPainting::fillInBands(painter, QRect(0, 0, 1, height()), ClayPalette::lowEdge(dark), devicePixelRatioF());
}

void ClayInfoPanel::restyle()
{
    const QColor secondary = ThemeColor::color(Token::textSecondary, this);
    InfoValueField::setColor(m_summary, QPalette::WindowText, secondary);
    for (const InfoRow& row : m_dateRows)
        row.restyle(this);
    m_pathRow.restyle(this);
    const QIcon stack = Symbols::icon(QStringLiteral("square.stack.3d.up"), Token::textSecondary);
    m_placeholder->restyle(this, stack);
    // The ground and hairline are painted with colours looked up in paintEvent(), so they need a
    // repaint of the panel itself.
    update();
}
