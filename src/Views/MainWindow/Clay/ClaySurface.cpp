/*
 * Paints the raised faces, sunken wells, drop shadows and tinted symbols of the Clay look, mostly
 * from pictures kept in static caches. paintClaySurface and paintKept lay a kept picture when the
 * painter sits on whole device pixels, and otherwise draw the shapes directly. A control that is a
 * ClayShadowSource has its shadow painted by its parent through paintChildShadows, while
 * followShadowOf and updateShadowOf make the parent repaint that area. The caches have no lock and
 * mostly hold pixmaps, so calls belong on the GUI thread. Each cache is emptied whole once it has
 * passed its limit.
 */
#include "Views/MainWindow/Clay/ClaySurface.h"

#include "App/Theme/ClayPalette.h"
#include "App/Theme/LumvexTheme.h"
#include "Views/Common/BandedPainting.h"
#include "Views/Common/PaintShapes.h"
#include "Views/Common/ShadowCache.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

// Caps the radius at half the shorter side, so 999 on a 228 by 27 face becomes 13.5.
qreal effectiveRadius(const QRectF& rect, qreal radius)
{
    return std::min(radius, std::min(rect.width(), rect.height()) / 2);
}

// Compared by exact value: sizes that differ by a fraction get crescents of their own.
struct RimKey {
    qreal w, h, radius, dy;
    bool operator==(const RimKey&) const = default;
};

size_t qHash(const RimKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.w, k.h, k.radius, k.dy);
}

// A crescent along one inside edge of a face of `size` at the origin: the
// shape less itself moved by `dy`. Subtracting paths costs more than filling
// them, and a window holds few sizes.
const QPainterPath& rim(const QSizeF& size, qreal radius, qreal dy)
{
    static QHash<RimKey, QPainterPath> cache;
    const RimKey key{size.width(), size.height(), radius, dy};
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 256)
            cache.clear();
        const QPainterPath shape = PaintShapes::roundedRect(QRectF(QPointF(), size), radius);
        // A positive dy leaves the crescent along the top edge, a negative one along the bottom.
        // The reference returned points into the cache, so use it before the next call, which may
        // insert or clear.
        it = cache.insert(key, shape.subtracted(shape.translated(0, dy)));
    }
    return *it;
}

// The ratio is part of the key, so screens of different scale do not share a picture.
struct WellKey {
    int w, h;
    qreal radius, shadowRadius, shadowOffset, dpr;
    bool dark;
    bool operator==(const WellKey&) const = default;
};

size_t qHash(const WellKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.w, k.h, k.radius, k.shadowRadius, k.shadowOffset, k.dpr, k.dark);
}

} // namespace

bool clayIsDark(const QWidget* widget)
{
    return LumvexTheme::isDark(widget->palette());
}

QFont clayFont(const QFont& base, qreal pixels, QFont::Weight weight)
{
    return TextStyle::sized(base, pixels, weight);
}

void paintClayDrop(QPainter& painter, const QRectF& rect, qreal radius, bool lifted, bool isDark)
{
    // The radius is capped here because the shadow functions take it as it comes. It also enters
    // the picture's key, so 999 and 13.5 on a face 27 high share one picture.
    paintClayShadow(painter, rect, effectiveRadius(rect, radius), lifted ? 6 : 3, ClayPalette::drop(isDark),
                    QPointF(0, lifted ? 4 : 2));
}

void paintClayShadow(QPainter& painter, const QRectF& face, qreal radius, qreal blur, const QColor& color,
                     const QPointF& offset)
{
    // A face off the whole logical pixels goes straight to the shadow cache, since paintKept takes
    // an integer rectangle.
    const QRect whole = face.toRect();
    if (QRectF(whole) != face) {
        ShadowCache::paint(painter, face, radius, blur, color, offset);
        return;
    }
    // The blur reaches 1.5 × its radius beyond the moved shape.
    const int pad = int(std::ceil(1.5 * blur + std::max(std::abs(offset.x()), std::abs(offset.y())))) + 1;
    // Names the look only: paintKept adds the size, the ratio and the opacity.
    const QString key = QStringLiteral("shadow/%1/%2/%3/%4/%5")
                            .arg(radius)
                            .arg(blur)
                            .arg(color.rgba(), 0, 16)
                            .arg(offset.x())
                            .arg(offset.y());
    // With a blur of 6 moved 4 down, pad is ceil(9 + 4) + 1 = 14. The picture is that much larger
    // on each side, and the drawing takes the pad off again to find the face.
    paintKept(painter, whole.adjusted(-pad, -pad, pad, pad), key, [&](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        ShadowCache::paint(p, r.adjusted(pad, pad, -pad, -pad), radius, blur, color, offset);
    });
}

