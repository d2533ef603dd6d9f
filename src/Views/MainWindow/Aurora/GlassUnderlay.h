#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>

class QPainter;
class QPainterPath;
class QWidget;

// The frosted layer of a surface floating over content (the action dock,
// the status capsule): what lies under it, blurred. The siblings stacked
// below the surface (mouse-transparent overlays and other frosted surfaces
// aside: content only) are rendered at
// a quarter of their size over the panel's fill, blurred, and drawn back
// scaled up inside the surface's shape. The small picture is made again on
// each paint of the surface, which every scroll of the content under it
// brings, so it follows the content frame by frame.
class GlassUnderlay {
public:
    static constexpr int scale = 4;    // the picture is this many times smaller
    static constexpr int blurRadius = 3; // in the small picture's pixels, per pass

    explicit GlassUnderlay(QWidget* surface);

    // Paints the blurred content under `shape` (the surface's coordinates,
    // within `bounds`).
    void paint(QPainter& painter, const QPainterPath& shape, const QRectF& bounds);

    // How often the content under it was rendered (tests, benchmarks).
    int renderCount() const { return m_renders; }

    // `image` (premultiplied ARGB) blurred in place: three box passes of
    // `radius` each way, edges clamped.
    static void blur(QImage& image, int radius);

private:
    void render(const QRect& area);

    QPointer<QWidget> m_surface;
    QImage m_small;
    QRect m_area; // in the parent's coordinates, what m_small shows
    int m_renders = 0;
};
