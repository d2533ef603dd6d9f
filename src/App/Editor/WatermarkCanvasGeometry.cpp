/*
 * Turns watermark layers stored in percent into boxes on a canvas, and pointer positions back into
 * percent or degrees. Sizes come first: layerSize measures text through the cache, or derives a
 * logo box from its ratio, and the placing, dragging and hit functions then take that size. The
 * two rotation mappings, boxPointOnCanvas and canvasPointInBox, carry the rest: bounds and
 * resizing use the forward one, hit testing the inverse. The functions hold no state of their own;
 * the caller owns the cache and the logo ratios. Many comparisons are written so that NaN falls to
 * the harmless side.
 */
#include "App/Editor/WatermarkCanvasGeometry.h"

#include "Editing/WatermarkRenderer.h"

#include <QLineF>
#include <QPolygonF>
#include <QSet>

#include <algorithm>
#include <cmath>

std::optional<TextLayerSizeCache::Entry> TextLayerSizeCache::operator[](const QUuid& id) const
{
    const auto it = m_entries.constFind(id);
    // A hit says only that the layer was measured once. The caller must compare the entry's key
    // before using its size.
    if (it == m_entries.cend())
        return std::nullopt;
    return *it;
}

void TextLayerSizeCache::store(const QUuid& id, Entry entry)
{
    ++m_measurements;
    // Replaces the layer's earlier entry, so there is at most one per id and a stale key cannot
    // linger beside the new one.
    m_entries.insert(id, std::move(entry));
}

namespace WatermarkCanvasGeometry {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Not above 1 (NaN included) becomes 1.
double atLeastOne(double v)
{
    return v > 1 ? v : 1;
}

// Sizes far out of range would overflow the font and box arithmetic: a box
// side never exceeds four times the canvas's longer side.
double capped(double v, QSizeF canvas)
{
    // The 1.0 keeps the limit positive on an empty canvas. An 800 × 600 canvas gives 3200.
    const double limit = 4 * std::max({canvas.width(), canvas.height(), 1.0});
    return std::min(v, limit);
}

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

} // namespace

QSizeF fittedSize(QSizeF image, QSizeF container)
{
    // Written as negated comparisons so that NaN sides also give the empty size, and neither
    // division below meets a zero.
    if (!(container.width() > 0) || !(container.height() > 0) || !(image.width() > 0) || !(image.height() > 0))
        return {0, 0};
    // A 4000 × 3000 image in an 800 × 800 container has a = 1.33 against 1, so the width decides
    // and the result is 800 × 600.
    const double a = image.width() / image.height();
    if (container.width() / container.height() < a)
        return {container.width(), container.width() / a};
    return {a * container.height(), container.height()};
}

QString textKey(const WatermarkLayer& layer, double canvasHeight)
{
    // 17 significant digits tell any two different doubles apart, so the slightest change of size
    // or height gives a new key. Offsets and rotation stay out because they do not alter the
    // unturned box.
    return layer.text + QLatin1Char('|') + layer.fontName + QLatin1Char('|')
           + QString::number(layer.sizePercent, 'g', 17) + QLatin1Char('|') + QString::number(canvasHeight, 'g', 17);
}

QSizeF layerSize(const WatermarkLayer& layer, QSizeF canvas, TextLayerSizeCache& cache,
                 const QHash<QString, double>& logoAspects)
{
    if (layer.kind == WatermarkLayerKind::text) {
        const QString key = textKey(layer, canvas.height());
        // Both the id and the key must match. After an edit the old entry fails here and is
        // overwritten by the store below.
        if (const std::optional<TextLayerSizeCache::Entry> hit = cache[layer.id]; hit && hit->key == key)
            return hit->size;
        // Measured as the renderer sizes it (capped as a whole), with a font
        // of at least 1 point and an empty text as one space.
        WatermarkLayer measured = layer;
        if (measured.text.isEmpty())
            measured.text = QStringLiteral(" ");
        // Solves sizePercent * height / 100 = 1 for the percentage: on a canvas 500 high, 0.2 %.
        // The height check prevents a division by zero.
        if (!(measured.sizePercent * canvas.height() / 100 > 1) && canvas.height() > 0)
            measured.sizePercent = 100 / canvas.height();
        const QRectF bounds = WatermarkRenderer::textGlyphBox(measured, canvas.width(), canvas.height());
        const QSizeF size(atLeastOne(bounds.width()), atLeastOne(bounds.height()));
        cache.store(layer.id, {key, size});
        return size;
    }
    // The ratio is height over width. A logo whose ratio has not been supplied is treated as a
    // square.
    double ratio = logoAspects.value(layer.imagePath, 1.0);
    if (!std::isfinite(ratio) || ratio <= 0)
        ratio = 1;
    double w = atLeastOne(layer.sizePercent * canvas.width() / 100);
    // 20 % of a canvas 1000 wide at ratio 0.5 gives a 200 × 100 box.
    double h = ratio * w;
    // Capped as a whole, as the renderer does, so the logo keeps its shape.
    if (const double longer = std::max(w, h), cap = capped(longer, canvas); longer > cap) {
        // Both sides shrink by one factor: on a 100 × 100 canvas the cap is 400, so 500 × 250
        // becomes 400 × 200.
        w *= cap / longer;
        h *= cap / longer;
    }
    // The height needs the minimum too, since a very flat logo can have a valid width and a height
    // below 1.
    return {atLeastOne(w), atLeastOne(h)};
}

