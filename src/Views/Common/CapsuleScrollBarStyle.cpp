/*
 * Lays out, hit-tests and paints scroll bars without arrows, and puts the style on live widgets.
 * Hit testing and painting both take their rectangles from subControlRect, so the thumb that is
 * seen is the one that is grabbed. CapsuleScrollBars owns the style and must detach it from the
 * bars before it is destroyed.
 */
#include "Views/Common/CapsuleScrollBarStyle.h"

#include <QScrollBar>
#include <QStyleOptionSlider>

#include <algorithm>

CapsuleScrollBarStyle::CapsuleScrollBarStyle(Look look) : m_look(std::move(look)) {}

int CapsuleScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent: return m_look.extent;
    case PM_ScrollBarSliderMin: return minimumThumb;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int CapsuleScrollBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                     QStyleHintReturn* returnData) const
{
    // Always there while there is something to scroll: a bar that came and
    // went would lie over the tiles.
    if (hint == SH_ScrollBar_Transient)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect CapsuleScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                            const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect groove = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? groove.width() : groove.height();
    // The range and the product below are computed in 64 bits, since both can exceed an int with
    // large scroll values.
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    // The thumb's share of the bar is the page's share of the whole content: length 200, range 0
    // to 300 and page 100 give 100 * 200 / 400 = 50. With no range it fills the bar.
    int thumb = range > 0 ? int(qint64(bar->pageStep) * length / (range + bar->pageStep)) : length;
    // The lower bound is itself capped by the length, because std::clamp needs its low bound not
    // above its high one. A bar 20 long gets a thumb of 20, not 32.
    thumb = std::clamp(thumb, std::min(minimumThumb, length), std::max(0, length));
    // The thumb travels only over the length it leaves free. In the example above that is 150, so
    // position 150 of 300 starts it at 75; the page areas then cover 0 to 75 and 125 to 200.
    const int start =
        sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb, bar->upsideDown);
    auto along = [&](int from, int size) {
        return horizontal ? QRect(groove.x() + from, groove.y(), size, groove.height())
                          : QRect(groove.x(), groove.y() + from, groove.width(), size);
    };
    QRect r;
    switch (sub) {
    case SC_ScrollBarGroove: r = groove; break;
    case SC_ScrollBarSlider: r = along(start, thumb); break;
    case SC_ScrollBarSubPage: r = along(0, start); break;
    case SC_ScrollBarAddPage: r = along(start + thumb, length - start - thumb); break;
    default: return {}; // no arrows, no first and last buttons
    }
    // Mirrors the part for right-to-left layouts. A vertical bar is unaffected, since its parts
    // span the groove's full width.
    return visualRect(bar->direction, groove, r);
}

QStyle::SubControl CapsuleScrollBarStyle::hitTestComplexControl(ComplexControl control,
                                                                const QStyleOptionComplex* option, const QPoint& pos,
                                                                const QWidget* widget) const
{
    if (control != CC_ScrollBar)
        return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
    // The three parts tile the bar without overlapping, so a point inside it finds one of them and
    // a point outside gets SC_None.
    for (SubControl sub : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
        if (subControlRect(control, option, sub, widget).contains(pos))
            return sub;
    }
    return SC_None;
}

void CapsuleScrollBarStyle::drawScrollBar(const QStyleOptionSlider& bar, QPainter* painter,
                                          const QWidget* widget) const
{
    // With nothing to scroll, or when disabled, the bar stays blank.
    if (bar.minimum == bar.maximum || !(bar.state & State_Enabled))
        return;
    const CapsuleThumb thumb{
        .ink = widget && m_look.ink ? m_look.ink(widget) : bar.palette.color(QPalette::WindowText),
        .restAlpha = m_look.restAlpha,
        .activeAlpha = m_look.activeAlpha,
        .thickness = m_look.thickness,
        .activeThickness = m_look.activeThickness,
        .across = m_look.across,
        .offset = m_look.offset,
    };
    thumb.paint(painter, bar, subControlRect(CC_ScrollBar, &bar, SC_ScrollBarSlider, widget));
}

CapsuleScrollBars::CapsuleScrollBars(CapsuleScrollBarStyle* style, QObject* parent)
    : QObject(parent)
    , m_style(style)
{
    // setStyle on a widget does not take ownership, so the style is tied to this object's lifetime
    // instead.
    m_style->setParent(this);
}

CapsuleScrollBars::~CapsuleScrollBars()
{
    // This body runs before QObject deletes its children, so the bars let go of the style while it
    // still exists. The QPointers turn null for bars already destroyed.
    for (const QPointer<QScrollBar>& bar : std::as_const(m_bars)) {
        if (bar && bar->style() == m_style)
            bar->setStyle(nullptr);
    }
}

void CapsuleScrollBars::apply(QWidget* root)
{
    for (QScrollBar* bar : BandedScrollBarStyle::barsUnder(root)) {
        // Skipping bars that already wear the style lets apply be repeated over the same root as
        // new bars appear.
        if (bar->style() == m_style)
            continue;
        bar->setStyle(m_style);
        // The thumb strengthens under the pointer.
        bar->setAttribute(Qt::WA_Hover);
        m_bars << bar;
    }
}
