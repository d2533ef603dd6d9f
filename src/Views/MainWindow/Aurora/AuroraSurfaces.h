#pragma once

#include "App/Theme/LumvexTheme.h"

#include <QColor>
#include <QIcon>
#include <QFont>
#include <QRectF>

class QPainter;
class QWidget;

// The two looks every floating region of the Aurora shell shares: a glass
// rounded rectangle (glassFill under a 1-px glassStroke) and a capsule
// (dockFill under the same stroke, with a soft shadow). Under a capsule that
// floats over content lies that content frosted (GlassUnderlay); the glass
// panels lie on the backdrop's glows, which are already smooth, so their
// frosting is the backdrop itself.

// `rect` rounded by `radius` filled with `color`, its tall middle in bands.
// Given `within` (the painter's clip, or inside it), only what reaches it.
void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal dpr,
                 const QRectF& within = {});

// The glass rounded rectangle filling `rect` (only what reaches `within`
// when given).
void paintGlass(QPainter& painter, const QRectF& rect, qreal radius, const QWidget* widget,
                const QRectF& within = {});

// A capsule filling `rect` (radius half its height, or `radius` when given
// for a taller, wrapped one), without its shadow.
void paintCapsule(QPainter& painter, const QRectF& rect, const QWidget* widget, qreal radius = -1);

// The capsule's shadow (black 18 %, blur 12, 6 down) around `rect`. Reaches
// capsuleShadowMargin beyond the rect on the sides and top, more below.
void paintCapsuleShadow(QPainter& painter, const QRectF& rect, qreal radius = -1);
inline constexpr int capsuleShadowMargin = 18;
// Where that shadow can leave pixels at `dpr` (logical coordinates).
QRectF capsuleShadowBounds(const QRectF& rect, qreal radius, qreal dpr);

// A shadow of `radius` rounded `rect` in `color`, `blur` wide, moved by
// `dy` (the shared nine-patch cache). Used by the panel, capsules and the
// primary dock button.
void paintOuterShadow(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal blur,
                      qreal dy, const QRectF& within = {});

// Whether `pos` (widget pixels) lies in the capsule filling `widget`, so its
// corners outside the rounded ends take no clicks.
bool capsuleContains(const QWidget* widget, const QPoint& pos);

// The symbol `name` tinted with `tint`, made once per name and tint (making
// an icon reads its drawing).
QIcon auroraSymbol(const QString& name, LumvexTheme::Token tint);

// `base` at `pixels` (fractional sizes through points) and `weight`
// (medium 500, semibold and bold 700, heavy 900).
QFont auroraFont(const QFont& base, qreal pixels, QFont::Weight weight = QFont::Normal);
