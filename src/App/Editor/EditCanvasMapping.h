#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>

class ZoomModel;

// Where an edit overlay's points lie on the picture. Overlays cover the
// canvas's viewport (y down, origin top-left); their selections and
// annotations are kept in decoded pixels, so a resize or a reduced preview
// moves nothing against the picture; the file's pixels are the decoded ones
// scaled to the file's full size.
struct EditCanvasMapping {
    double magnification = 1;      // viewport points per document pixel
    QPointF offset;                // as ZoomModel: viewport = document × magnification − offset
    QSizeF viewportSize;
    QSizeF documentSize;           // the picture shown (a preview may be reduced)
    double pixelScale = 1;         // decoded pixels per document pixel
    std::optional<QSizeF> originalPixelSize; // the file's, orientation applied

    static EditCanvasMapping of(const ZoomModel& zoom, std::optional<QSizeF> originalPixelSize);

    bool isValid() const;
    QSizeF decodedSize() const { return documentSize * pixelScale; }
    QRectF viewportBounds() const { return QRectF(QPointF(), viewportSize); }

    QPointF toDecoded(QPointF viewportPoint) const;
    QPointF toViewport(QPointF decodedPoint) const;
    QRectF toDecoded(const QRectF& viewportRect) const;
    QRectF toViewport(const QRectF& decodedRect) const;

    // A decoded rectangle clipped to the picture; none unless at least 1 × 1
    // of it is left.
    std::optional<QRectF> clippedToPicture(const QRectF& decodedRect) const;
    // The size in file pixels that cropping to a decoded rectangle writes
    // (every file pixel it touches); none without the file's size or when
    // nothing of it lies on the picture.
    std::optional<QSize> pixelSize(const QRectF& decodedRect) const;
    // The same as a rectangle of the file's pixels: where the crop stands.
    std::optional<QRect> pixelRect(const QRectF& decodedRect) const;
    // The file's size in whole pixels, as the crop export takes it; none
    // without it.
    std::optional<QSize> filePixels() const;
    // A rectangle of the file's pixels as decoded pixels, exactly: the crop
    // keys keep the frame on whole file pixels so its size never changes by
    // rounding as it moves.
    QRectF fromPixelRect(const QRect& pixels) const;
    // The file's pixels wholly inside a decoded rectangle (its edges rounded
    // inwards); none when not one whole pixel is.
    std::optional<QRect> pixelRectInside(const QRectF& decodedRect) const;
    // File pixels per viewport point on each axis.
    QSizeF filePixelsPerPointXY() const;
    // File pixels per viewport point: what a line width or text size drawn on
    // screen becomes in the file.
    double filePixelsPerPoint() const;
    // File pixels per decoded pixel, the mean of both axes.
    double filePixelsPerDecoded() const;
};
