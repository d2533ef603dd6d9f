#pragma once

#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>

#include <functional>

class QPainter;

// Small antialiased pictures (outlines, circles, turned symbols) painted once
// per look and kept, then blitted: the outline of even a small shape holds
// enough spans for the raster engine to hand its fill to the thread pool and
// wait for it, on every paint.
class PaintCache {
public:
    explicit PaintCache(int capacity = 48);

    // Draws what `paint` paints (logical coordinates from `at`, within `size`,
    // antialiased) at `at`. `key` names everything `paint` depends on; the
    // device pixel ratio and where `at` falls inside a device pixel are added
    // here, so the blit lands exactly where direct painting would. A rotated
    // or sheared painter paints directly.
    void draw(QPainter& painter, const QPointF& at, const QSizeF& size, const QByteArray& key,
              const std::function<void(QPainter&)>& paint);

    int count() const { return int(m_pictures.size()); }
    void clear() { m_pictures.clear(); }

private:
    struct Key {
        QByteArray look;
        qreal width, height, dpr;
        int fx, fy; // where the spot falls inside its device pixel
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.look, k.width, k.height, k.dpr, k.fx, k.fy);
        }
    };

    int m_capacity;
    QHash<Key, QPixmap> m_pictures;
};
