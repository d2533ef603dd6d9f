#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>

#include <functional>

class QPainter;
class QWidget;

// The pieces every Clay view is moulded from: the raised surface (a face
// with a light rim along its top inside edge, a dark rim along its bottom
// one and a soft violet drop shadow) and the sunken well (a floor with a
// dark inner shadow along its top). Rims are crescents, the shape less
// itself moved by the rim's offset: a 0.5 blur is below a pixel. Shadows
// come from the shared shadow cache.

// Whether `widget` draws dark.
bool clayIsDark(const QWidget* widget);

// `base` at `pixels` (fractional sizes through points) and `weight`.
QFont clayFont(const QFont& base, qreal pixels, QFont::Weight weight = QFont::Normal);

// The raised face in `rect`: radius 3, 2 down when resting; 6, 4 down lifted.
// A radius of half the height or more makes a capsule. Without `shadow` the
// face alone, for a widget whose shadow its parent paints.
void paintClaySurface(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, bool lifted,
                      bool isDark, bool shadow = true);
// What `draw` paints in `rect` (given to it), at the painter's opacity, laid
// from a picture kept under `key` and made at the first paint: for faces
// whose antialiased shapes cost more than a blit. `key` names everything the
// picture shows but the ratio and the opacity, which the picture keeps too.
void paintKept(QPainter& painter, const QRect& rect, const QString& key,
               const std::function<void(QPainter&, const QRectF&)>& draw);
// The drop shadow of such a face alone.
void paintClayDrop(QPainter& painter, const QRectF& rect, qreal radius, bool lifted, bool isDark);
// The shared shadow cache's shadow of `face`, kept per size as a picture.
void paintClayShadow(QPainter& painter, const QRectF& face, qreal radius, qreal blur, const QColor& color,
                     const QPointF& offset);

// A control whose drop shadow reaches beyond its own rectangle: its parent
// paints the shadow under it, so nothing clips it and the control's hit area
// stays its face.
class ClayShadowSource {
public:
    virtual ~ClayShadowSource() = default;
    // In the parent's coordinates; `face` is the control's geometry.
    virtual void paintDropShadow(QPainter& painter, const QRectF& face) const = 0;
};

// Paints the shadows of `parent`'s visible children that cast one.
void paintChildShadows(QPainter& painter, const QWidget* parent);
// Asks `child`'s parent to repaint the shadow around it.
void updateShadowOf(QWidget* child);
// Has `source`'s parent repaint the shadow around it wherever it was and is
// whenever it hides, shows, moves or changes size: a face that hides takes
// its shadow with it.
void followShadowOf(QWidget* source);
// How far a lifted surface's shadow reaches below and beside it.
inline constexpr int claySurfaceReach = 12;

// The sunken well in `rect`: the well colour with a lowEdge inner shadow of
// `shadowRadius`, `shadowOffset` down.
void paintClayWell(QPainter& painter, const QRectF& rect, qreal radius, bool isDark, qreal shadowRadius = 2,
                   qreal shadowOffset = 2);

// A symbol tinted with any colour (white on the violet key).
QPixmap claySymbol(const QString& name, const QColor& color, int side, qreal devicePixelRatio);
