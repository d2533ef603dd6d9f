#include "App/Editor/EditCanvasMapping.h"

#include "App/Viewer/ZoomModel.h"
#include "Editing/CropExporter.h"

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
    return magnification > 0 && pixelScale > 0 && std::isfinite(magnification) && std::isfinite(pixelScale)
           && documentSize.width() > 0 && documentSize.height() > 0;
}

QPointF EditCanvasMapping::toDecoded(QPointF p) const
{
    return (p + offset) / magnification * pixelScale;
}

QPointF EditCanvasMapping::toViewport(QPointF p) const
{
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
    if (!(clipped.width() >= 1) || !(clipped.height() >= 1))
        return std::nullopt;
    return clipped;
}

std::optional<QSize> EditCanvasMapping::pixelSize(const QRectF& decodedRect) const
{
    const std::optional<QRect> pixels = pixelRect(decodedRect);
    return pixels ? std::optional<QSize>(pixels->size()) : std::nullopt;
}

std::optional<QRect> EditCanvasMapping::pixelRect(const QRectF& decodedRect) const
{
    const std::optional<QRectF> r = clippedToPicture(decodedRect);
    if (!r || !originalPixelSize || originalPixelSize->isEmpty())
        return std::nullopt;
    // The crop export's own rule, so the label names the saved file's size.
    const QSize file(int(std::lround(originalPixelSize->width())), int(std::lround(originalPixelSize->height())));
    const QRect pixels = CropExporter::pixelRect(*r, decodedSize(), file);
    if (pixels.isEmpty())
        return std::nullopt;
    return pixels;
}

double EditCanvasMapping::filePixelsPerDecoded() const
{
    if (!isValid() || !originalPixelSize || originalPixelSize->isEmpty())
        return 1;
    const QSizeF decoded = decodedSize();
    return (originalPixelSize->width() / decoded.width() + originalPixelSize->height() / decoded.height()) / 2;
}

double EditCanvasMapping::filePixelsPerPoint() const
{
    if (!isValid())
        return 1;
    return filePixelsPerDecoded() * pixelScale / magnification;
}
