/*
 * Splits the target position into a whole device pixel and a fraction in 64ths, then looks for a
 * pixmap painted with that fraction, look, size and scale. A miss paints and stores one. Rotated,
 * mirrored or unevenly scaled painters bypass the cache.
 */
#include "Views/Common/PaintCache.h"

#include <QPainter>

#include <cmath>

namespace {

// The rasterizer works in 1/64 of a device pixel.
constexpr int kCacheSteps = 64;

} // namespace

PaintCache::PaintCache(int capacity)
    : m_capacity(capacity)
{
}

void PaintCache::draw(QPainter& painter, const QPointF& at, const QSizeF& size, const QByteArray& key,
                      const std::function<void(QPainter&)>& paint)
{
    const QTransform device = painter.deviceTransform();
    const qreal dpr = device.m11();
    if (device.type() > QTransform::TxScale || dpr <= 0 || !qFuzzyCompare(dpr, device.m22())) {
        painter.save();
        painter.translate(at);
        paint(painter);
        painter.restore();
        return;
    }
    // At scale 2 without translation, x = 10.3 maps to 20.6: whole pixel 20, fraction 38. Flooring
    // keeps the fraction non-negative left of zero too.
    const QPointF spot = device.map(at);
    QPoint whole(int(std::floor(spot.x())), int(std::floor(spot.y())));
    int fx = int(std::lround((spot.x() - whole.x()) * kCacheSteps));
    int fy = int(std::lround((spot.y() - whole.y()) * kCacheSteps));
    // A fraction such as 0.995 rounds to 64, which is step 0 of the next pixel.
    if (fx == kCacheSteps) {
        fx = 0;
        whole.rx() += 1;
    }
    if (fy == kCacheSteps) {
        fy = 0;
        whole.ry() += 1;
    }
    const Key full{key, size.width(), size.height(), dpr, fx, fy};
    auto it = m_pictures.constFind(full);
    if (it == m_pictures.constEnd()) {
        // One device pixel more each way for the fraction the picture is moved by.
        QPixmap picture(int(std::ceil(size.width() * dpr)) + 1, int(std::ceil(size.height() * dpr)) + 1);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the pixmap is copied into the hash.
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(qreal(fx) / kCacheSteps / dpr, qreal(fy) / kCacheSteps / dpr);
            paint(p);
        }
        // A full cache is emptied whole, before the insert so that the new iterator stays valid.
        if (m_pictures.size() >= m_capacity)
            m_pictures.clear();
        it = m_pictures.insert(full, picture);
    }
    // The logical point that lands on the whole device pixel.
    const QPointF origin = device.inverted().map(QPointF(whole));
    painter.drawPixmap(origin, *it);
}
