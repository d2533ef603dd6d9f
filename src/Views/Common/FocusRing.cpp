/*
 * Takes the ring's colours from the theme and the surface around a widget, and strokes them just
 * inside a shape. The paint calls test for focus before drawing, while draw rings whatever it is
 * given; the rectangle form builds a path and ends in the path form.
 */
#include "Views/Common/FocusRing.h"

#include "Views/Common/ThemeColor.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>

namespace FocusRing {

QColor surfaceOf(const QWidget* widget)
{
    // Starts at the parent, so the widget's own fill does not count, and tests the window too
    // before stopping.
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w->autoFillBackground())
            return w->palette().color(w->backgroundRole());
        if (w->isWindow())
            break;
    }
    return widget ? widget->window()->palette().color(QPalette::Window) : QColor(Qt::white);
}

FocusRingLook::Colors colors(const QWidget* widget, std::optional<QColor> around)
{
    auto opaque = [](QColor c) {
        c.setAlpha(255);
        return c;
    };
    return FocusRingLook::colors(opaque(ThemeColor::color(LumvexTheme::Token::accent, widget)),
                                 opaque(ThemeColor::color(LumvexTheme::Token::onAccent, widget)),
                                 opaque(around.value_or(surfaceOf(widget))));
}

void draw(QPainter& painter, const QWidget* widget, const QPainterPath& shape, std::optional<QColor> around)
{
    const FocusRingLook::Colors c = colors(widget, around);
    constexpr int band = FocusRingLook::kBandWidth, line = FocusRingLook::kLineWidth;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A painter the caller has faded still gives a ring at full strength.
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    // Clipped to the shape, a pen twice a width wide lies that width inside it.
    painter.setClipPath(shape, Qt::IntersectClip);
    // The line goes first because the band then covers its outer part. With a band of 2 and a line
    // of 1, the pens are 6 and 4 wide: 3 show inside the clip, and the band takes the outer 2.
    painter.setPen(QPen(c.line, 2 * (band + line)));
    painter.drawPath(shape);
    painter.setPen(QPen(c.band, 2 * band));
    painter.drawPath(shape);
    painter.restore();
}

void draw(QPainter& painter, const QWidget* widget, const QRectF& rect, qreal radius, std::optional<QColor> around)
{
    QPainterPath path;
    // A 100 by 30 rectangle with radius 40 gets 15, half its shorter side.
    const qreal r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    if (r > 0)
        path.addRoundedRect(rect, r, r);
    else
        path.addRect(rect);
    draw(painter, widget, path, around);
}

void paint(QPainter& painter, const QWidget* widget, const QPainterPath& shape)
{
    if (widget->hasFocus())
        draw(painter, widget, shape);
}

void paint(QPainter& painter, const QWidget* widget, const QRectF& rect, qreal radius)
{
    if (widget->hasFocus())
        draw(painter, widget, rect, radius);
}

} // namespace FocusRing
