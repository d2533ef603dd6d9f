/*
 * Converts between viewport points, decoded pixels and the file's own pixels. The values are a
 * snapshot of a zoom model, so a new mapping has to be taken when the zoom, offset or viewport
 * changes. Viewport and decoded pixels are linked by offset, magnification and pixel scale;
 * decoded and file pixels by the ratio of their sizes, taken for each axis. The plain point and
 * rectangle conversions divide without checking, so they need a valid mapping, while the functions
 * returning an optional give nothing for an invalid one.
 */
#include "App/Editor/EditCanvasMapping.h"

#include "App/Viewer/ZoomModel.h"
#include "Editing/CropExporter.h"

#include <algorithm>
#include <cmath>

EditCanvasMapping EditCanvasMapping::of(const ZoomModel& zoom, std::optional<QSizeF> originalPixelSize)
{
    EditCanvasMapping m;
    m.magnification = zoom.magnification();
    m.offset = zoom.offset();
    m.viewportSize = zoom.viewportSize();
    m.documentSize = zoom.documentSize();
    m.pixelScale = zoom.documentPixelScale();
    m.originalPixelSize = originalPixelSize;
    return m;
}

bool EditCanvasMapping::isValid() const
{
    // NaN fails the comparisons with 0, and infinity fails the finite tests.
    return magnification > 0 && pixelScale > 0 && std::isfinite(magnification) && std::isfinite(pixelScale)
           && documentSize.width() > 0 && documentSize.height() > 0;
}

QPointF EditCanvasMapping::toDecoded(QPointF p) const
{
    // With offset 100, magnification 2 and pixel scale 3, a point at 60 gives (60 + 100) / 2 * 3 =
    // 240.
    return (p + offset) / magnification * pixelScale;
}

QPointF EditCanvasMapping::toViewport(QPointF p) const
{
    // Undoes toDecoded in reverse order: 240 / 3 * 2 - 100 = 60.
    return p / pixelScale * magnification - offset;
}

QRectF EditCanvasMapping::toDecoded(const QRectF& r) const
{
    return QRectF(toDecoded(r.topLeft()), toDecoded(r.bottomRight()));
}

QRectF EditCanvasMapping::toViewport(const QRectF& r) const
{
    return QRectF(toViewport(r.topLeft()), toViewport(r.bottomRight()));
}

std::optional<QRectF> EditCanvasMapping::clippedToPicture(const QRectF& decodedRect) const
{
    if (!isValid())
        return std::nullopt;
    const QRectF clipped = decodedRect.normalized().intersected(QRectF(QPointF(), decodedSize()));
    // Less than one decoded pixel on either side counts as no overlap; the negated form also
    // refuses NaN.
    if (!(clipped.width() >= 1) || !(clipped.height() >= 1))
        return std::nullopt;
    return clipped;
}

std::optional<QSize> EditCanvasMapping::pixelSize(const QRectF& decodedRect) const
{
    const std::optional<QRect> pixels = pixelRect(decodedRect);
    return pixels ? std::optional<QSize>(pixels->size()) : std::nullopt;
}

std::optional<QSize> EditCanvasMapping::filePixels() const
{
    if (!isValid() || !originalPixelSize || originalPixelSize->isEmpty())
        return std::nullopt;
    const QSize file(int(std::lround(originalPixelSize->width())), int(std::lround(originalPixelSize->height())));
    // Tested again after rounding, because a side of 0.4 becomes 0.
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

QRectF EditCanvasMapping::fromPixelRect(const QRect& pixels) const
{
    const std::optional<QSize> file = filePixels();
    if (!file)
        return {};
    const QSizeF decoded = decodedSize();
    const double sx = decoded.width() / file->width(), sy = decoded.height() / file->height();
    // Both edges are scaled from whole pixels. With 1000 decoded for 4000 file pixels, x 400 and
    // width 800 run from 100 to 300.
    return QRectF(QPointF(pixels.x() * sx, pixels.y() * sy),
                  QPointF((pixels.x() + pixels.width()) * sx, (pixels.y() + pixels.height()) * sy));
}

std::optional<QRect> EditCanvasMapping::pixelRectInside(const QRectF& decodedRect) const
{
    const std::optional<QSize> file = filePixels();
    if (!file)
        return std::nullopt;
    const QSizeF decoded = decodedSize();
    const double sx = file->width() / decoded.width(), sy = file->height() / decoded.height();
    const QRectF r = decodedRect.normalized();
    // Within rounding noise of a pixel's edge is on it, as the export rounds.
    constexpr double noise = 1e-6;
    // Edges round inwards, so that only pixels wholly inside count: 10.2 to 20.8 becomes 11 to 20,
    // 9 pixels wide. The noise term lets 10.0000001 still count as 10.
    const double left = std::max(std::ceil(r.left() * sx - noise), 0.0);
    const double top = std::max(std::ceil(r.top() * sy - noise), 0.0);
    const double right = std::min(std::floor(r.right() * sx + noise), double(file->width()));
    const double bottom = std::min(std::floor(r.bottom() * sy + noise), double(file->height()));
    // Tested before the conversion to int, which is undefined for values that are not finite.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)
        || right - left < 1 || bottom - top < 1)
        return std::nullopt;
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

QSizeF EditCanvasMapping::filePixelsPerPointXY() const
{
    const std::optional<QSize> file = filePixels();
    // Without a file size, decoded pixels take the place of file pixels. The magnification must
    // not be zero here.
    if (!file)
        return {pixelScale / magnification, pixelScale / magnification};
    const QSizeF decoded = decodedSize();
    return {file->width() / decoded.width() * pixelScale / magnification,
            file->height() / decoded.height() * pixelScale / magnification};
}

std::optional<QRect> EditCanvasMapping::pixelRect(const QRectF& decodedRect) const
{
    // Clipping comes first, so a rectangle wholly outside the picture gives nothing.
    const std::optional<QRectF> r = clippedToPicture(decodedRect);
    const std::optional<QSize> file = filePixels();
    if (!r || !file)
        return std::nullopt;
    // The crop export's own rule, so the label names the saved file's size.
    const QRect pixels = CropExporter::pixelRect(*r, decodedSize(), *file);
    if (pixels.isEmpty())
        return std::nullopt;
    return pixels;
}

double EditCanvasMapping::filePixelsPerDecoded() const
{
    if (!isValid() || !originalPixelSize || originalPixelSize->isEmpty())
        return 1;
    const QSizeF decoded = decodedSize();
    // One figure for both axes, the mean of their ratios: 4.00 across and 4.02 down give 4.01.
    return (originalPixelSize->width() / decoded.width() + originalPixelSize->height() / decoded.height()) / 2;
}

double EditCanvasMapping::filePixelsPerPoint() const
{
    if (!isValid())
        return 1;
    // With 4 file pixels per decoded one, pixel scale 2 and magnification 4, a point covers 4 * 2
    // / 4 = 2 file pixels.
    return filePixelsPerDecoded() * pixelScale / magnification;
}
