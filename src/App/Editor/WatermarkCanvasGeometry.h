#pragma once

#include "Models/WatermarkSettings.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// The last measured box of each text layer, with the inputs it was measured
// for: a layer is measured again only when its text, font, size or the
// canvas height change, never because it moved.
class TextLayerSizeCache {
public:
    struct Entry {
        QString key;
        QSizeF size;
    };

    std::optional<Entry> operator[](const QUuid& id) const;
    void store(const QUuid& id, Entry entry);
    // How many measurements were made, for tests and benchmarks.
    int measurements() const { return m_measurements; }

private:
    QHash<QUuid, Entry> m_entries;
    int m_measurements = 0;
};

// Where the editor's layers lie on its canvas, in canvas points with the
// origin at the image's top-left corner and y downwards. Every layer is
// placed as anchored top-left: its margins are its box's top-left corner in
// percent of the canvas. Boxes follow the renderer's rules at canvas scale,
// never smaller than 1 × 1 point.
namespace WatermarkCanvasGeometry {

// Distances in canvas points from the box.
constexpr double rotationHandleDistance = 24;
constexpr double handleDiameter = 12;

// The image scaled to fit `container`, keeping its ratio; empty for an
// empty image or container.
QSizeF fittedSize(QSizeF imagePixelSize, QSizeF container);

// The cache key of a text layer on a canvas of height `canvasHeight`.
QString textKey(const WatermarkLayer& layer, double canvasHeight);

// The box of `layer` on a canvas of `canvas`: text by its glyph outline at
// sizePercent of the height (font at least 1 point, an empty text measured
// as one space), logos sizePercent of the width with their ratio (1 when
// unknown).
QSizeF layerSize(const WatermarkLayer& layer, QSizeF canvas, TextLayerSizeCache& cache,
                 const QHash<QString, double>& logoAspects);

// The unturned box's top-left corner.
QPointF boxOrigin(const WatermarkLayer& layer, QSizeF canvas);

// The axis-aligned bounds of a box at (x, y) of `size` turned by `rotation`
// degrees clockwise about its centre.
QRectF layerBoundingBox(double x, double y, QSizeF size, double rotation);

// A point of the box's own frame (origin at its top-left, y down) on the
// canvas, with the box turned.
QPointF boxPointOnCanvas(QPointF origin, QSizeF size, double rotation, QPointF local);
// The inverse: a canvas point in the box's own frame.
QPointF canvasPointInBox(QPointF origin, QSizeF size, double rotation, QPointF canvasPoint);

// Margins after a move of `translation` canvas points from `origin`
// (percent), each within 0…100.
QPointF movedOffsets(QPointF origin, QPointF translation, QSizeF canvas);

// The new sizePercent for a resize handle dragged to `pointer`: the pointer's
// distance from the box's top-left corner along the box's own x axis, at
// least 0.5 % of the canvas width, limited to 50 (text) or 100 (logo), at
// least 1. None for an empty canvas or box.
std::optional<double> resizedSizePercent(const WatermarkLayer& layer, QSizeF boxSize, QPointF pointer, QSizeF canvas);

// The rotation for a rotation handle dragged to `pointer`: 0 straight above
// the box centre, 90 to the right, within [0, 360).
double rotationToward(const WatermarkLayer& layer, QSizeF boxSize, QPointF pointer, QSizeF canvas);

// The rectangle spanned by two points.
QRectF marqueeRect(QPointF start, QPointF current);

// Whether a rubber band of `rect` selects anything: wider or taller than 2.
bool marqueeCounts(const QRectF& rect);

// The ids of the layers whose turned box bounds meet `rect`, in list order.
QList<QUuid> marqueeHits(const QList<WatermarkLayer>& layers, const QRectF& rect, QSizeF canvas,
                         const std::function<QSizeF(const WatermarkLayer&)>& sizeOf);

struct Hit {
    enum class Part { rotationHandle, resizeHandle, body };
    QUuid id;
    Part part = Part::body;

    bool operator==(const Hit&) const = default;
};

// What a press at `point` takes: the handles of the selected layers first,
// then the bodies, the topmost (last drawn) layer first in each pass. A box
// takes presses within `slop` points of its edges, so a tiny box can still
// be caught.
std::optional<Hit> hitTest(const QList<WatermarkLayer>& layers, const QSet<QUuid>& selected, QPointF point,
                           QSizeF canvas, const std::function<QSizeF(const WatermarkLayer&)>& sizeOf,
                           double slop = 3);

} // namespace WatermarkCanvasGeometry
