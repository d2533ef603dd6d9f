#include "Views/MainWindow/Aurora/AuroraScrollBars.h"

#include "Views/Common/CapsuleThumb.h"
#include "Views/Common/ThemeColor.h"

#include <QScrollBar>
#include <QStyleOptionSlider>

#include <algorithm>

AuroraScrollBarStyle::AuroraScrollBarStyle() = default;

int AuroraScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent: return extent;
    case PM_ScrollBarSliderMin: return minimumThumb;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int AuroraScrollBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                    QStyleHintReturn* returnData) const
{
    // Always there while there is something to scroll: a bar that came and
    // went would lie over the tiles.
    if (hint == SH_ScrollBar_Transient)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect AuroraScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                           const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect groove = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? groove.width() : groove.height();
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int thumb = range > 0 ? int(qint64(bar->pageStep) * length / (range + bar->pageStep)) : length;
    thumb = std::clamp(thumb, std::min(minimumThumb, length), std::max(0, length));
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
    return visualRect(bar->direction, groove, r);
}

QStyle::SubControl AuroraScrollBarStyle::hitTestComplexControl(ComplexControl control,
                                                               const QStyleOptionComplex* option, const QPoint& pos,
                                                               const QWidget* widget) const
{
    if (control != CC_ScrollBar)
        return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
    for (SubControl sub : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
        if (subControlRect(control, option, sub, widget).contains(pos))
            return sub;
    }
    return SC_None;
}

void AuroraScrollBarStyle::drawScrollBar(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget) const
{
    if (bar.minimum == bar.maximum || !(bar.state & State_Enabled))
        return;
    // Wider under the pointer, always 2 from the far edge.
    const CapsuleThumb thumb{
        .ink = widget ? ThemeColor::color(LumvexTheme::Token::textPrimary, widget)
                      : bar.palette.color(QPalette::WindowText),
        .restAlpha = restAlpha,
        .activeAlpha = activeAlpha,
        .thickness = thumbWidth,
        .activeThickness = extent - 2,
        .across = CapsuleThumb::Across::farEdge,
        .offset = 2,
    };
    thumb.paint(painter, bar, subControlRect(CC_ScrollBar, &bar, SC_ScrollBarSlider, widget));
}

AuroraScrollBars::AuroraScrollBars(QObject* parent)
    : QObject(parent)
    , m_style(new AuroraScrollBarStyle)
{
    m_style->setParent(this);
}

AuroraScrollBars::~AuroraScrollBars()
{
    for (const QPointer<QScrollBar>& bar : std::as_const(m_bars)) {
        if (bar && bar->style() == m_style)
            bar->setStyle(nullptr);
    }
}

void AuroraScrollBars::apply(QWidget* root)
{
    for (QScrollBar* bar : BandedScrollBarStyle::barsUnder(root)) {
        if (bar->style() == m_style)
            continue;
        bar->setStyle(m_style);
        bar->setAttribute(Qt::WA_Hover);
        m_bars << bar;
    }
}