QPointF boxOrigin(const WatermarkLayer& layer, QSizeF canvas)
{
    return {finiteOr(layer.offsetXPercent, 0) * canvas.width() / 100,
            finiteOr(layer.offsetYPercent, 0) * canvas.height() / 100};
}

QPointF boxPointOnCanvas(QPointF origin, QSizeF size, double rotation, QPointF local)
{
    // With y pointing down, this form of the rotation turns clockwise. A 100 × 40 box at (0, 0)
    // turned by 90 has its centre at (50, 20), and its local corner (0, 0) lands at (70, -30).
    const double t = finiteOr(rotation, 0) * kPi / 180;
    const double px = local.x() - size.width() / 2;
    const double py = local.y() - size.height() / 2;
    const QPointF centre = origin + QPointF(size.width() / 2, size.height() / 2);
    return centre + QPointF(std::cos(t) * px - std::sin(t) * py, std::sin(t) * px + std::cos(t) * py);
}

QPointF canvasPointInBox(QPointF origin, QSizeF size, double rotation, QPointF canvasPoint)
{
    const double t = finiteOr(rotation, 0) * kPi / 180;
    const QPointF centre = origin + QPointF(size.width() / 2, size.height() / 2);
    const double dx = canvasPoint.x() - centre.x();
    const double dy = canvasPoint.y() - centre.y();
    // The transposed rotation undoes boxPointOnCanvas, so sign changes must be made in both. In
    // the same 100 × 40 example, (70, -30) comes back as (0, 0).
    return QPointF(std::cos(t) * dx + std::sin(t) * dy + size.width() / 2,
                   -std::sin(t) * dx + std::cos(t) * dy + size.height() / 2);
}

