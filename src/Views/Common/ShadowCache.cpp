#include "Views/Common/ShadowCache.h"

#include "Views/Common/BandedPainting.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Enough distinct shadows for every theme's surfaces at two ratios; beyond
// it (a sweep through many odd sizes of small shapes) the table starts over.
constexpr int kMaxEntries = 96;

QHash<QString, ShadowCache::Patch>& entries()
{
    static QHash<QString, ShadowCache::Patch> table;
    return table;
}

// The rounded rectangle of `width` × `height` device pixels, padded by
// `margin`, blurred and coloured.
QImage renderShadow(int width, int height, qreal radius, double sigma, int margin, const QColor& colour)
{
    const int w = width + 2 * margin;
    const int h = height + 2 * margin;
    QImage shape(w, h, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(margin, margin, width, height), radius, radius);
    }
    std::vector<unsigned char> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = static_cast<unsigned char>(qAlpha(line[x]));
    }

    std::vector<unsigned char> blurred;
    if (sigma >= 0.4) {
        try {
            vips::VImage in = vips::VImage::new_from_memory(alpha.data(), alpha.size(), w, h, 1, VIPS_FORMAT_UCHAR);
            // The blur keeps the image's size: the margin already holds its reach.
            vips::VImage out = in.gaussblur(sigma).cast(VIPS_FORMAT_UCHAR);
            size_t size = 0;
            void* memory = out.write_to_memory(&size);
            if (memory && size == alpha.size()) {
                const auto* bytes = static_cast<const unsigned char*>(memory);
                blurred.assign(bytes, bytes + size);
            }
            g_free(memory);
        } catch (const vips::VError&) {
            blurred.clear();
        }
    }
    // Without a blur (a tiny radius, or libvips refused) the sharp shape.
    const std::vector<unsigned char>& mask = blurred.empty() ? alpha : blurred;

    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const double a = colour.alphaF();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double k = a * mask[size_t(y) * size_t(w) + size_t(x)] / 255.0;
            line[x] = qRgba(qRound(colour.red() * k), qRound(colour.green() * k), qRound(colour.blue() * k),
                            qRound(255 * k));
        }
    }
    return out;
}

struct Metrics {
    double sigma = 0;
    int margin = 0;
    int radius = 0;
};

Metrics metrics(qreal cornerRadius, qreal blurRadius, qreal dpr)
{
    Metrics m;
    m.sigma = std::max(0.0, double(blurRadius) / 2 * dpr);
    m.margin = std::max(1, int(std::ceil(3 * m.sigma)));
    m.radius = std::max(0, int(std::lround(cornerRadius * dpr)));
    return m;
}

QString keyOf(const Metrics& m, const QColor& colour, qreal dpr, QSize whole = {})
{
    QString key = QStringLiteral("%1/%2/%3/%4").arg(m.radius).arg(m.sigma).arg(colour.rgba(), 0, 16).arg(dpr);
    if (whole.isValid())
        key += QStringLiteral("/%1x%2").arg(whole.width()).arg(whole.height());
    return key;
}

const ShadowCache::Patch& remember(const QString& key, ShadowCache::Patch patch)
{
    auto& table = entries();
    if (table.size() >= kMaxEntries)
        table.clear();
    return *table.insert(key, std::move(patch));
}

// The middle piece is one pixel stretched over the shape: where it lies on
// whole device pixels at a whole ratio, a fill of its colour gives the same pixels without
// sampling the image at each one (a panel's shadow covers the window), in
// bands so the raster engine keeps the fill on this thread.
bool fillMiddle(QPainter& painter, const QRectF& target, const QColor& colour)
{
    const QTransform& device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || target.isEmpty())
        return false;
    // Whole ratios only: at a fractional one the stretched pieces round
    // their edges their own way.
    const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (!whole(device.m11()) || !whole(device.m22()))
        return false;
    const QRectF mapped = device.mapRect(target);
    if (!whole(mapped.left()) || !whole(mapped.top()) || !whole(mapped.right()) || !whole(mapped.bottom()))
        return false;
    const qreal rowsPerUnit = device.m22();
    if (rowsPerUnit <= 0)
        return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const qreal band = 64 / rowsPerUnit;
    for (qreal y = target.top(); y < target.bottom() - 1e-9; y += band)
        painter.fillRect(QRectF(target.left(), y, target.width(), std::min(band, target.bottom() - y)), colour);
    painter.restore();
    return true;
}

} // namespace

