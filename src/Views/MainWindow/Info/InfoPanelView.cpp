/*
 * Shows one of three pages: no file, several files, or the details of one. Changes in the state
 * schedule a refresh; refreshNow builds the content for the selection and focused image, stops if
 * it equals what is shown, and otherwise switches the page. For a file, showDetails then fills the
 * title, the reusable rows, the location and the path. Focus has to leave a part before it is
 * hidden or deleted, which sets the order of many steps here. elidedLines stands apart and also
 * serves the name view.
 */
#include "Views/MainWindow/Info/InfoPanelView.h"

#include "App/AppNotifications.h"
#include "App/State/AppState.h"
#include "Views/Common/FocusRingOverlay.h"
#include "Views/MainWindow/Info/InfoNameView.h"
#include "Views/MainWindow/Info/InfoPanelFocus.h"
#include "Views/MainWindow/Info/InfoValueField.h"
#include "Views/MainWindow/Info/PhotoLocationSection.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Utilities/Localization.h"
#include "Views/Common/FocusOrder.h"
#include "Views/MainWindow/Shell/TextFieldKeyGuard.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

using TextStyle::Style;

namespace {

constexpr int kPanelPadding = 12;

// Lays `text` out in lines of `width`; stops after `limit` lines when not
// collecting them.
int layOut(const QString& text, const QFont& font, int width, int limit, QStringList* lines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines)
            lines->append(text.mid(line.textStart(), line.textLength()));
        // One line past the limit is enough to know the text does not fit, so a long text is not
        // laid out to its end. The count returned is then limit + 1, not the full number of lines.
        if (++count > limit && !lines)
            break;
    }
    layout.endLayout();
    return count;
}

