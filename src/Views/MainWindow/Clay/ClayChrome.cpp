#include "Views/MainWindow/Clay/ClayChrome.h"

#include "App/Theme/ClayPalette.h"
#include "App/Theme/LumvexTheme.h"
#include "Views/Common/BandedPainting.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Clay/ClaySurface.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionHeader>
#include <QStyleOptionSlider>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace {

// Labels and arrows in the secondary text colour, grounds in `base`.
void tint(QPalette& palette, const QWidget* widget)
{
    const bool dark = clayIsDark(widget);
    const QColor ground = ClayPalette::base(dark);
    const QColor ink = ThemeColor::color(LumvexTheme::Token::textSecondary, widget);
    for (QPalette::ColorRole role : {QPalette::Button, QPalette::Window, QPalette::Base})
        palette.setColor(role, ground);
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        palette.setColor(role, ink);
}

int logicalBand(qreal dpr)
{
    return std::max(1, int(std::floor(BandedPainting::bandRows / std::max<qreal>(dpr, 1))));
}

// What `draw` (which paints `rect` through the given painter) paints, as
// pictures of bands of at most BandedPainting::bandRows device rows. The
// picture's edge bounds what the style draws: a clip would not hold, since
// styles set their own.
template <class Draw>
std::vector<QImage> inBands(const QRect& rect, qreal dpr, const QPainter* like, Draw draw)
{
    std::vector<QImage> pieces;
    const int band = logicalBand(dpr);
    for (int y = rect.top(); y <= rect.bottom(); y += band) {
        const int rows = std::min(band, rect.bottom() + 1 - y);
        QImage piece(QSize(int(rect.width() * dpr), int(rows * dpr)), QImage::Format_ARGB32_Premultiplied);
        piece.setDevicePixelRatio(dpr);
        piece.fill(Qt::transparent);
        {
            QPainter p(&piece);
            p.setRenderHints(like->renderHints());
            p.setFont(like->font());
            p.translate(-rect.left(), -y);
            draw(&p);
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

} // namespace

ClayChromeStyle::ClayChromeStyle(bool clayColours)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    , m_clayColours(clayColours)
{
}

void ClayChromeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    if (!m_clayColours || !widget) {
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
        const bool pressed = element == CE_HeaderSection && (option->state & State_Sunken);
        painter->fillRect(r, pressed ? ClayPalette::well(dark) : ClayPalette::base(dark));
        const QColor line = ClayPalette::lowEdge(dark);
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        const bool horizontal = !header || header->orientation == Qt::Horizontal;
        if (horizontal) {
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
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
    if (m_clayColours && widget && element == PE_IndicatorHeaderArrow) {
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            QStyleOptionHeader copy = *header;
            tint(copy.palette, widget);
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ClayChromeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                         const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const bool clay = m_clayColours && widget;
    const auto draw = [&](QPainter* p) {
        if (clay)
            drawClayScrollBar(*bar, p, widget);
        else
            QProxyStyle::drawComplexControl(control, bar, p, widget);
    };
    if (dpr != std::round(dpr) || painter->worldTransform().type() > QTransform::TxTranslate) {
        draw(painter);
        return;
    }
    // A bar looks the same until it scrolls, resizes or changes state: a
    // full repaint lays its kept bands.
    const BarKey key{bar->rect.size(), bar->orientation, bar->minimum, bar->maximum, bar->sliderPosition,
                     bar->pageStep, bar->upsideDown, int(bar->state), int(bar->activeSubControls),
                     int(bar->subControls), bar->direction, bar->palette.cacheKey(),
                     clay ? int(LumvexTheme::activeKind()) : -1, dpr};
    auto it = std::find_if(m_bars.begin(), m_bars.end(), [&](const KeptBar& kept) { return kept.key == key; });
    if (it == m_bars.end()) {
        if (m_bars.size() >= 8)
            m_bars.pop_back();
        m_bars.push_front({key, inBands(bar->rect, dpr, painter, draw)});
        it = m_bars.begin();
    }
    int y = bar->rect.top();
    for (const QImage& piece : it->pieces) {
        painter->drawImage(QPoint(bar->rect.left(), y), piece);
        y += logicalBand(dpr);
    }
}

void ClayChromeStyle::drawClayScrollBar(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget) const
{
    // The rows' ground with a hairline towards them, the standard arrows in
    // the secondary text colour and a capsule thumb of that colour, stronger
    // under the pointer or while dragged.
    const bool dark = clayIsDark(widget);
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const QRect r = bar.rect;
    painter->fillRect(r, ClayPalette::base(dark));
    const bool leftToRight = bar.direction != Qt::RightToLeft;
    painter->fillRect(horizontal ? QRect(r.left(), r.top(), r.width(), 1)
                                 : QRect(leftToRight ? r.left() : r.right(), r.top(), 1, r.height()),
                      ClayPalette::lowEdge(dark));
    const QColor ink = ThemeColor::color(LumvexTheme::Token::textSecondary, widget);
    QStyleOption arrow = bar;
    arrow.palette.setColor(QPalette::ButtonText, ink);
    arrow.palette.setColor(QPalette::WindowText, ink);
    const bool enabled = (bar.state & State_Enabled) && bar.minimum != bar.maximum;
    if (!enabled)
        arrow.state &= ~State_Enabled;
    const PrimitiveElement sub = horizontal ? (leftToRight ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight)
                                            : PE_IndicatorArrowUp;
    const PrimitiveElement add = horizontal ? (leftToRight ? PE_IndicatorArrowRight : PE_IndicatorArrowLeft)
                                            : PE_IndicatorArrowDown;
    for (const auto& [control, element] : {std::pair{SC_ScrollBarSubLine, sub}, std::pair{SC_ScrollBarAddLine, add}}) {
        const QRect box = subControlRect(CC_ScrollBar, &bar, control, widget);
        if (box.isEmpty())
            continue;
        arrow.rect = box.adjusted(3, 3, -3, -3);
        proxy()->drawPrimitive(element, &arrow, painter, widget);
    }
    if (!enabled)
        return;
    const QRect slider = subControlRect(CC_ScrollBar, &bar, SC_ScrollBarSlider, widget);
    if (slider.isEmpty())
        return;
    const bool active = (bar.activeSubControls & SC_ScrollBarSlider) && (bar.state & (State_MouseOver | State_Sunken));
    const qreal thickness = 6;
    const QRectF shape = horizontal ? QRectF(slider.left() + 2, r.center().y() + 1 - thickness / 2 + 0.5,
                                             slider.width() - 4, thickness)
                                    : QRectF(r.center().x() + 1 - thickness / 2 + 0.5, slider.top() + 2, thickness,
                                             slider.height() - 4);
    QColor thumb = ink;
    thumb.setAlphaF(active ? 0.55f : 0.35f);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(thumb);
    painter->drawRoundedRect(shape, thickness / 2, thickness / 2);
    painter->restore();
}

ClayChrome::ClayChrome(QObject* parent)
    : QObject(parent)
    , m_table(new ClayChromeStyle(true))
    , m_bars(new ClayChromeStyle(false))
{
    m_table->setParent(this);
    m_bars->setParent(this);
}

ClayChrome::~ClayChrome()
{
    for (const QPointer<QWidget>& widget : std::as_const(m_styled)) {
        if (widget && (widget->style() == m_table || widget->style() == m_bars))
            widget->setStyle(nullptr);
    }
}

void ClayChrome::restyle(QWidget* widget, ClayChromeStyle* style)
{
    if (!widget || widget->style() == style)
        return;
    widget->setStyle(style);
    m_styled << widget;
}

void ClayChrome::applyToTable(QAbstractItemView* table)
{
    if (!table)
        return;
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
    if (!root)
        return;
    QList<QScrollBar*> bars = root->findChildren<QScrollBar*>();
    if (auto* self = qobject_cast<QScrollBar*>(root))
        bars << self;
    for (QScrollBar* bar : bars) {
        if (bar->style() != m_table)
            restyle(bar, m_bars);
    }
}
