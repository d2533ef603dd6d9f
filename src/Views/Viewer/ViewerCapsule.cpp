/*
 * Draws the rounded bar shape, both as the widget's own background and, through the static
 * paint(), for callers with a painter of their own.
 */
#include "Views/Viewer/ViewerCapsule.h"

#include "Views/Common/ThemeColor.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

void ViewerCapsule::paint(QPainter& painter, const QRectF& rect, const QWidget* widget)
{
    // Half a pixel inward, the one-pixel line falls on whole pixels and is not cut at the edge. A
    // 40-high rect gives a 39-high shape with radius 19.5.
    const QRectF shape = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = shape.height() / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeColor::color(LumvexTheme::Token::line, widget), 1));
    painter.setBrush(ThemeColor::color(LumvexTheme::Token::dockFill, widget));
    painter.drawRoundedRect(shape, radius, radius);
    painter.restore();
}

void ViewerCapsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), this);
}

void ViewerCapsule::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
