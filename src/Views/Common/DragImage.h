#pragma once

#include <QPixmap>
#include <QPoint>

class QDrag;

// The picture a drag out of a view carries: translucent and below right of
// the pointer, so the folder or row lit under the pointer stays visible.
namespace DragImage {

inline constexpr qreal opacity = 0.6;
// Where the picture's top left corner lies from the pointer, in points.
inline constexpr QPoint offset{14, 14};

QPixmap translucent(const QPixmap& pixmap);
// The picture's point under the pointer: outside the picture, above left.
QPoint hotSpot();
// Sets the drag's pixmap and hot spot by these rules; nothing for a null one.
void apply(QDrag& drag, const QPixmap& pixmap);

} // namespace DragImage
