#include "Views/MainWindow/Pop/PopBitePill.h"

#include <algorithm>

QPainterPath PopBitePill::path(const QRectF& rect)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    // Narrower than its height, it still keeps the whole leading half circle.
    const qreal radius = rect.height() / 2;
    const qreal right = std::max(rect.right(), rect.left() + radius);
    path.moveTo(right, rect.top());
    path.lineTo(rect.left() + radius, rect.top());
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * radius, rect.height()), 90, 180);
    path.lineTo(right, rect.bottom());
    path.closeSubpath();
    return path;
}