QRectF layerBoundingBox(double x, double y, QSizeF size, double rotation)
{
    const QPointF origin(x, y);
    const QPointF corners[] = {
        boxPointOnCanvas(origin, size, rotation, {0, 0}),
        boxPointOnCanvas(origin, size, rotation, {size.width(), 0}),
        boxPointOnCanvas(origin, size, rotation, {size.width(), size.height()}),
        boxPointOnCanvas(origin, size, rotation, {0, size.height()}),
    };
    // The extremes of a turned rectangle lie at its corners, so four points are enough. A 100 × 40
    // box at (0, 0) turned by 90 spans x 30 to 70 and y -30 to 70.
    double minX = corners[0].x(), maxX = minX, minY = corners[0].y(), maxY = minY;
    for (const QPointF& c : corners) {
        minX = std::min(minX, c.x());
        maxX = std::max(maxX, c.x());
        minY = std::min(minY, c.y());
        maxY = std::max(maxY, c.y());
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

QPointF movedOffsets(QPointF origin, QPointF translation, QSizeF canvas)
{
    // Dragging 50 points on a canvas 1000 wide adds 5 percent. An empty canvas makes the quotient
    // infinite or NaN, and the margin then stays at its origin.
    const double x = translation.x() / canvas.width() * 100 + origin.x();
    const double y = translation.y() / canvas.height() * 100 + origin.y();
    return {std::clamp(finiteOr(x, origin.x()), 0.0, 100.0), std::clamp(finiteOr(y, origin.y()), 0.0, 100.0)};
}

std::optional<double> resizedSizePercent(const WatermarkLayer& layer, QSizeF boxSize, QPointF pointer, QSizeF canvas)
{
    const double w = boxSize.width();
    if (!(canvas.width() > 0) || !(w > 0))
        return std::nullopt;
    const double t = finiteOr(layer.rotation, 0) * kPi / 180;
    const QPointF topLeft = boxPointOnCanvas(boxOrigin(layer, canvas), boxSize, layer.rotation, {0, 0});
    const double dx = pointer.x() - topLeft.x();
    const double dy = pointer.y() - topLeft.y();
    // Projects the drag onto the box's turned x axis, so movement across that axis does not change
    // the size.
    double wn = std::cos(t) * dx + std::sin(t) * dy;
    const double least = 0.005 * canvas.width();
    // A pointer dragged back past the corner gives a negative length, which would turn the size
    // negative.
    if (!(wn > least))
        wn = least;
    const double limit = layer.kind == WatermarkLayerKind::text ? 50 : 100;
    // Scales in proportion to the width: 20 % with a box 200 wide and the pointer 300 along the
    // axis gives 30 %.
    const double size = std::min(finiteOr(layer.sizePercent, 1) * wn / w, limit);
    return size >= 1 ? size : 1.0;
}

double rotationToward(const WatermarkLayer& layer, QSizeF boxSize, QPointF pointer, QSizeF canvas)
{
    const QPointF centre = boxOrigin(layer, canvas) + QPointF(boxSize.width() / 2, boxSize.height() / 2);
    const double dx = pointer.x() - centre.x();
    const double dy = pointer.y() - centre.y();
    // Swapping the arguments and negating dy measures clockwise from straight up. A pointer to the
    // left gives -90, which becomes 270 below.
    double degrees = std::atan2(dx, -dy) * 180 / kPi;
    if (degrees < 0)
        degrees += 360;
    // -0.0 and a rounding to exactly 360 read as 0.
    if (degrees >= 360 || degrees == 0)
        degrees = 0;
    return degrees;
}

QRectF marqueeRect(QPointF start, QPointF current)
{
    // Sorts the coordinates so that a drag up or to the left still gives a rectangle with
    // non-negative sides.
    return QRectF(QPointF(std::min(start.x(), current.x()), std::min(start.y(), current.y())),
                  QSizeF(std::abs(current.x() - start.x()), std::abs(current.y() - start.y())));
}

bool marqueeCounts(const QRectF& rect)
{
    return rect.width() > 2 || rect.height() > 2;
}

QList<QUuid> marqueeHits(const QList<WatermarkLayer>& layers, const QRectF& rect, QSizeF canvas,
                         const std::function<QSizeF(const WatermarkLayer&)>& sizeOf)
{
    QList<QUuid> hits;
    for (const WatermarkLayer& layer : layers) {
        const QPointF o = boxOrigin(layer, canvas);
        // The test uses the upright bounds, not the turned outline, so a band can catch a rotated
        // layer by an empty corner of its bounds.
        const QRectF bounds = layerBoundingBox(o.x(), o.y(), sizeOf(layer), layer.rotation);
        // Closed rectangles: a band that only touches the bounds still meets them
        // (a flat band of height 0 included, which QRectF::intersects refuses).
        if (bounds.left() <= rect.right() && rect.left() <= bounds.right() && bounds.top() <= rect.bottom()
            && rect.top() <= bounds.bottom())
            hits << layer.id;
    }
    return hits;
}

std::optional<Hit> hitTest(const QList<WatermarkLayer>& layers, const QSet<QUuid>& selected, QPointF point,
                           QSizeF canvas, const std::function<QSizeF(const WatermarkLayer&)>& sizeOf, double slop)
{
    // 6 points of drawn radius plus 2 of tolerance.
    const double handleRadius = handleDiameter / 2 + 2;
    // Handles get a pass of their own, so a selected layer's handle can be taken even where
    // another layer's body covers it.
    for (qsizetype i = layers.size() - 1; i >= 0; --i) {
        const WatermarkLayer& layer = layers[i];
        if (!selected.contains(layer.id))
            continue;
        QSizeF size = sizeOf(layer);
        size = QSizeF(atLeastOne(size.width()), atLeastOne(size.height()));
        // In the box's own frame the handles keep fixed places whatever the rotation, and
        // distances are unchanged by the turn. If both handles are in reach, the rotation handle
        // wins.
        const QPointF local = canvasPointInBox(boxOrigin(layer, canvas), size, layer.rotation, point);
        if (QLineF(local, QPointF(size.width() / 2, -rotationHandleDistance)).length() <= handleRadius)
            return Hit{layer.id, Hit::Part::rotationHandle};
        if (QLineF(local, QPointF(size.width(), size.height())).length() <= handleRadius)
            return Hit{layer.id, Hit::Part::resizeHandle};
    }
    for (qsizetype i = layers.size() - 1; i >= 0; --i) {
        const WatermarkLayer& layer = layers[i];
        QSizeF size = sizeOf(layer);
        size = QSizeF(atLeastOne(size.width()), atLeastOne(size.height()));
        const QPointF local = canvasPointInBox(boxOrigin(layer, canvas), size, layer.rotation, point);
        if (local.x() >= -slop && local.x() <= size.width() + slop && local.y() >= -slop
            && local.y() <= size.height() + slop)
            return Hit{layer.id, Hit::Part::body};
    }
    return std::nullopt;
}

} // namespace WatermarkCanvasGeometry