void paintChildShadows(QPainter& painter, const QWidget* parent)
{
    for (const QObject* object : parent->children()) {
        const auto* widget = qobject_cast<const QWidget*>(object);
        // isVisibleTo leaves out children hidden on their own account, but does not need the
        // parent itself to be on screen.
        if (!widget || !widget->isVisibleTo(parent))
            continue;
        // ClayShadowSource is not a QObject, so qobject_cast cannot find it.
        if (const auto* source = dynamic_cast<const ClayShadowSource*>(widget)) {
            painter.save();
            if (!widget->isEnabled())
                painter.setOpacity(0.45);
            // The geometry is already in the parent's coordinates, which this painter must be
            // using.
            source->paintDropShadow(painter, QRectF(widget->geometry()));
            painter.restore();
        }
    }
}

namespace {

// Where the shadow of a face at `face` can reach.
QRect shadowArea(const QRect& face)
{
    // Wide enough for a lifted shadow: a blur of 6 reaches 9 beside the face and, moved 4 down, 13
    // below it.
    return face.adjusted(-14, -14, 14, 18);
}

// Qt repaints a widget's own rectangle as it hides, moves or changes size;
// the shadow its parent paints around it goes with it only when asked.
class ShadowFollower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast holds because followShadowOf installs this filter on widgets only. The parent
        // is looked up at each event, so a widget given a new parent is still followed.
        auto* source = static_cast<QWidget*>(watched);
        QWidget* parent = source->parentWidget();
        if (!parent)
            return false;
        switch (event->type()) {
        case QEvent::Hide:
        // No visibility test here: a widget receiving its Hide event already counts as hidden, and
        // its old shadow must still be cleared.
        case QEvent::Show: parent->update(shadowArea(source->geometry())); break;
        case QEvent::Move:
            if (source->isVisible()) {
                // Both places need a repaint: the old one to remove the shadow, the new one to
                // paint it.
                parent->update(shadowArea(QRect(static_cast<QMoveEvent*>(event)->oldPos(), source->size())));
                parent->update(shadowArea(source->geometry()));
            }
            break;
        case QEvent::Resize:
            if (source->isVisible()) {
                parent->update(shadowArea(QRect(source->pos(), static_cast<QResizeEvent*>(event)->oldSize())));
                parent->update(shadowArea(source->geometry()));
            }
            break;
        default: break;
        }
        // The event is only observed; returning true would keep it from the widget.
        return false;
    }
};

} // namespace

void updateShadowOf(QWidget* child)
{
    if (QWidget* parent = child->parentWidget())
        parent->update(shadowArea(child->geometry()));
}

void followShadowOf(QWidget* source)
{
    // The follower is a child of the source and goes with it. Each call adds another filter, so
    // one call per widget is enough.
    source->installEventFilter(new ShadowFollower(source));
}

namespace {

// Paints from the back forward: shadow, face, then the light and dark rims over the face.
void paintSurfaceDirectly(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, bool lifted,
                          bool isDark, bool shadow)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (shadow)
        paintClayDrop(painter, rect, radius, lifted, isDark);
    painter.fillPath(PaintShapes::roundedRect(rect, radius), fill);
    // The rims are kept for a face at the origin, so the painter moves to the face's corner before
    // filling them.
    painter.translate(rect.topLeft());
    painter.fillPath(rim(rect.size(), radius, 1.5), ClayPalette::highlight(isDark));
    painter.fillPath(rim(rect.size(), radius, -2.5), ClayPalette::lowEdge(isDark));
    painter.restore();
}

// Holds everything that changes the picture. A new input to the drawing has to be added here and
// to qHash's list, with equality following by default; left out of the key, it would bring back
// pictures made for another value.
struct SurfaceKey {
    int w, h;
    qreal radius;
    QRgb fill;
    bool lifted, dark, shadow;
    qreal dpr, opacity;
    bool operator==(const SurfaceKey&) const = default;
};

size_t qHash(const SurfaceKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.w, k.h, k.radius, k.fill, k.lifted, k.dark, k.shadow, k.dpr, k.opacity);
}

