#include "Views/Common/FocusRing.h"

#include "Views/Common/ThemeColor.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>

namespace FocusRing {

void paint(QPainter& painter, const QWidget* widget, const QPainterPath& shape)
{
    if (!widget->hasFocus())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    // Clipped to the shape, a pen twice the ring's width lies inside it.
    painter.setClipPath(shape, Qt::IntersectClip);
    QColor inner = ThemeColor::color(LumvexTheme::Token::onAccent, widget);
    inner.setAlphaF(0.85f);
    painter.setPen(QPen(inner, 6));
    painter.drawPath(shape);
    painter.setPen(QPen(ThemeColor::color(LumvexTheme::Token::accent, widget), 4));
    painter.drawPath(shape);
    painter.restore();
}

void paint(QPainter& painter, const QWidget* widget, const QRectF& rect, qreal radius)
{
    if (!widget->hasFocus())
        return;
    QPainterPath path;
    const qreal r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    paint(painter, widget, path);
}

} // namespace FocusRing
