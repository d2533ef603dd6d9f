/*
 * Repaints the pixmap at reduced opacity into a transparent copy and hangs it on the drag away
 * from the pointer.
 */
#include "Views/Common/DragImage.h"

#include <QDrag>
#include <QPainter>

namespace DragImage {

QPixmap translucent(const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return pixmap;
    QPixmap out(pixmap.size());
    // Set before painting: at ratio 2, a 200 pixel wide pixmap then fills the copy instead of half
    // its width.
    out.setDevicePixelRatio(pixmap.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setOpacity(opacity);
    painter.drawPixmap(QPoint(0, 0), pixmap);
    return out;
}

QPoint hotSpot()
{
    return -offset;
}

void apply(QDrag& drag, const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return;
    drag.setPixmap(translucent(pixmap));
    drag.setHotSpot(hotSpot());
}

} // namespace DragImage
