#include "Views/MainWindow/Aurora/AuroraSurfaces.h"

#include "Views/Common/BandedPainting.h"
#include "Views/Common/PaintShapes.h"
#include "Views/Common/ShadowCache.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Header/HeaderButtons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Device rows a band of an antialiased shape takes: an outline puts several
// spans on a row, and Qt hands more than 96 spans of a fill to its threads.
constexpr int kShapeRows = 16;

void paintSurface(QPainter& painter, const QRectF& rect, qreal radius, LumvexTheme::Token fill,
                  const QWidget* widget, const QRectF& within = {})
{
    const auto reaches = [&](const QRectF& part) { return within.isNull() || within.intersects(part); };
    if (!reaches(rect))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillRounded(painter, rect, radius, ThemeColor::color(fill, widget), widget ? widget->devicePixelRatioF() : 1,
                within);
    // Inside the outline, so the border stays within the shape. The
    // straight sides are filled strips; only the corners are stroked, each
    // under its own clip (stroking the whole outline of a tall panel walks
    // every row of it).
    const QColor stroke = ThemeColor::color(LumvexTheme::Token::glassStroke, widget);
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    const qreal reach = std::ceil(r) + 1;
    const QRectF straightH(rect.left() + reach, rect.top(), rect.width() - 2 * reach, 1);
    const QRectF straightV(rect.left(), rect.top() + reach, 1, rect.height() - 2 * reach);
    if (straightH.width() > 0 && straightV.height() > 0) {
        for (const QRectF& side : {straightH, straightH.translated(0, rect.height() - 1)}) {
            if (reaches(side))
                painter.fillRect(side, stroke);
        }
        // The tall sides in bands: a fill taller than the raster engine's
        // limit goes to its thread pool, and a panel's side is.
        const qreal dpr = widget ? widget->devicePixelRatioF() : 1;
        for (const QRectF& side : {straightV, straightV.translated(rect.width() - 1, 0)}) {
            if (!reaches(side))
                continue;
            if (side == QRectF(side.toRect()))
                BandedPainting::fillInBands(painter, side.toRect(), stroke, dpr);
            else
                painter.fillRect(side, stroke);
        }
        painter.setPen(QPen(stroke, 1));
        painter.setBrush(Qt::NoBrush);
        // Each corner strokes a small rounded rectangle sharing that corner
        // with the outline: inside the corner's clip the two are the same
        // line, and the stroker no longer walks the whole outline four times.
        const qreal innerRadius = std::max<qreal>(0, r - 0.5);
        const QSizeF piece(std::min(inner.width(), 2 * reach + 2), std::min(inner.height(), 2 * reach + 2));
        const struct {
            QPointF clip;
            QPointF piece;
        } corners[] = {
            {rect.topLeft(), inner.topLeft()},
            {QPointF(rect.right() - reach, rect.top()), QPointF(inner.right() - piece.width(), inner.top())},
            {QPointF(rect.left(), rect.bottom() - reach), QPointF(inner.left(), inner.bottom() - piece.height())},
            {QPointF(rect.right() - reach, rect.bottom() - reach),
             QPointF(inner.right() - piece.width(), inner.bottom() - piece.height())},
        };
        for (const auto& corner : corners) {
            if (!reaches(QRectF(corner.clip, QSizeF(reach, reach))))
                continue;
            const QRectF square(corner.clip, QSizeF(reach, reach));
            const QPainterPath outline = PaintShapes::roundedRect(QRectF(corner.piece, piece), innerRadius);
            painter.save();
            painter.setClipRect(square, Qt::IntersectClip);
            BandedPainting::paintInBands(painter, square.toAlignedRect(), dpr, [&] { painter.drawPath(outline); },
                                         kShapeRows);
            painter.restore();
        }
    } else {
        painter.setPen(QPen(stroke, 1));
        painter.setBrush(Qt::NoBrush);
        const QPainterPath outline = PaintShapes::roundedRect(inner, std::max<qreal>(0, r - 0.5));
        const qreal dpr = widget ? widget->devicePixelRatioF() : 1;
        BandedPainting::paintInBands(painter, rect.toAlignedRect().adjusted(-1, -1, 1, 1), dpr,
                                     [&] { painter.drawPath(outline); }, kShapeRows);
    }
    painter.restore();
}

} // namespace

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal dpr,
                 const QRectF& within)
{
    // The straight middle in bands (a tall translucent fill under a clip of
    // several rectangles goes to the raster engine's thread pool and waits
    // for it); the rounded ends as paths a radius high.
    const qreal r = std::min(radius, rect.height() / 2);
    const QRect middle = QRectF(rect.left(), rect.top() + r, rect.width(), rect.height() - 2 * r).toRect();
    if (middle.height() < BandedPainting::bandRows) {
        // Short bands: a whole antialiased outline goes to the fill threads.
        const QPainterPath shape = PaintShapes::roundedRect(rect, radius);
        const QRect area = within.isNull() ? rect.toAlignedRect() : (rect & within).toAlignedRect();
        if (!area.isEmpty())
            BandedPainting::paintInBands(painter, area, dpr, [&] { painter.fillPath(shape, color); }, kShapeRows);
        return;
    }
    // Each end fills a short rounded rectangle sharing it with the shape:
    // inside the end the two cover the same pixels, and the rasterizer does
    // not walk the tall sides. In short bands too: an antialiased outline a
    // radius high still holds enough spans for the fill threads.
    const qreal endHeight = std::min(rect.height(), 2 * r + 4);
    const struct {
        QRectF area;
        QPainterPath shape;
    } ends[] = {
        {QRectF(rect.left(), rect.top(), rect.width(), middle.top() - rect.top()),
         PaintShapes::roundedRect(QRectF(rect.left(), rect.top(), rect.width(), endHeight), radius)},
        {QRectF(rect.left(), middle.bottom() + 1, rect.width(), rect.bottom() - middle.bottom()),
         PaintShapes::roundedRect(QRectF(rect.left(), rect.bottom() - endHeight, rect.width(), endHeight), radius)},
    };
    for (const auto& end : ends) {
        const QRectF area = within.isNull() ? end.area : end.area.intersected(within);
        if (area.isEmpty())
            continue;
        painter.save();
        painter.setClipRect(end.area, Qt::IntersectClip);
        BandedPainting::paintInBands(painter, area.toAlignedRect(), dpr, [&] { painter.fillPath(end.shape, color); },
                                     kShapeRows);
        painter.restore();
    }
    const QRect band = within.isNull() ? middle : middle & within.toAlignedRect();
    if (!band.isEmpty())
        BandedPainting::fillInBands(painter, band, color, dpr);
}

