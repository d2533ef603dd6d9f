/*
 * Shared drawing helpers for the Pop controls. One capsule path serves filling, outlining and hit
 * testing, so what is drawn and what is clicked have the same shape. Symbols are tinted once and
 * then drawn from a cache that outlives the call.
 */
#include "Views/MainWindow/Pop/PopStyle.h"

#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"

#include <QHash>
#include <QPixmap>
#include <QPainter>

#include <algorithm>

namespace PopStyle {

QFont font(const QFont& base, qreal pixels, QFont::Weight weight)
{
    return TextStyle::sized(base, pixels, weight);
}

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    // Half the shorter side: a 28-high bar gets radius 14, a square becomes a circle.
    const qreal r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

void strokeCapsuleInside(QPainter& painter, const QRectF& rect, const QColor& color, qreal width)
{
    const qreal half = width / 2;
    const QRectF inner = rect.adjusted(half, half, -half, -half);
    // A shape no larger than the pen is wide gets no outline.
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    QPen pen(color, width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(capsule(inner));
    painter.restore();
}

bool capsuleContains(const QRectF& rect, const QPoint& pos)
{
    // Tests the pixel's centre, not its top-left corner.
    return capsule(rect).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void paintSymbol(QPainter& painter, const QString& name, const QRectF& box, int side, const QColor& color)
{
    static QHash<QString, QPixmap> cache;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(name).arg(side).arg(color.rgba()).arg(dpr);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QPixmap mark = Symbols::icon(name).pixmap(QSize(side, side), dpr);
        if (!mark.isNull()) {
            QPainter tint(&mark);
            // SourceIn keeps the symbol's alpha and replaces its colour.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(mark.rect(), color);
        }
        // Emptied before the insert, so the new iterator stays valid for the drawing below.
        if (cache.size() > 256)
            cache.clear();
        it = cache.insert(key, mark);
    }
    const QPointF topLeft(box.center().x() - side / 2.0, box.center().y() - side / 2.0);
    painter.drawPixmap(QRectF(topLeft, QSizeF(side, side)), *it, QRectF(it->rect()));
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace PopStyle