// How far the drop shadow reaches beyond the face, in whole logical pixels.
int surfacePad(bool lifted)
{
    // These repeat the blur and offset in paintClayDrop and must change with them, or the shadow
    // is cut at the picture's edge.
    const qreal blur = lifted ? 6 : 3;
    const qreal offset = lifted ? 4 : 2;
    // Lifted gives ceil(9 + 4) + 1 = 14, resting ceil(4.5 + 2) + 1 = 8.
    return int(std::ceil(1.5 * blur + offset)) + 1;
}

// The whole surface, shadow included, drawn once per size and look: filling
// its antialiased shapes at every paint costs more than the blit, and the
// raster engine hands shapes taller than a few dozen rows to its thread pool.
const QPixmap& surfacePixmap(const SurfaceKey& key)
{
    static QHash<SurfaceKey, QPixmap> cache;
    auto it = cache.find(key);
    if (it == cache.end()) {
        const int pad = key.shadow ? surfacePad(key.lifted) : 0;
        const QSize logical(key.w + 2 * pad, key.h + 2 * pad);
        // Rounded up so that a fractional ratio loses no row: a lifted 228 by 27 face is 256 by 55
        // with its pads, and 384 by 83 device pixels at 1.5.
        QPixmap pixmap(QSize(int(std::ceil(logical.width() * key.dpr)), int(std::ceil(logical.height() * key.dpr))));
        pixmap.setDevicePixelRatio(key.dpr);
        pixmap.fill(Qt::transparent);
        {
            // Layers blended at the painter's opacity into a clear picture and
            // the picture laid on at full strength give what blending each
            // on the ground at that opacity gives.
            QPainter p(&pixmap);
            p.setOpacity(key.opacity);
            paintSurfaceDirectly(p, QRectF(pad, pad, key.w, key.h), key.radius, QColor::fromRgba(key.fill), key.lifted,
                                 key.dark, key.shadow);
        }
        if (cache.size() > 128)
            cache.clear();
        it = cache.insert(key, pixmap);
    }
    // The reference is good until the next call that inserts or clears, so draw from it at once.
    return *it;
}

} // namespace

