/*
 * Splits fills, image draws and whole paint routines into horizontal strips so that no single call
 * covers many device rows. Unscaled images are cut by their own pixel rows, while the other
 * functions step in logical rows derived from the pixel ratio. The scaled draw and paintInBands
 * repeat the full drawing under a narrower clip instead of cutting the source.
 */
#include "Views/Common/BandedPainting.h"

#include <QPainter>

#include <type_traits>

#include <algorithm>
#include <cmath>

namespace BandedPainting {

namespace {

// Logical rows that hold at most bandRows device rows, at least one.
int logicalBand(qreal dpr)
{
    // A ratio of 2 gives 32 logical rows, and 1.5 gives 42, which is 63 device rows. Ratios below
    // 1 count as 1.
    return std::max(1, int(std::floor(bandRows / std::max<qreal>(dpr, 1))));
}

template <class Image>
void drawUnscaled(QPainter& painter, QPoint at, const Image& image)
{
    const qreal dpr = image.devicePixelRatio();
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; y += bandRows) {
        const int rows = std::min(bandRows, height - y);
        // Source rows are image pixels and the target is logical, hence the division. An image 150
        // rows high is drawn as 64, 64 and 22; at ratio 2 the second strip starts 32 below the
        // top.
        const QRectF target(at.x(), at.y() + y / dpr, width / dpr, rows / dpr);
        const QRectF source(0, y, width, rows);
        if constexpr (std::is_same_v<Image, QPixmap>)
            painter.drawPixmap(target, image, source);
        else
            painter.drawImage(target, image, source);
    }
}

} // namespace

void fillInBands(QPainter& painter, const QRect& rect, const QBrush& brush, qreal dpr)
{
    const int band = logicalBand(dpr);
    // QRect::bottom() is the last row inside, so the + 1 makes the final strip end exactly there:
    // 100 rows at ratio 1 become 64 and 36.
    for (int y = rect.top(); y <= rect.bottom(); y += band)
        painter.fillRect(QRect(rect.left(), y, rect.width(), std::min(band, rect.bottom() + 1 - y)), brush);
}

void drawInBands(QPainter& painter, QPoint at, const QImage& image)
{
    drawUnscaled(painter, at, image);
}

void drawInBands(QPainter& painter, QPoint at, const QPixmap& pixmap)
{
    drawUnscaled(painter, at, pixmap);
}

void drawPartInBands(QPainter& painter, const QRect& rect, const QImage& image)
{
    const qreal dpr = image.devicePixelRatio();
    const QRect logical = rect & QRect(QPoint(), (QSizeF(image.size()) / dpr).toSize());
    if (logical.isEmpty())
        return;
    const int band = logicalBand(dpr);
    for (int y = logical.top(); y <= logical.bottom(); y += band) {
        const int rows = std::min(band, logical.bottom() + 1 - y);
        const QRectF target(logical.left(), y, logical.width(), rows);
        // Multiplying by the ratio turns the logical strip into the image pixels beneath it.
        painter.drawImage(target, image, QRectF(target.topLeft() * dpr, target.size() * dpr));
    }
}

void drawScaledInBands(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source,
                       const QRect& clip, qreal dpr)
{
    // toAlignedRect rounds outwards, so rows the target covers only partly are still painted.
    const QRect area = clip & target.toAlignedRect();
    if (area.isEmpty() || image.isNull() || source.isEmpty())
        return;
    const int band = logicalBand(dpr);
    for (int y = area.top(); y <= area.bottom(); y += band) {
        painter.save();
        // Intersecting keeps the caller's clip in force. Without the restore after each strip, the
        // next one would intersect with this one and come out empty.
        painter.setClipRect(QRect(area.left(), y, area.width(), std::min(band, area.bottom() + 1 - y)),
                            Qt::IntersectClip);
        painter.drawImage(target, image, source);
        painter.restore();
    }
}

// `paint` runs several times for one picture, so it has to draw the same thing on each call;
// painter state it changes is undone after each strip.
void paintInBands(QPainter& painter, const QRect& rect, qreal dpr, const std::function<void()>& paint,
                  int deviceRows)
{
    const int band = std::max(1, int(std::floor(deviceRows / std::max<qreal>(dpr, 1))));
    for (int y = rect.top(); y <= rect.bottom(); y += band) {
        painter.save();
        painter.setClipRect(QRect(rect.left(), y, rect.width(), std::min(band, rect.bottom() + 1 - y)),
                            Qt::IntersectClip);
        paint();
        painter.restore();
    }
}

} // namespace BandedPainting