void paintGlass(QPainter& painter, const QRectF& rect, qreal radius, const QWidget* widget, const QRectF& within)
{
    paintSurface(painter, rect, radius, LumvexTheme::Token::glassFill, widget, within);
}

void paintCapsule(QPainter& painter, const QRectF& rect, const QWidget* widget, qreal radius)
{
    paintSurface(painter, rect, radius < 0 ? rect.height() / 2 : radius, LumvexTheme::Token::dockFill, widget);
}

namespace {

const QColor kCapsuleShadow(0, 0, 0, 46);
constexpr qreal kCapsuleShadowBlur = 12;
constexpr qreal kCapsuleShadowDy = 6;

} // namespace

void paintCapsuleShadow(QPainter& painter, const QRectF& rect, qreal radius)
{
    paintOuterShadow(painter, rect, radius < 0 ? rect.height() / 2 : radius, kCapsuleShadow, kCapsuleShadowBlur,
                     kCapsuleShadowDy);
}

QRectF capsuleShadowBounds(const QRectF& rect, qreal radius, qreal dpr)
{
    const qreal r = radius < 0 ? rect.height() / 2 : radius;
    const ShadowCache::Patch& patch = ShadowCache::ninePatch(r, kCapsuleShadowBlur, kCapsuleShadow, dpr);
    // A device pixel more each way for the stretched pieces' rounding.
    const qreal reach = (patch.margin + 1) / dpr;
    return rect.translated(0, kCapsuleShadowDy).adjusted(-reach, -reach, reach, reach);
}

bool capsuleContains(const QWidget* widget, const QPoint& pos)
{
    // Rounded by half the shorter side, as the capsule is painted.
    const qreal r = std::min(widget->width(), widget->height()) / 2.0;
    const QPointF p = QPointF(pos) + QPointF(0.5, 0.5);
    const qreal dx = p.x() - std::clamp<qreal>(p.x(), r, widget->width() - r);
    const qreal dy = p.y() - std::clamp<qreal>(p.y(), r, widget->height() - r);
    return dx * dx + dy * dy <= r * r;
}

QIcon auroraSymbol(const QString& name, LumvexTheme::Token tint)
{
    return CommandButtonStyle::symbol(name, tint);
}

QFont auroraFont(const QFont& base, qreal pixels, QFont::Weight weight)
{
    return TextStyle::sized(base, pixels, weight);
}

void paintOuterShadow(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal blur,
                      qreal dy, const QRectF& within)
{
    if (rect.isEmpty() || color.alpha() == 0)
        return;
    ShadowCache::paint(painter, rect, radius, blur, color, QPointF(0, dy), within);
}
