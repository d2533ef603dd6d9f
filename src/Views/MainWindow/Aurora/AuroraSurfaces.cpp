#include "Views/MainWindow/Aurora/AuroraSurfaces.h"

#include "Views/Common/ShadowCache.h"
#include "Views/Common/ThemeColor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace {

QPainterPath rounded(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void paintSurface(QPainter& painter, const QRectF& rect, qreal radius, LumvexTheme::Token fill,
                  const QWidget* widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(rounded(rect, radius), ThemeColor::color(fill, widget));
    // Inside the outline, so the border stays within the shape.
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(ThemeColor::color(LumvexTheme::Token::glassStroke, widget), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded(inner, std::max<qreal>(0, radius - 0.5)));
    painter.restore();
}

} // namespace

void paintGlass(QPainter& painter, const QRectF& rect, qreal radius, const QWidget* widget)
{
    paintSurface(painter, rect, radius, LumvexTheme::Token::glassFill, widget);
}

void paintCapsule(QPainter& painter, const QRectF& rect, const QWidget* widget, qreal radius)
{
    paintSurface(painter, rect, radius < 0 ? rect.height() / 2 : radius, LumvexTheme::Token::dockFill, widget);
}

void paintCapsuleShadow(QPainter& painter, const QRectF& rect, qreal radius)
{
    paintOuterShadow(painter, rect, radius < 0 ? rect.height() / 2 : radius, QColor(0, 0, 0, 46), 12, 6);
}

QFont auroraFont(const QFont& base, qreal pixels, QFont::Weight weight)
{
    QFont f = base;
    if (std::abs(pixels - std::round(pixels)) < 0.01) {
        f.setPixelSize(int(std::round(pixels)));
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96;
        f.setPointSizeF(pixels * 72.0 / (dpi > 0 ? dpi : 96));
    }
    f.setWeight(weight);
    return f;
}

void paintOuterShadow(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal blur,
                      qreal dy)
{
    if (rect.isEmpty() || color.alpha() == 0)
        return;
    ShadowCache::paint(painter, rect, radius, blur, color, QPointF(0, dy));
}