namespace ShadowCache {

const Patch& ninePatch(qreal cornerRadius, qreal blurRadius, const QColor& colour, qreal devicePixelRatio)
{
    const Metrics m = metrics(cornerRadius, blurRadius, devicePixelRatio);
    const QString key = keyOf(m, colour, devicePixelRatio);
    if (const auto it = entries().constFind(key); it != entries().constEnd())
        return *it;
    // The corner piece reaches past the arc by the blur's reach on both
    // sides, so the one-pixel middle row and column lie where the shadow
    // no longer changes along the edge.
    Patch patch;
    patch.margin = m.margin;
    patch.corner = m.radius + 2 * m.margin;
    const int side = 2 * m.radius + 2 * m.margin + 1;
    patch.image = renderShadow(side, side, m.radius, m.sigma, m.margin, colour);
    patch.image.setDevicePixelRatio(devicePixelRatio);
    return remember(key, std::move(patch));
}

void paint(QPainter& painter, const QRectF& shape, qreal cornerRadius, qreal blurRadius, const QColor& colour,
           const QPointF& offset, const QRectF& within)
{
    if (shape.isEmpty() || colour.alpha() == 0)
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal radius = std::min(cornerRadius, std::min(shape.width(), shape.height()) / 2);
    const Metrics m = metrics(radius, blurRadius, dpr);
    const QRectF moved = shape.translated(offset);
    const qreal reach = m.margin / dpr;
    const QRectF outer = moved.adjusted(-reach, -reach, reach, reach);

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const Patch& patch = ninePatch(radius, blurRadius, colour, dpr);
    const qreal corner = patch.corner / dpr;
    if (outer.width() < 2 * corner + 1 / dpr || outer.height() < 2 * corner + 1 / dpr) {
        // Too small to stretch: the whole shadow of this size, kept too.
        const QSize device(std::max(1, int(std::lround(moved.width() * dpr))),
                           std::max(1, int(std::lround(moved.height() * dpr))));
        const QString key = keyOf(m, colour, dpr, device);
        const Patch* whole = nullptr;
        if (const auto it = entries().constFind(key); it != entries().constEnd()) {
            whole = &*it;
        } else {
            Patch p;
            p.margin = m.margin;
            p.image = renderShadow(device.width(), device.height(), m.radius, m.sigma, m.margin, colour);
            whole = &remember(key, std::move(p));
        }
        painter.drawImage(outer, whole->image, QRectF(whole->image.rect()));
        painter.restore();
        return;
    }

    const int c = patch.corner;
    const QImage& image = patch.image;
    const qreal midW = outer.width() - 2 * corner;
    const qreal midH = outer.height() - 2 * corner;
    const qreal xs[] = {outer.left(), outer.left() + corner, outer.right() - corner};
    const qreal ys[] = {outer.top(), outer.top() + corner, outer.bottom() - corner};
    const qreal ws[] = {corner, midW, corner};
    const qreal hs[] = {corner, midH, corner};
    const int sx[] = {0, c, c + 1};
    const int sy[] = {0, c, c + 1};
    const int sw[] = {c, 1, c};
    const int sh[] = {c, 1, c};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF target(xs[col], ys[row], ws[col], hs[row]);
            if (!within.isNull() && !within.intersects(target))
                continue;
            if (row == 1 && col == 1
                && fillMiddle(painter, within.isNull() ? target : target.intersected(within), image.pixelColor(c, c)))
                continue;
            const QRectF source(sx[col], sy[row], sw[col], sh[row]);
            // A tall piece in bands: stretched over many rows, Qt hands it
            // to its fill threads and waits for them.
            if (target.height() * dpr > BandedPainting::bandRows)
                BandedPainting::drawScaledInBands(painter, target, image, source,
                                                  within.isNull() ? target.toAlignedRect()
                                                                  : (target & within).toAlignedRect(),
                                                  dpr);
            else
                painter.drawImage(target, image, source);
        }
    }
    painter.restore();
}

int cachedCount()
{
    return int(entries().size());
}

void clear()
{
    entries().clear();
}

} // namespace ShadowCache