// The first `keep` characters of `text` around "…", half from each end,
// never splitting a surrogate pair.
QString middleKept(const QString& text, qsizetype keep)
{
    // An odd count gives the extra character to the head: keeping 5 of "abcdefgh" gives head 3 and
    // tail 2, "abc…gh". Where a cut would split a surrogate pair, that side gives up its half, so
    // fewer than `keep` characters may remain.
    qsizetype head = (keep + 1) / 2;
    qsizetype tail = keep - head;
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    if (tail > 0 && text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

QVBoxLayout* infoColumn(QWidget* widget, int spacing, int margin = 0)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// Measures first and collects lines in a second pass, since collecting does not stop at the limit.
// A text that fits is returned whole; otherwise a binary search finds how many characters can stay
// around the "…".
QStringList InfoPanelView::elidedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    // With nothing to measure or no room to measure in, the text comes back unbroken as a single
    // line.
    if (text.isEmpty() || width <= 0 || maxLines < 1)
        return {text};
    if (layOut(text, font, width, maxLines, nullptr) <= maxLines) {
        layOut(text, font, width, maxLines, &lines);
        return lines;
    }
    // The longest middle-elided text that still fits.
    qsizetype low = 0;
    // The whole text has just failed to fit, so at least one character must go.
    qsizetype high = text.size() - 1;
    while (low < high) {
        // Rounding up makes the loop end: with low 3 and high 4, mid is 4, so either low or high
        // moves. Rounding down would give 3 and set low to 3 again for ever.
        const qsizetype mid = (low + high + 1) / 2;
        if (layOut(middleKept(text, mid), font, width, maxLines, nullptr) <= maxLines)
            low = mid;
        else
            high = mid - 1;
    }
    // If no length fitted, low is still 0 and the result is "…" alone.
    layOut(middleKept(text, low), font, width, maxLines, &lines);
    return lines;
}

InfoPanelView::InfoPanelView(AppState& state, QWidget* parent, PhotoLocationLoader& loader)
    : QWidget(parent)
    , m_state(state)
    , m_loader(loader)
{
    // InfoPanelFocus climbs from a part to this mark; without it, release would return without
    // moving the focus.
    InfoPanelFocus::mark(this);
    m_stack = new QStackedLayout(this);

    m_noFilePage = new QWidget(this);
    auto* noFile = infoColumn(m_noFilePage, 6);
    m_noFileText = new QLabel(m_noFilePage);
    m_noFileText->setTextFormat(Qt::PlainText);
    m_noFileText->setText(InfoPanelContent::noFileText());
    noFile->addStretch(1);
    noFile->addWidget(m_noFileText, 0, Qt::AlignHCenter);
    noFile->addStretch(1);
    m_stack->addWidget(m_noFilePage);

    m_multiplePage = new QWidget(this);
    auto* multiple = infoColumn(m_multiplePage, 8);
    m_multipleSymbol = new QLabel(m_multiplePage);
    m_multipleText = new QLabel(m_multiplePage);
    m_multipleText->setTextFormat(Qt::PlainText);
    multiple->addStretch(1);
    multiple->addWidget(m_multipleSymbol, 0, Qt::AlignHCenter);
    multiple->addWidget(m_multipleText, 0, Qt::AlignHCenter);
    multiple->addStretch(1);
    m_stack->addWidget(m_multiplePage);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A Tab stop, so the keyboard can scroll the details: a screen reader
    // names it as the panel.
    m_scroll->setAccessibleName(Localization::text("信息"));
    FocusRingOverlay::attach(m_scroll);
    TextFieldKeyGuard::setReadingStop(m_scroll);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent because the scroll area takes ownership in setWidget below.
    auto* details = new QWidget;
    details->setAutoFillBackground(false);
    auto* stack = infoColumn(details, 12, kPanelPadding);
    m_title = new InfoNameView(details);
    m_title->setFont(TextStyle::font(Style::headline, font()));
    stack->addWidget(m_title);
    auto* divider = new QFrame(details);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setObjectName(QStringLiteral("divider"));
    stack->addWidget(divider);
    auto* rows = new QWidget(details);
    m_rowsLayout = infoColumn(rows, 12);
    stack->addWidget(rows);
    // The slot holds the location's place between the rows and the path, so the section can be
    // made late or deleted without disturbing the order.
    m_locationSlot = new QWidget(details);
    m_locationLayout = infoColumn(m_locationSlot, 0);
    stack->addWidget(m_locationSlot);
    // The path row is kept out of m_rows, so showDetails never hides it as a surplus row.
    m_pathRow = makeRow(details);
    m_pathRow.label->setText(InfoPanelContent::pathLabel());
    stack->addWidget(m_pathRow.row);
    stack->addStretch(1);
    m_scroll->setWidget(details);
    m_stack->addWidget(m_scroll);

    for (auto signal : {&AppState::selectionChanged, &AppState::focusedIDChanged, &AppState::imagesChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, &InfoPanelView::restyle);
    restyle();
    // Filled directly rather than scheduled, so the panel has its content when the constructor
    // returns.
    refreshNow();
}

QList<QTextEdit*> InfoPanelView::valueFields() const
{
    QList<QTextEdit*> fields;
    for (const RowWidgets& row : m_rows)
        if (!row.row->isHidden())
            fields << row.value;
    fields << m_pathRow.value;
    return fields;
}

QStringList InfoPanelView::titleLines() const
{
    return m_title->lines();
}

// Compares the new content with m_shown before touching a widget, so a signal that changes nothing
// shown here costs no rewriting and leaves the focus alone.
void InfoPanelView::refreshNow()
{
    InfoPanelContent::Content content = InfoPanelContent::make(m_state.selection().size(), m_state.focusedImage());
    if (m_shown == content)
        return;
    if (const auto* multiple = std::get_if<InfoPanelContent::Multiple>(&content)) {
        InfoPanelFocus::showPage(m_stack, m_multiplePage);
        m_multipleText->setText(multiple->text());
    } else if (const auto* details = std::get_if<InfoPanelContent::Details>(&content)) {
        // The page first: rows written out of sight would reach a reader
        // from a page not shown.
        InfoPanelFocus::showPage(m_stack, m_scroll);
        showDetails(*details);
    } else {
        InfoPanelFocus::showPage(m_stack, m_noFilePage);
    }
    if (!std::holds_alternative<InfoPanelContent::Details>(content)) {
        // The section's lookup state belongs to the file it showed.
        InfoPanelFocus::release(m_location);
        delete m_location;
    }
    // Comes last because `multiple` and `details` above point into `content`.
    m_shown = std::move(content);
}

// Reuses the rows by position. Going from a file with 5 rows to one with 3 hides rows 3 and 4 and
// rewrites 0 to 2; a later file with 6 shows the five again and makes one more.
void InfoPanelView::showDetails(const InfoPanelContent::Details& details)
{
    ++m_detailWrites;
    m_title->setText(details.title);
    // Rows and the location a file does not need are hidden, not dropped:
    // made again at the next step between a video and a photo, their labels
    // would tell a reader their names before they show. Each is shown
    // before it is written, for the same reason.
    for (qsizetype i = details.rows.size(); i < m_rows.size(); ++i) {
        // Hiding first would let Qt choose the next focus widget before release could.
        InfoPanelFocus::release(m_rows[i].row);
        m_rows[i].row->hide();
    }
    for (qsizetype i = 0; i < details.rows.size(); ++i) {
        // Rows are filled in order, so the index can reach the size but not pass it, and one new
        // row at a time is enough.
        if (i == m_rows.size()) {
            m_rows << makeRow(m_rowsLayout->parentWidget());
            m_rowsLayout->addWidget(m_rows.last().row);
        }
        m_rows[i].row->show();
        setRow(m_rows[i], details.rows[i]);
    }
    if (!details.showsLocation && m_location) {
        InfoPanelFocus::release(m_location);
        m_location->hide();
    }
    // A hidden slot takes neither room nor spacing in the column.
    m_locationSlot->setVisible(details.showsLocation);
    if (details.showsLocation) {
        if (!m_location) {
            m_location = new PhotoLocationSection(m_locationSlot, m_loader);
            m_locationLayout->addWidget(m_location);
        }
        m_location->show();
        m_location->setFile(details.path, details.modifiedAt);
    }
    // Setting the same text again would reset the cursor and drop the user's selection in the
    // path.
    if (m_pathRow.value->toPlainText() != details.path)
        m_pathRow.value->setPlainText(details.path);
    // Rows made now joined Tab's walk at its end: back into reading order.
    FocusOrder::followLayouts(this);
}

// Builds a caption above its value and returns the widgets without placing the row; the caller
// adds it to a layout. The colour set here serves until restyle next runs, which covers the rows
// made so far.
InfoPanelView::RowWidgets InfoPanelView::makeRow(QWidget* parent)
{
    RowWidgets row;
    row.row = new QWidget(parent);
    auto* stack = infoColumn(row.row, 2);
    row.label = new QLabel(row.row);
    row.label->setTextFormat(Qt::PlainText);
    row.label->setFont(TextStyle::font(Style::caption, font()));
    InfoValueField::setColor(row.label, QPalette::WindowText, ThemeColor::color(LumvexTheme::Token::textSecondary, this));
    row.value = new InfoValueField(TextStyle::font(Style::body, row.row->font()), row.row);
    // The caption names its value for a screen reader.
    row.label->setBuddy(row.value);
    stack->addWidget(row.label);
    stack->addWidget(row.value);
    return row;
}

void InfoPanelView::setRow(RowWidgets& row, const InfoPanelContent::Row& content)
{
    // The caption is compared first, so the value field hears of a change only when a reused row
    // gets another label.
    if (row.label->text() != content.label) {
        row.label->setText(content.label);
        row.value->captionChanged();
    }
    row.value->setValue(content.value);
}

void InfoPanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_missedRefresh) {
        // Cleared before the refresh, so one missed refresh is made up once. refreshNow still does
        // nothing if the content is the same.
        m_missedRefresh = false;
        refreshNow();
    }
}

