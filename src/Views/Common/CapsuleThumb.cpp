/*
 * Paints the thumb as a rounded bar whose length follows the slider rect and whose sideways place
 * follows the whole bar's rect.
 */
#include "Views/Common/CapsuleThumb.h"

#include <QPainter>
#include <QStyleOptionSlider>

bool CapsuleThumb::isActive(const QStyleOptionSlider& bar)
{
    // The state flags speak for the whole bar, so the slider must also be its active part.
    return (bar.activeSubControls & QStyle::SC_ScrollBarSlider) &&
           (bar.state & (QStyle::State_MouseOver | QStyle::State_Sunken));
}

void CapsuleThumb::paint(QPainter* painter, const QStyleOptionSlider& bar, const QRect& slider) const
{
    const bool active = isActive(bar);
    const qreal width = active ? activeThickness : thickness;
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const QRect& r = bar.rect;
    // QRect's right() is one less than x plus width, hence the + 1. A bar 10 wide with offset 2
    // puts a thickness of 6 at 2 to 8; a thickness of 8 covers 0 to 8, growing inwards only.
    const qreal start = across == Across::farEdge
                            ? (horizontal ? r.bottom() : r.right()) + 1 - offset - width
                            : (horizontal ? r.center().y() : r.center().x()) + offset - width / 2;
    const QRectF shape = horizontal ? QRectF(slider.left() + endInset, start, slider.width() - 2 * endInset, width)
                                    : QRectF(start, slider.top() + endInset, width, slider.height() - 2 * endInset);
    if (shape.isEmpty())
        return;
    QColor colour = ink;
    colour.setAlphaF(float(active ? activeAlpha : restAlpha));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawRoundedRect(shape, width / 2, width / 2);
    painter->restore();
}
