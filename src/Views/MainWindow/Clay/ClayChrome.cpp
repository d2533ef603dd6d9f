/*
 * Draws headers and scroll bars flat in the Clay palette and puts that look on existing widgets.
 * The style half intercepts a few header elements and the scroll bar, and leaves everything else
 * to the style it proxies. The other half owns one style for a table's chrome and one for the
 * remaining bars, and both apply calls go through `restyle`, which records what was touched so
 * that the destructor can undo it. A table's bars end up with the table style whichever apply call
 * comes first.
 */
#include "Views/MainWindow/Clay/ClayChrome.h"

#include "App/Theme/ClayPalette.h"
#include "App/Theme/LumvexTheme.h"
#include "Views/Common/CapsuleThumb.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Clay/ClaySurface.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyleOptionSlider>
#include <QTableView>

#include <utility>

namespace {

// Labels and arrows in the secondary text colour, grounds in `base`.
void tint(QPalette& palette, const QWidget* widget)
{
    const bool dark = clayIsDark(widget);
    const QColor ground = ClayPalette::base(dark);
    const QColor ink = ThemeColor::color(LumvexTheme::Token::textSecondary, widget);
    // Several roles get the same colour because the base style that draws with this palette
    // decides which of them it reads.
    for (QPalette::ColorRole role : {QPalette::Button, QPalette::Window, QPalette::Base})
        palette.setColor(role, ground);
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        palette.setColor(role, ink);
}

} // namespace

ClayChromeStyle::ClayChromeStyle() = default;

void ClayChromeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    // The colours are looked up through the widget, so a call without one goes unchanged to the
    // base style.
    if (!widget) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool dark = clayIsDark(widget);
    switch (element) {
    case CE_HeaderSection:
    case CE_HeaderEmptyArea: {
        // Flat on the rows' ground: a hairline under the header and one at
        // each column's trailing edge, a pressed column sunk into the well.
        const QRect r = option->rect;
        // Only a section can be pressed; the empty area beside the sections keeps the base ground
        // whatever its state says.
        const bool pressed = element == CE_HeaderSection && (option->state & State_Sunken);
        painter->fillRect(r, pressed ? ClayPalette::well(dark) : ClayPalette::base(dark));
        const QColor line = ClayPalette::lowEdge(dark);
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        // An option that is not a header option carries no orientation and is treated as
        // horizontal, so it gets the line along the bottom.
        const bool horizontal = !header || header->orientation == Qt::Horizontal;
        if (horizontal) {
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
            // The divider is inset 5 px at both ends: a 24 px header gets a 14 px line, and at 10
            // px or less nothing would be left to draw.
            if (element == CE_HeaderSection && r.height() > 10) {
                const int x = option->direction == Qt::RightToLeft ? r.left() : r.right();
                painter->fillRect(QRect(x, r.top() + 5, 1, r.height() - 10), line);
            }
        } else {
            painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), line);
        }
        return;
    }
    case CE_HeaderLabel: {
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            // The option is const, so the palette is tinted on a copy. The base style still lays
            // out the label; if the cast fails, it draws with the untinted option instead.
            QStyleOptionHeader copy = *header;
            tint(copy.palette, widget);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    }
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ClayChromeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    if (widget && element == PE_IndicatorHeaderArrow) {
        // The sort arrow is tinted like the label, again on a copy, and its shape stays the base
        // style's.
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            QStyleOptionHeader copy = *header;
            tint(copy.palette, widget);
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ClayChromeStyle::drawScrollBar(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget) const
{
    if (!widget) {
        BandedScrollBarStyle::drawScrollBar(bar, painter, widget);
        return;
    }
    // The rows' ground with a hairline towards them, the standard arrows in
    // the secondary text colour and a capsule thumb of that colour, stronger
    // under the pointer or while dragged.
    const bool dark = clayIsDark(widget);
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const QRect r = bar.rect;
    painter->fillRect(r, ClayPalette::base(dark));
    const bool leftToRight = bar.direction != Qt::RightToLeft;
    // The line takes the bar's edge nearest the rows: the top of a horizontal bar, the left of a
    // vertical one, or the right when the layout is mirrored.
    painter->fillRect(horizontal ? QRect(r.left(), r.top(), r.width(), 1)
                                 : QRect(leftToRight ? r.left() : r.right(), r.top(), 1, r.height()),
                      ClayPalette::lowEdge(dark));
    const QColor ink = ThemeColor::color(LumvexTheme::Token::textSecondary, widget);
    // Copying into a plain `QStyleOption` keeps the state, palette and direction and drops the
    // slider's own fields, which the arrow primitives do not need.
    QStyleOption arrow = bar;
    arrow.palette.setColor(QPalette::ButtonText, ink);
    arrow.palette.setColor(QPalette::WindowText, ink);
    // With minimum equal to maximum there is nothing to scroll: the arrows are drawn disabled and
    // the thumb is left out, even on an enabled bar.
    const bool enabled = (bar.state & State_Enabled) && bar.minimum != bar.maximum;
    if (!enabled)
        arrow.state &= ~State_Enabled;
    // In a mirrored horizontal bar the step-back button sits at the right end, so its arrow points
    // right.
    const PrimitiveElement sub = horizontal ? (leftToRight ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight)
                                            : PE_IndicatorArrowUp;
    const PrimitiveElement add = horizontal ? (leftToRight ? PE_IndicatorArrowRight : PE_IndicatorArrowLeft)
                                            : PE_IndicatorArrowDown;
    for (const auto& [control, element] : {std::pair{SC_ScrollBarSubLine, sub}, std::pair{SC_ScrollBarAddLine, add}}) {
        const QRect box = subControlRect(CC_ScrollBar, &bar, control, widget);
        // An arrow whose button has no area is skipped; otherwise the inset below would turn the
        // empty rectangle into a negative one.
        if (box.isEmpty())
            continue;
        // A 16 px button leaves a 10 px arrow.
        arrow.rect = box.adjusted(3, 3, -3, -3);
        // Going through `proxy()` lets a style wrapped around this one have its say on the arrow.
        proxy()->drawPrimitive(element, &arrow, painter, widget);
    }
    if (!enabled)
        return;
    const QRect slider = subControlRect(CC_ScrollBar, &bar, SC_ScrollBarSlider, widget);
    if (slider.isEmpty())
        return;
    // The thickness is the same at rest and when active, so only the alpha changes, from 0.35 to
    // 0.55.
    const CapsuleThumb thumb{
        .ink = ink,
        .restAlpha = 0.35,
        .activeAlpha = 0.55,
        .thickness = 6,
        .activeThickness = 6,
        .across = CapsuleThumb::Across::middle,
        .offset = 1.5, // the middle of what lies beside the hairline
    };
    thumb.paint(painter, bar, slider);
}

ClayChrome::ClayChrome(QObject* parent)
    : QObject(parent)
    , m_table(new ClayChromeStyle)
    , m_bars(new CapsuleScrollBarStyle({
          .ink = [](const QWidget* widget) { return ThemeColor::color(LumvexTheme::Token::textSecondary, widget); },
          .restAlpha = 0.35,
          .activeAlpha = 0.55,
          .extent = 10,
          .thickness = 6,
          .activeThickness = 8,
          .across = CapsuleThumb::Across::farEdge,
          .offset = 2,
      }))
{
    // `QWidget::setStyle` does not take ownership, so this object must. Children are deleted after
    // the destructor's body has run, which means the widgets have let go of both styles by then.
    m_table->setParent(this);
    m_bars->setParent(this);
}

ClayChrome::~ClayChrome()
{
    // The pointers are guarded because a widget may have been destroyed in the meantime. One
    // listed twice does no harm: after the first reset its style no longer matches.
    for (const QPointer<QWidget>& widget : std::as_const(m_styled)) {
        if (widget && (widget->style() == m_table || widget->style() == m_bars))
            widget->setStyle(nullptr);
    }
}

void ClayChrome::restyle(QWidget* widget, QStyle* style)
{
    // Repeated apply calls stop here, which spares the widget a repolish and the list a duplicate.
    // A bar that moves from one of the two styles to the other is still listed again.
    if (!widget || widget->style() == style)
        return;
    widget->setStyle(style);
    m_styled << widget;
}

void ClayChrome::applyToTable(QAbstractItemView* table)
{
    if (!table)
        return;
    // Only a `QTableView` has these two headers; other item views get just their scroll bars
    // restyled.
    if (auto* view = qobject_cast<QTableView*>(table)) {
        restyle(view->horizontalHeader(), m_table);
        restyle(view->verticalHeader(), m_table);
    }
    for (QScrollBar* bar : {table->horizontalScrollBar(), table->verticalScrollBar()}) {
        // The thumb strengthens under the pointer.
        bar->setAttribute(Qt::WA_Hover);
        restyle(bar, m_table);
    }
}

void ClayChrome::applyToScrollBars(QWidget* root)
{
    for (QScrollBar* bar : BandedScrollBarStyle::barsUnder(root)) {
        // Bars already given the table style keep it, so a sweep over a root that contains the
        // table does not undo `applyToTable`.
        if (bar->style() != m_table) {
            bar->setAttribute(Qt::WA_Hover);
            restyle(bar, m_bars);
        }
    }
}