void InfoPanelView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

// Runs at construction and on theme and palette changes. It goes through hidden rows too, since
// they can be shown again without being remade.
void InfoPanelView::restyle()
{
    const QColor secondary = ThemeColor::color(LumvexTheme::Token::textSecondary, this);
    InfoValueField::setColor(m_noFileText, QPalette::WindowText, secondary);
    InfoValueField::setColor(m_multipleText, QPalette::WindowText, secondary);
    for (const RowWidgets& row : m_rows)
        InfoValueField::setColor(row.label, QPalette::WindowText, secondary);
    InfoValueField::setColor(m_pathRow.label, QPalette::WindowText, secondary);
    // The divider has no member of its own and is found by the object name given in the
    // constructor.
    if (auto* divider = findChild<QFrame*>(QStringLiteral("divider")))
        InfoValueField::setColor(divider, QPalette::WindowText, ThemeColor::color(LumvexTheme::Token::line, this));
    const QIcon stack = Symbols::icon(QStringLiteral("square.stack.3d.up"), LumvexTheme::Token::textSecondary);
    // The label holds a finished pixmap, so the symbol is drawn again for the current colour and
    // screen scale.
    m_multipleSymbol->setPixmap(stack.pixmap(QSize(32, 32), devicePixelRatioF()));
}