void paintClaySurface(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, bool lifted,
                      bool isDark, bool shadow)
{
    if (rect.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform& t = painter.deviceTransform();
    const QPointF device = t.map(rect.topLeft());
    const bool whole = rect.width() == std::floor(rect.width()) && rect.height() == std::floor(rect.height());
    // The device transform includes the ratio, so a scale equal to dpr means the painter adds none
    // of its own. At 1.5, x = 10 falls on device pixel 15 and the picture can be used; x = 11
    // falls on 16.5, where laying it would blur, so the shapes are drawn directly.
    const bool aligned = t.type() <= QTransform::TxScale && qFuzzyCompare(t.m11(), dpr) && qFuzzyCompare(t.m22(), dpr)
                         && device.x() == std::round(device.x()) && device.y() == std::round(device.y());
    if (!whole || !aligned) {
        paintSurfaceDirectly(painter, rect, radius, fill, lifted, isDark, shadow);
        return;
    }
    const SurfaceKey key{int(rect.width()), int(rect.height()), radius, fill.rgba(), lifted, isDark, shadow, dpr,
                         painter.opacity()};
    const int pad = shadow ? surfacePad(lifted) : 0;
    const qreal opacity = painter.opacity();
    // The picture was made at the painter's opacity, so laying it at that opacity again would fade
    // it twice. The old value is put back afterwards.
    painter.setOpacity(1);
    BandedPainting::drawInBands(painter, (rect.topLeft() - QPointF(pad, pad)).toPoint(), surfacePixmap(key));
    painter.setOpacity(opacity);
}

void paintClayWell(QPainter& painter, const QRectF& rect, qreal radius, bool isDark, qreal shadowRadius,
                   qreal shadowOffset)
{
    if (rect.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Sizes are rounded up, so a well 20.3 wide uses the picture for 21. The painter's opacity is
    // not in the key because it applies when the picture is laid.
    const WellKey key{int(std::ceil(rect.width())), int(std::ceil(rect.height())), radius, shadowRadius,
                      shadowOffset, dpr, isDark};
    static QHash<WellKey, QPixmap> cache;
    auto it = cache.find(key);
    if (it == cache.end()) {
        const QRectF local(0, 0, key.w, key.h);
        QImage layer(QSize(int(std::ceil(key.w * dpr)), int(std::ceil(key.h * dpr))),
                     QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        {
            // The inner shadow: the rim colour everywhere, less the shape's
            // own blurred shadow moved down, clipped to the shape.
            QPainter p(&layer);
            p.setRenderHint(QPainter::Antialiasing);
            const QPainterPath shape = PaintShapes::roundedRect(local, radius);
            p.fillPath(shape, ClayPalette::well(isDark));
            QImage rim(layer.size(), QImage::Format_ARGB32_Premultiplied);
            rim.setDevicePixelRatio(dpr);
            rim.fill(Qt::transparent);
            {
                QPainter q(&rim);
                q.setRenderHint(QPainter::Antialiasing);
                q.fillRect(local, ClayPalette::lowEdge(isDark));
                // DestinationOut takes away by the source's alpha, so the black only stands for
                // full strength. Where the moved shadow is solid the rim colour vanishes; with the
                // shadow shifted down, most of what remains lies along the top.
                q.setCompositionMode(QPainter::CompositionMode_DestinationOut);
                ShadowCache::paint(q, local, effectiveRadius(local, radius), shadowRadius, QColor(0, 0, 0),
                                   QPointF(0, shadowOffset));
            }
            // Without the clip the rim colour would fill the corners outside the rounded shape.
            p.setClipPath(shape);
            p.drawImage(QPointF(0, 0), rim);
        }
        if (cache.size() > 128)
            cache.clear();
        it = cache.insert(key, QPixmap::fromImage(layer));
    }
    painter.drawPixmap(rect.topLeft(), *it);
}

void paintKept(QPainter& painter, const QRect& rect, const QString& key,
               const std::function<void(QPainter&, const QRectF&)>& draw)
{
    // An empty rectangle has no picture to make, and draw is not called.
    if (rect.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform& t = painter.deviceTransform();
    const QPointF device = t.map(QPointF(rect.topLeft()));
    const bool aligned = t.type() <= QTransform::TxScale && qFuzzyCompare(t.m11(), dpr) && qFuzzyCompare(t.m22(), dpr)
                         && device.x() == std::round(device.x()) && device.y() == std::round(device.y());
    // Here draw gets the rectangle in the painter's own coordinates, but in the kept picture one
    // at the origin. It must therefore place everything from the rectangle it is given.
    if (!aligned) {
        painter.save();
        draw(painter, QRectF(rect));
        painter.restore();
        return;
    }
    static QHash<QString, QPixmap> cache;
    const qreal opacity = painter.opacity();
    // Two callers using the same key at the same size, ratio and opacity get the same picture,
    // whatever their draw functions do.
    const QString whole = key + QLatin1Char('/') + QString::number(rect.width()) + QLatin1Char('x')
                          + QString::number(rect.height()) + QLatin1Char('/') + QString::number(dpr) + QLatin1Char('/')
                          + QString::number(opacity);
    auto it = cache.find(whole);
    if (it == cache.end()) {
        QPixmap pixmap(QSize(int(std::ceil(rect.width() * dpr)), int(std::ceil(rect.height() * dpr))));
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        {
            QPainter p(&pixmap);
            // Only the hints and the opacity carry over from the caller's painter. Pen, brush and
            // font start at their defaults, so draw has to set those it needs. It runs only when
            // no picture is kept.
            p.setRenderHints(painter.renderHints());
            p.setOpacity(opacity);
            draw(p, QRectF(QPointF(), QSizeF(rect.size())));
        }
        if (cache.size() > 128)
            cache.clear();
        it = cache.insert(whole, pixmap);
    }
    // The opacity is already in the picture, as in paintClaySurface.
    painter.setOpacity(1);
    BandedPainting::drawInBands(painter, rect.topLeft(), *it);
    painter.setOpacity(opacity);
}

QPixmap claySymbol(const QString& name, const QColor& color, int side, qreal devicePixelRatio)
{
    // Tinted once per colour and size: the keys ask at every paint.
    static QHash<QString, QPixmap> cache;
    const QString key = name + QLatin1Char('/') + QString::number(color.rgba(), 16) + QLatin1Char('/')
                        + QString::number(side) + QLatin1Char('/') + QString::number(devicePixelRatio);
    // Returned by value: the pixmap shares its data, so a later clearing of the cache does not
    // affect the caller's copy.
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    QPixmap pixmap = Symbols::icon(name).pixmap(QSize(side, side), devicePixelRatio);
    {
        QPainter p(&pixmap);
        // SourceIn keeps the symbol's alpha and replaces its colour, so soft edges survive the
        // tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The painter works in logical units, so the device size is divided by the ratio: 40
        // pixels at 2 are filled as 20.
        p.fillRect(QRect(QPoint(), pixmap.size() / pixmap.devicePixelRatio()), color);
    }
    if (cache.size() > 256)
        cache.clear();
    cache.insert(key, pixmap);
    return pixmap;
}
