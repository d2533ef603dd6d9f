#pragma once

#include "App/Theme/ThumbnailCellLook.h"
#include "Utilities/FolderIcon.h"

#include <QImage>
#include <QPoint>
#include <QRectF>

#include <optional>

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

    // Plate, card and, when `squareFill` shows, the rounded square under a
    // file's thumbnail (`square` relative to the tile), or a folder's icon
    // in `icon`, drawn once per look, tile size and pixel ratio: a cell
    // paints them as one blit instead of filling and stroking paths and
    // blurring the icon's shadow. The tile's top left lies `imageMargin`
    // right of and below the image's.
    struct Base {
        QSizeF size;
        ThumbnailCellLook::Plate plate;
        ThumbnailCellLook::Card card;
        QRectF square;
        QColor squareFill;
        double squareRadius = 0;
        qreal dpr = 1;
        struct Icon {
            QRectF rect;
            FolderIcon::Style style;
            bool dark = false;
            bool operator==(const Icon&) const = default;
        };
        std::optional<Icon> icon;
        bool operator==(const Base&) const = default;
    };
    static constexpr int imageMargin = 1;
    static QImage baseImage(const Base& base);
    // The tag turned as paintTag turns it over a tile of `tileSize` at the
    // origin, kept per tile size, tag and pixel ratio; `offset` receives
    // where the image's top left lies from the tile's.
    static QImage turnedTag(const QSizeF& tileSize, const ThumbnailCellLook::Tag& tag, qreal dpr, QPoint* offset);
    // Both drawn for a tile at its top left rounded to whole points, as the
    // tile's other images are.
    static void drawBase(QPainter& painter, const QRectF& tile, const Base& base);
    static void drawTurnedTag(QPainter& painter, const QRectF& tile, const ThumbnailCellLook::Tag& tag, qreal dpr);
    // How many base and turned-tag images were drawn so far (for tests of the cache).
    static int cellImagesDrawn();
};
