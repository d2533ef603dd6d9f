#pragma once

#include "App/Theme/ThumbnailCellLook.h"

#include <QImage>
#include <QRectF>

class QPainter;

// The Pop file tile drawn in order, bottom to top: a plate offset down and
// right, the card over the tile, then (after the tile's content) the tilted
// "已选 ✓" tag at the top-right corner.
class PopCellStyle {
public:
    static constexpr qreal cornerRadius = 12;

    // Plate and card, under the tile's content; both follow the tile's size.
    static void paintPlate(QPainter& painter, const QRectF& tile, const ThumbnailCellLook::Plate& plate);
    static void paintCard(QPainter& painter, const QRectF& tile, const ThumbnailCellLook::Card& card);

    // The tag, 2 from the tile's right edge and 1 from its top, turned
    // clockwise about its centre; over everything else of the tile.
    static void paintTag(QPainter& painter, const QRectF& tile, const ThumbnailCellLook::Tag& tag, qreal dpr);
    // Where a tag of `size` sits before it is turned.
    static QRectF tagRect(const QRectF& tile, const QSizeF& size, const ThumbnailCellLook::Tag& tag);

    // The tag drawn once per device pixel ratio (and text) and kept for the
    // process: ceil(text width) + padding wide, its height high, in pixels
    // of that ratio.
    static QImage tagImage(const ThumbnailCellLook::Tag& tag, qreal dpr);
    static QSizeF tagSize(const ThumbnailCellLook::Tag& tag);
    // How many tag images were drawn so far (for tests of the cache).
    static int tagImagesDrawn();
};
