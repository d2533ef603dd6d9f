/*
 * Draws a blurred, scaled-down picture of the siblings beneath a widget into that widget's shape.
 * paint widens the requested bounds by a margin and has render fill m_small with the wall, the
 * panel colour and the siblings and then blur it; the result is stretched back over the same area.
 * Areas are kept in the parent's coordinates, as the siblings' geometry is, and moved back by the
 * surface's position for drawing.
 */
#include "Views/MainWindow/Aurora/GlassUnderlay.h"

#include "Views/Common/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box pass over `count` pixels read in a row from `in`, written `step`
// apart to `out`.
void boxPass(const quint32* in, quint32* out, int count, int step, int radius)
{
    // Radius 3 gives a window of 7. The sums slide along with one pixel entering and one leaving,
    // so a larger radius adds no work per step. The input and output must not overlap: pixels
    // already passed are read again as they leave.
    const int window = 2 * radius + 1;
    int sums[4] = {0, 0, 0, 0};
    auto at = [&](int i) { return in[std::clamp(i, 0, count - 1)]; };
    for (int i = -radius; i <= radius; ++i) {
        const quint32 p = at(i);
        for (int c = 0; c < 4; ++c)
            sums[c] += (p >> (c * 8)) & 0xFF;
    }
    for (int i = 0; i < count; ++i) {
        quint32 v = 0;
        // Rounding down in all four channels keeps each colour at or below the alpha, as the
        // premultiplied format demands.
        for (int c = 0; c < 4; ++c)
            v |= quint32(sums[c] / window) << (c * 8);
        out[i * step] = v;
        const quint32 leaving = at(i - radius);
        const quint32 entering = at(i + radius + 1);
        for (int c = 0; c < 4; ++c)
            sums[c] += int((entering >> (c * 8)) & 0xFF) - int((leaving >> (c * 8)) & 0xFF);
    }
}

} // namespace

namespace {
const char* const kSurfaceProperty = "lumvexGlassSurface";
} // namespace

GlassUnderlay::GlassUnderlay(QWidget* surface) : m_surface(surface)
{
    // The mark by which the underlays of other surfaces recognise this widget and leave it out of
    // their pictures.
    surface->setProperty(kSurfaceProperty, true);
}

void GlassUnderlay::blur(QImage& image, int radius)
{
    if (image.isNull() || radius < 1)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const int stride = int(image.bytesPerLine() / 4);
    auto* bits = reinterpret_cast<quint32*>(image.bits());
    // One buffer serves rows and columns, hence the longer side. It holds the copy that boxPass
    // reads while the image is overwritten.
    std::vector<quint32> line(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            quint32* row = bits + y * stride;
            std::copy(row, row + w, line.begin());
            boxPass(line.data(), row, w, 1, radius);
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[y] = bits[y * stride + x];
            boxPass(line.data(), bits + x, h, stride, radius);
        }
    }
}

void GlassUnderlay::render(const QRect& area)
{
    QWidget* surface = m_surface;
    QWidget* parent = surface->parentWidget();
    const QSize small((area.size() + QSize(scale - 1, scale - 1)) / scale);
    if (m_small.size() != small)
        m_small = QImage(small.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // See-through content shows the panel's fill over the wall.
    m_small.fill(ThemeColor::color(LumvexTheme::Token::wall, surface));
    QPainter painter(&m_small);
    painter.fillRect(m_small.rect(), ThemeColor::color(LumvexTheme::Token::contentPanel, surface));
    painter.scale(1.0 / scale, 1.0 / scale);
    // The children come in stacking order, the lowest first.
    for (QObject* child : parent->children()) {
        if (child == surface)
            break; // the rest lies above it
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisible() || w->testAttribute(Qt::WA_TransparentForMouseEvents)
            || w->property(kSurfaceProperty).toBool())
            continue;
        const QRect under = w->geometry() & area;
        if (under.isEmpty())
            continue;
        // The region's top left lands on the target offset.
        w->render(&painter, under.topLeft() - area.topLeft(), QRegion(under.translated(-w->pos())),
                  QWidget::DrawChildren);
    }
    // The painter must let go of the picture before blur writes to its pixels directly.
    painter.end();
    blur(m_small, blurRadius);
    m_area = area;
    ++m_renders;
}

void GlassUnderlay::paint(QPainter& painter, const QPainterPath& shape, const QRectF& bounds)
{
    QWidget* surface = m_surface;
    if (!surface || !surface->parentWidget())
        return;
    // A margin around it, so its edges blur what lies beside them too.
    const int margin = scale * blurRadius * 2;
    // With a margin of 24, bounds of 120 by 28 at the origin of a surface at (300, 500) become an
    // area of 168 by 76 at (276, 476).
    const QRect area = bounds.toAlignedRect().translated(surface->pos()).adjusted(-margin, -margin, margin, margin);
    render(area);
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(area.translated(-surface->pos())), m_small);
    painter.restore();
}
