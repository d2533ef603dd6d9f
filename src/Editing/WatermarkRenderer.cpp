#include "Editing/WatermarkRenderer.h"

#include "Editing/FontResolver.h"
#include "Editing/TextGlyphs.h"
#include "Models/WatermarkColor.h"
#include "Services/ImageLoader.h"
#include "Utilities/ImageMetadata.h"

#include <QPainterPath>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace WatermarkRenderer {

namespace {

// Stored sizes are unbounded; past this the font and box arithmetic would
// overflow and nothing more of the picture could be covered anyway.
double capFor(double W, double H)
{
    return 4.0 * std::max(W, H);
}

bool drawablePicture(double W, double H)
{
    return std::isfinite(W) && std::isfinite(H) && W > 0 && H > 0;
}

struct Anchoring {
    double fx, sx, fy, sy; // top-down: f of the free space, s the margin's sign
};

Anchoring anchoring(WatermarkAnchor anchor)
{
    switch (anchor) {
    case WatermarkAnchor::topLeft: return {0, 1, 0, 1};
    case WatermarkAnchor::topCenter: return {0.5, 0, 0, 1};
    case WatermarkAnchor::topRight: return {1, -1, 0, 1};
    case WatermarkAnchor::centerLeft: return {0, 1, 0.5, 0};
    case WatermarkAnchor::center: return {0.5, 0, 0.5, 0};
    case WatermarkAnchor::centerRight: return {1, -1, 0.5, 0};
    case WatermarkAnchor::bottomLeft: return {0, 1, 1, -1};
    case WatermarkAnchor::bottomCenter: return {0.5, 0, 1, -1};
    case WatermarkAnchor::bottomRight: return {1, -1, 1, -1};
    }
    return {1, -1, 1, -1};
}

// The turned box lies within the circle through its corners; a box whose
// circle misses the picture changes nothing (and huge margins would
// otherwise reach the raster engine's integer limits).
bool reachesPicture(QPointF centre, QSizeF size, double W, double H)
{
    const double r = std::hypot(size.width(), size.height()) / 2;
    return centre.x() + r > 0 && centre.x() - r < W && centre.y() + r > 0 && centre.y() - r < H;
}

// Opens the painter's frame on the box centre, turned and faded; false when
// the layer would leave no mark.
bool enterBox(QPainter& painter, const WatermarkLayer& layer, double W, double H, QSizeF size)
{
    if (!layer.isFinite() || !(size.width() > 0) || !(size.height() > 0))
        return false;
    const double alpha = std::clamp(layer.opacity / 100.0, 0.0, 1.0);
    if (alpha <= 0)
        return false;
    const QPointF origin = boxOrigin(layer, W, H, size);
    const QPointF centre = origin + QPointF(size.width() / 2, size.height() / 2);
    if (!reachesPicture(centre, size, W, H))
        return false;
    painter.setOpacity(painter.opacity() * alpha);
    painter.translate(centre);
    painter.rotate(std::fmod(layer.rotation, 360.0));
    return true;
}

} // namespace

namespace {

struct SizedText {
    QFont font;
    QRectF bounds; // empty when nothing would show
};

// The font at sizePercent of H, and the glyph box; both capped, so a long
// line at a large size shrinks until its box fits the cap too.
SizedText sizedText(const WatermarkLayer& layer, double W, double H)
{
    const double cap = capFor(W, H);
    double size = std::min(layer.sizePercent * H / 100.0, cap);
    if (!std::isfinite(size))
        size = 0;
    const QFont base = FontResolver::resolve(layer.fontName);
    SizedText out{TextGlyphs::sized(base, size), {}};
    if (layer.text.isEmpty() || !drawablePicture(W, H) || !(size > 0))
        return out;
    QRectF bounds = TextGlyphs::glyphBounds(out.font, layer.text);
    // Glyph outlines do not scale exactly with the size: a few steps.
    for (int step = 0; step < 4 && std::max(bounds.width(), bounds.height()) > cap; ++step) {
        size *= 0.995 * cap / std::max(bounds.width(), bounds.height());
        out.font = TextGlyphs::sized(base, size);
        bounds = TextGlyphs::glyphBounds(out.font, layer.text);
    }
    if (bounds.width() > 0 && bounds.height() > 0)
        out.bounds = bounds;
    return out;
}

} // namespace

QFont textFont(const WatermarkLayer& layer, double W, double H)
{
    return sizedText(layer, W, H).font;
}

QRectF textGlyphBox(const WatermarkLayer& layer, double W, double H)
{
    return sizedText(layer, W, H).bounds;
}

