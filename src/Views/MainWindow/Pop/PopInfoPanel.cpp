/*
 * Builds two stacked pages, a centred placeholder and a scrolling sheet of file facts, and refills
 * their widgets in place as the content changes. The base class gets both pages through setPages;
 * the overrides showPlaceholder and showDetails fill them, and restyle recolours what holds a
 * colour of its own. Fact rows form a pool that grows on demand and hides its spares, so the
 * accessors for rows skip hidden ones. Each row lays itself out by hand, choosing between one line
 * and a wrapped value from its current width.
 */
#include "Views/MainWindow/Pop/PopInfoPanel.h"

#include "App/Theme/PopPalette.h"
#include "Services/PhotoLocationLoader.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/Localization.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Info/InfoNameView.h"
#include "Views/MainWindow/Info/InfoPanelFocus.h"
#include "Views/MainWindow/Info/InfoPanelView.h"
#include "Views/MainWindow/Info/InfoThumbnailFrame.h"
#include "Views/MainWindow/Info/InfoValueField.h"
#include "Views/MainWindow/Info/PhotoLocationSection.h"
#include "Views/MainWindow/Pop/PopDashedLine.h"
#include "Views/MainWindow/Pop/PopSlantTag.h"
#include "Views/MainWindow/Pop/PopStyle.h"
#include "Views/Viewer/ThumbnailImageView.h"
#include "Views/Common/FocusOrder.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

using LumvexTheme::Token;

