#pragma once

#include "Editing/ImageAdjustments.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vips {
class VImage;
}

// Adjust mode's live preview: the colour and detail part of an adjustment set
// rendered on a reduced copy of the shown picture by AdjustmentProxyRenderer's
// quick road, each stage in parallel row bands on a pool of its own, never on
// the calling thread. Only the newest request is
// delivered; older ones stop where they are. Turns, angle and flips are left
// to whoever paints the result. Made and used on one thread (the main one).
//
// Given the size the picture is shown at, the proxy is reduced to exactly
// that size, so an upright result is painted pixel for pixel. The reduction
// and the memory the renders reuse are made on the pool as soon as the
// source is set, not on the first slider move.
class AdjustmentPreviewer : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QImage& image)>;

    explicit AdjustmentPreviewer(QObject* parent = nullptr);
    ~AdjustmentPreviewer() override;

    // The longer side the proxy needs for a picture fitted at this many
    // device pixels on its longer side: at most 1600.
    static int proxySide(double fittedDevicePixels);
    // The smallest of `levels` (each half the one before) at least `side` on
    // its longer side; level 0 when none is.
    static int proxyLevel(const QList<QImage>& levels, int side);

    // A new picture to preview (shared, not copied).
    void setSource(const QImage& proxy);
    // The picture by its mip levels (each half the one before), shown at
    // `shown` device pixels: the proxy is the smallest level covering it,
    // reduced to `shown` when that is at most the proxy's largest side.
    void setSource(const QList<QImage>& levels, QSize shown);
    void clear();
    bool hasSource() const { return m_source != nullptr; }
    QSize sourceSize() const;
    // The picture the renders work on (waits for its reduction).
    QImage proxy() const;

    // Renders `adjustments` (geometry ignored); `done` runs on this object's
    // thread with the result unless a newer request or clear() came first or
    // the render failed. Returns the request's generation.
    quint64 request(const ImageAdjustments& adjustments, bool opaque, Done done);
    quint64 generation() const { return m_generation->load(); }

    // The enhancement suggestion for the proxy; identity without one.
    ImageAdjustments suggestEnhancement() const;

    // The colour and detail part of a set: turns, angle and flips at identity.
    static ImageAdjustments colourAndDetail(const ImageAdjustments& adjustments);
    // The rows a band needs above and below for the blurs of `adjustments`
    // on a picture whose longer side is `longer`.
    static int bandMargin(const ImageAdjustments& adjustments, int longer);
    // The saved file's plan on the proxy, on the calling thread in one piece:
    // what the preview stands for.
    static std::optional<QImage> renderWhole(const QImage& proxy, const ImageAdjustments& adjustments, bool opaque);

    int threadCount() const { return m_pool.maxThreadCount(); }
    // Returns once every render asked for so far has ended or stopped; the
    // results they deliver are then queued to this object's thread.
    void waitForRenders() { m_pool.waitForDone(); }

    struct Source;
    struct Memory;

private:
    void warmUp();

    QThreadPool m_pool;
    std::shared_ptr<std::atomic<quint64>> m_generation;
    std::shared_ptr<Source> m_source;
    std::shared_ptr<Memory> m_memory;
    mutable std::shared_ptr<const vips::VImage> m_vipsSource; // for the suggestion, made when first asked
};