std::optional<QSizeF> logoBoxSize(const WatermarkLayer& layer, double W, double H, double aspect)
{
    if (!drawablePicture(W, H) || !std::isfinite(aspect) || !(aspect > 0))
        return std::nullopt;
    double w = layer.sizePercent * W / 100.0;
    if (!std::isfinite(w) || !(w > 0))
        return std::nullopt;
    double h = aspect * w;
    // Capped as a whole, so the logo keeps its shape.
    const double longer = std::max(w, h);
    if (const double cap = capFor(W, H); longer > cap) {
        w *= cap / longer;
        h *= cap / longer;
    }
    if (!(w > 0) || !(h > 0))
        return std::nullopt;
    return QSizeF(w, h);
}

QPointF boxOrigin(const WatermarkLayer& layer, double W, double H, QSizeF size)
{
    const Anchoring a = anchoring(layer.anchor);
    const double ox = layer.offsetXPercent * W / 100.0;
    const double oy = layer.offsetYPercent * H / 100.0;
    return QPointF(a.fx * (W - size.width()) + a.sx * ox, a.fy * (H - size.height()) + a.sy * oy);
}

QColor textColor(const WatermarkLayer& layer)
{
    return WatermarkColor::fromHex(layer.colorHex);
}

void drawLayer(QPainter& painter, const WatermarkLayer& layer, double W, double H, const QImage& logo,
               std::optional<double> logoAspect)
{
    if (!drawablePicture(W, H))
        return;
    painter.save();
    if (layer.kind == WatermarkLayerKind::text) {
        const SizedText text = sizedText(layer, W, H);
        const QRectF& bounds = text.bounds;
        if (!bounds.isEmpty() && enterBox(painter, layer, W, H, bounds.size())) {
            QPainterPath glyphs = TextGlyphs::glyphPath(text.font, layer.text);
            // The glyph outline fills the box exactly.
            glyphs.translate(-bounds.width() / 2 - bounds.left(), -bounds.height() / 2 - bounds.top());
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(glyphs, textColor(layer));
        }
    } else if (!logo.isNull()) {
        const double aspect = logoAspect.value_or(double(logo.height()) / double(logo.width()));
        const auto size = logoBoxSize(layer, W, H, aspect);
        if (size && enterBox(painter, layer, W, H, *size)) {
            // Smooth edges when turned, the same whichever band paints them.
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(-size->width() / 2, -size->height() / 2, size->width(), size->height()), logo);
        }
    }
    painter.restore();
}

void apply(QImage& image, const QList<WatermarkLayer>& layers)
{
    if (layers.isEmpty() || image.isNull())
        return;
    switch (image.format()) {
    case QImage::Format_Invalid:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return;
    default: break;
    }
    const double W = image.width();
    const double H = image.height();

    struct Ready {
        const WatermarkLayer* layer;
        QImage logo;
        double aspect = 0;
    };
    QList<Ready> ready;
    for (const WatermarkLayer& layer : layers) {
        if (layer.kind == WatermarkLayerKind::text) {
            ready.append({&layer, {}, 0});
            continue;
        }
        // Upright, as the canvas shows it; decoded no larger than the box,
        // so a large logo never costs its full size.
        const auto oriented = ImageMetadata::orientedPixelSizeOf(layer.imagePath);
        if (!oriented || !(oriented->width() > 0) || !(oriented->height() > 0))
            continue;
        const double aspect = oriented->height() / oriented->width();
        const auto box = logoBoxSize(layer, W, H, aspect);
        if (!box || !layer.isFinite() || layer.opacity <= 0)
            continue;
        const int longer = int(std::ceil(std::max(box->width(), box->height())));
        auto logo = ImageLoader::loadFullImage(layer.imagePath, std::max(longer, 1));
        if (logo && !logo->isNull())
            ready.append({&layer, std::move(*logo), aspect});
    }
    if (ready.isEmpty())
        return;

    // Large pictures are painted in horizontal bands at once: a mark across
    // a whole photo costs as much to rasterise as to encode. Each band has a
    // painter of its own over its rows of the same pixels.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int height = image.height();
    const int bands = W * H >= 4'000'000 ? std::clamp(QThread::idealThreadCount(), 1, 4) : 1;
    auto paintRows = [&](int top, int bottom) {
        QImage rows(bits + top * stride, image.width(), bottom - top, stride, image.format());
        // Pixel sizes: the painter's fonts assume a 96-dpi device.
        rows.setDotsPerMeterX(3780);
        rows.setDotsPerMeterY(3780);
        QPainter painter(&rows);
        if (!painter.isActive())
            return;
        painter.translate(0, -top);
        for (const Ready& r : ready)
            drawLayer(painter, *r.layer, W, H, r.logo,
                      r.layer->kind == WatermarkLayerKind::image ? std::optional<double>(r.aspect) : std::nullopt);
    };
    std::vector<std::thread> helpers;
    for (int band = 1; band < bands; ++band)
        helpers.emplace_back(paintRows, height * band / bands, height * (band + 1) / bands);
    paintRows(0, height / bands);
    for (std::thread& t : helpers)
        t.join();
}

} // namespace WatermarkRenderer