namespace {

constexpr int kSide = 16;
constexpr int kTop = 16;
constexpr int kBottom = 12;
constexpr int kInfoSpacing = 10;
constexpr int kInfoRowSpacing = 6;
constexpr int kRuleWidth = 2;
constexpr qreal kCardRadius = 10;
constexpr int kLabelGap = 4;

// The thumbnail on the chip fill in a rounded card, outlined in ink over a
// hard shadow 2 down and right; the chip fill stays while it loads and when
// it fails.
class ThumbCard : public InfoThumbnailFrame {
public:
    // The frame asks for the card's height plus the shadow offset, so that the shadow has room
    // below the card.
    ThumbCard(ThumbnailImageView* source, QWidget* parent)
        : InfoThumbnailFrame(source, PopInfoPanel::thumbnailHeight + int(PopStyle::shadowOffset), parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = LumvexTheme::isDark(palette());
        // Narrower than the widget by the shadow offset, which leaves the right strip to the
        // shadow.
        const QRectF card(0, 0, width() - PopStyle::shadowOffset, PopInfoPanel::thumbnailHeight);
        QPainterPath shape;
        shape.addRoundedRect(card, kCardRadius, kCardRadius);
        // Painted first: the card then covers all of the shadow but the part that sticks out at
        // the right and the bottom.
        painter.fillPath(shape.translated(PopStyle::shadowOffset, PopStyle::shadowOffset), PopPalette::inkShadow(dark));
        // The chip fill is translucent: the cream ground first.
        painter.fillPath(shape, PopPalette::cream(dark));
        painter.fillPath(shape, ThemeColor::color(Token::chipFill, this));
        // The clip rounds the picture's corners. It is dropped again before the outline, which
        // goes over the picture's edge.
        painter.save();
        painter.setClipPath(shape);
        drawPicture(painter, card);
        painter.restore();
        // Half the 1.5-px pen: inset by 0.75, the stroke lies wholly inside the card. The radius
        // shrinks by the same amount, from 10 to 9.25, to keep the corners parallel to the card's.
        const qreal half = 0.75;
        QPainterPath outline;
        outline.addRoundedRect(card.adjusted(half, half, -half, -half), kCardRadius - half, kCardRadius - half);
        painter.setPen(QPen(PopPalette::ink(dark), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
};

// One fact: label and value on one line when they fit side by side with 4
// px between them (the value at the right edge), else the label over the
// wrapped value; a dashed rule under either.
class FactRow : public QWidget {
public:
    explicit FactRow(QWidget* parent) : QWidget(parent)
    {
        // With the width ignored, a long value can't push the panel wider; the row takes what the
        // layout gives. The height is the one relayout() fixes.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_label = new QLabel(this);
        m_label->setTextFormat(Qt::PlainText);
        m_label->setFont(PopStyle::font(font(), 11));
        m_value = new InfoValueField(PopStyle::font(font(), 11, QFont::Bold), this);
        m_rule = new PopDashedLine(this);
        // Wrapping at a new width can change the value's height after the row was laid out, so the
        // row is measured again whenever the document's size changes.
        connect(m_value->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { relayout(); });
    }
    void set(const QString& label, const QString& value)
    {
        if (m_label->text() != label)
            m_label->setText(label);
        // A reader names the value by its label: "大小 2.4 MB".
        if (m_value->accessibleName() != label)
            m_value->setAccessibleName(label);
        m_value->setValue(value);
        // Needed besides the signal above: a new label, or a value whose document keeps its size,
        // wouldn't raise it.
        relayout();
    }
    QString label() const { return m_label->text(); }
    QString value() const { return m_value->toPlainText(); }
    bool oneLine() const { return m_oneLine; }
    void restyle(const QColor& secondary, const QColor& primary)
    {
        InfoValueField::setColor(m_label, QPalette::WindowText, secondary);
        InfoValueField::setColor(m_value, QPalette::Text, primary);
        // The rule keeps no colour; it looks up the theme's when it paints, so a repaint is
        // enough.
        m_rule->update();
    }

protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }

private:
    // Setting an alignment lays the value's document out again, even the
    // same one: only a change is set.
    void setValueAlignment(Qt::Alignment alignment)
    {
        if (m_value->alignment() != alignment)
            m_value->setAlignment(alignment);
    }
    // Places the three children by hand and fixes the row's height to fit them. Its own setters
    // can change the document's size or the row's and so call it again from within; it settles
    // because setting a value that is already in place does nothing. Keep that true for any step
    // added here.
    void relayout()
    {
        const int labelWidth = m_label->fontMetrics().horizontalAdvance(m_label->text()) + 1;
        const int valueWidth = int(std::ceil(m_value->fontMetrics().horizontalAdvance(m_value->toPlainText()))) + 2;
        const int lineHeight = m_label->fontMetrics().lineSpacing();
        // For example, in a row 202 wide, a label of 25 and a value of 62 need 25 + 4 + 62 = 91
        // and share a line, with the value at x = 140. At 202 exactly they still fit.
        m_oneLine = labelWidth + kLabelGap + valueWidth <= width();
        int y = 0;
        if (m_oneLine) {
            m_value->setLineWrapMode(QTextEdit::NoWrap);
            const int valueHeight = m_value->fontMetrics().lineSpacing();
            // The taller of the two fonts sets the line, and the other is centred in it: with
            // heights 14 and 16 the label starts at y = 1.
            const int h = std::max(lineHeight, valueHeight);
            m_label->setGeometry(0, (h - lineHeight) / 2, labelWidth, lineHeight);
            m_value->setGeometry(width() - valueWidth, (h - valueHeight) / 2, valueWidth, valueHeight);
            setValueAlignment(Qt::AlignRight);
            y = h;
        } else {
            m_value->setLineWrapMode(QTextEdit::WidgetWidth);
            m_label->setGeometry(0, 0, width(), lineHeight);
            setValueAlignment(Qt::AlignLeft);
            // The wrapped height isn't worked out here: the field's present height is handed back
            // to it. It is read once more below, since the new width may have wrapped the text
            // anew.
            m_value->setGeometry(0, lineHeight + 1, width(), m_value->height());
            y = lineHeight + 1 + m_value->height();
        }
        y += 4;
        m_rule->setGeometry(0, y, width(), m_rule->height());
        const int h = y + m_rule->height();
        // Fixing the height resizes the row, which leads back here through resizeEvent; the check
        // ends the round once the height agrees.
        if (h != height())
            setFixedHeight(h);
    }

    QLabel* m_label = nullptr;
    InfoValueField* m_value = nullptr;
    PopDashedLine* m_rule = nullptr;
    bool m_oneLine = true;
};

// The rows in the panel's order.
QList<InfoPanelContent::Row> ordered(const QList<InfoPanelContent::Row>& rows)
{
    QList<InfoPanelContent::Row> out;
    for (const char* label : {TEXT_NOOP("尺寸"), TEXT_NOOP("大小"), TEXT_NOOP("格式"), TEXT_NOOP("修改时间"), TEXT_NOOP("创建时间")}) {
        // Rows carry translated labels, so the comparison needs the translated text too. A row
        // labelled in another language would not match.
        const QString title = Localization::text(label);
        for (const InfoPanelContent::Row& row : rows) {
            if (row.label == title)
                out << row;
        }
    }
    return out;
}

} // namespace

PopInfoPanel::PopInfoPanel(AppState& state, QWidget* parent)
    : PopInfoPanel(state, ThumbnailCache::shared(), PhotoLocationLoader::shared(), parent)
{
}

// build() has to come before follow(): the overrides write through pointers that are null until it
// has run. In this constructor's body, virtual calls already reach this class's overrides.
PopInfoPanel::PopInfoPanel(AppState& state, ThumbnailCache& thumbnails, PhotoLocationLoader& locations,
                           QWidget* parent)
    : ThemeInfoPanel(state, thumbnails, locations, parent)
{
    setMinimumWidth(minimumPanelWidth);
    build();
    follow();
}

void PopInfoPanel::build()
{
    auto* outer = new QVBoxLayout(this);
    // The ink rule takes the first 2 px.
    outer->setContentsMargins(kRuleWidth, 0, 0, 0);
    auto* stackHost = new QWidget(this);
    outer->addWidget(stackHost);
    auto* pages = new QStackedLayout(stackHost);

    auto* placeholderPage = new QWidget(stackHost);
    auto* placeholder = new QVBoxLayout(placeholderPage);
    placeholder->setContentsMargins(12, 12, 12, 12);
    placeholder->setSpacing(8);
    m_placeholderSymbol = new QLabel(placeholderPage);
    m_placeholderText = new QLabel(placeholderPage);
    m_placeholderText->setTextFormat(Qt::PlainText);
    m_placeholderText->setWordWrap(true);
    m_placeholderText->setAlignment(Qt::AlignHCenter);
    m_placeholderText->setFont(PopStyle::font(font(), 12, QFont::Bold));
    // Equal stretches above and below keep the symbol and text in the middle of the page.
    placeholder->addStretch(1);
    placeholder->addWidget(m_placeholderSymbol, 0, Qt::AlignHCenter);
    placeholder->addWidget(m_placeholderText, 0, Qt::AlignHCenter);
    placeholder->addStretch(1);
    pages->addWidget(placeholderPage);

    QScrollArea* scroll = makeScrollArea(stackHost);
    auto* details = new QWidget;
    details->setAutoFillBackground(false);
    m_details = new QVBoxLayout(details);
    m_details->setContentsMargins(kSide, kTop, kSide, kBottom);
    m_details->setSpacing(kInfoSpacing);
    auto* infoTag = new PopSlantTag(Localization::text("文件信息"), PopPalette::sticker(), details);
    m_tags << infoTag;
    m_details->addWidget(infoTag, 0, Qt::AlignLeft);
    m_card = new ThumbCard(makeThumbnail(details), details);
    m_details->addWidget(m_card);
    // 16-px black type, selectable; copying gives the whole name.
    m_name = new InfoNameView(details, 1);
    m_name->setFont(PopStyle::font(m_name->font(), 16, QFont::Black));
    m_name->setContentsMargins(0, 2, 0, 0);
    m_details->addWidget(m_name);
    // A host of its own gives the rows their tighter spacing, 6 instead of 10. showDetails()
    // reaches it, and the details widget above it, through m_rowsLayout.
    auto* rows = new QWidget(details);
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(kInfoRowSpacing);
    m_details->addWidget(rows);
    // The location section goes in here, before the path tag.
    m_pathTag = new PopSlantTag(InfoPanelContent::pathLabel(), PopPalette::band(false), details);
    m_tags << m_pathTag;
    // The host adds 6 px above the tag. It is also the item showDetails() looks up to place the
    // location section, so the tag must stay its direct child and the host a direct item of
    // m_details.
    auto* pathTagHost = new QWidget(details);
    auto* pathTagLayout = new QVBoxLayout(pathTagHost);
    pathTagLayout->setContentsMargins(0, 6, 0, 0);
    pathTagLayout->addWidget(m_pathTag, 0, Qt::AlignLeft);
    m_details->addWidget(pathTagHost);
    m_path = new InfoValueField(PopStyle::font(font(), 11), details);
    m_path->setAccessibleName(InfoPanelContent::pathLabel());
    m_details->addWidget(m_path);
    m_details->addStretch(1);
    setScrolledWidget(scroll, details);
    pages->addWidget(scroll);
    setPages(pages, placeholderPage, scroll);
}

// Content other than a multiple selection gets the no-file text, without the symbol.
void PopInfoPanel::showPlaceholder(const InfoPanelContent::Content& content)
{
    if (const auto* multiple = std::get_if<InfoPanelContent::Multiple>(&content)) {
        m_placeholderText->setText(multiple->text());
        m_placeholderSymbol->show();
    } else {
        m_placeholderText->setText(InfoPanelContent::noFileText());
        m_placeholderSymbol->hide();
    }
}

// Reuses the rows by position: with five in the pool and three facts to show, the last two are
// hidden; with three in the pool and five facts, two are made.
void PopInfoPanel::showDetails(const InfoPanelContent::Details& details)
{
    m_name->setText(details.title);
    const QList<InfoPanelContent::Row> rows = ordered(details.rows);
    // Hidden, not dropped: new rows would tell a reader their names before
    // they show, at each step between a video and a photo.
    for (qsizetype i = rows.size(); i < m_rows.size(); ++i) {
        // Comes before hide(), because Qt passes focus on by itself when a focused widget is
        // hidden.
        InfoPanelFocus::release(m_rows[i]);
        m_rows[i]->hide();
    }
    const QColor secondary = ThemeColor::color(Token::textSecondary, this);
    const QColor primary = ThemeColor::color(Token::textPrimary, this);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Rows are appended one at a time, so the first index past the pool always equals its
        // size.
        if (i == m_rows.size()) {
            auto* row = new FactRow(m_rowsLayout->parentWidget());
            // restyle() reaches just the rows that exist when it runs, so a new one takes its
            // colours here.
            row->restyle(secondary, primary);
            m_rows << row;
            m_rowsLayout->addWidget(row);
        }
        m_rows[i]->show();
        static_cast<FactRow*>(m_rows[i])->set(rows[i].label, rows[i].value);
    }
    showLocation(details, m_rowsLayout->parentWidget()->parentWidget(), [this](PhotoLocationSection* location) {
        m_details->insertWidget(m_details->indexOf(m_pathTag->parentWidget()), location);
    });
    // Setting the same text again would drop the reader's selection in the path.
    if (m_path->toPlainText() != details.path)
        m_path->setPlainText(details.path);    // Rows made now joined Tab's walk at its end: back into reading order.
    FocusOrder::followLayouts(this);
}

QString PopInfoPanel::placeholderText() const
{
    return showsPlaceholder() ? m_placeholderText->text() : QString();
}

// isHidden() tells of an explicit hide(), so the answer holds even while the panel itself isn't on
// screen.
bool PopInfoPanel::placeholderShowsSymbol() const
{
    return showsPlaceholder() && !m_placeholderSymbol->isHidden();
}

QStringList PopInfoPanel::nameLines() const
{
    return m_name->lines();
}

QList<QPair<QString, QString>> PopInfoPanel::rows() const
{
    QList<QPair<QString, QString>> out;
    for (QWidget* w : m_rows) {
        auto* row = static_cast<FactRow*>(w);
        if (!row->isHidden())
            out << qMakePair(row->label(), row->value());
    }
    return out;
}

// Skips hidden rows just as rows() does, so the same index means the same fact in both lists.
QList<bool> PopInfoPanel::rowsOnOneLine() const
{
    QList<bool> out;
    for (QWidget* w : m_rows)
        if (!w->isHidden())
            out << static_cast<FactRow*>(w)->oneLine();
    return out;
}

QString PopInfoPanel::pathText() const
{
    return m_path->toPlainText();
}

void PopInfoPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = LumvexTheme::isDark(palette());
    painter.fillRect(rect(), PopPalette::cream(dark));
    // Lies in the left margin that build() keeps free of child widgets.
    painter.fillRect(QRect(0, 0, kRuleWidth, height()), PopPalette::ink(dark));
}

void PopInfoPanel::restyle()
{
    const bool dark = LumvexTheme::isDark(palette());
    const QColor secondary = ThemeColor::color(Token::textSecondary, this);
    const QColor primary = ThemeColor::color(Token::textPrimary, this);
    InfoValueField::setColor(m_placeholderText, QPalette::WindowText, secondary);
    InfoValueField::setColor(m_path, QPalette::Text, primary);
    for (QWidget* w : m_rows)
        static_cast<FactRow*>(w)->restyle(secondary, primary);
    // build() gave the tag the light theme's band; this puts in the one for the present theme.
    static_cast<PopSlantTag*>(m_pathTag)->setColor(PopPalette::band(dark));
    // Sized in device pixels but drawn in logical ones: at a ratio of 2 the pixmap is 60 by 60 and
    // the symbol still measures 30.
    QPixmap stack(QSize(30, 30) * devicePixelRatioF());
    stack.setDevicePixelRatio(devicePixelRatioF());
    stack.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is handed to the label.
        QPainter p(&stack);
        PopStyle::paintSymbol(p, QStringLiteral("square.stack.3d.up"), QRectF(0, 0, 30, 30), 30, secondary);
    }
    m_placeholderSymbol->setPixmap(stack);
    update();
}
