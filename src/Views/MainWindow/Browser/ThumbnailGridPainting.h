#pragma once

#include "App/Theme/ClayPalette.h"
#include "App/Theme/PopPalette.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Theme/ThumbnailCellLook.h"

#include <QPalette>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <optional>

// What the grid's cell pool and its painting share: the look painted, a
// tile's thumbnail square (requests scale to it, paints draw in it) and how
// far a cell's drawing reaches. Private to ThumbnailGridView's files.
namespace ThumbnailGridPainting {

// A cell's repaint covers its frame plus what a look may draw beyond it:
// at least this, more where the look's shadow reaches further.
inline constexpr int kCellOverdraw = 4;

inline int overdraw(const ThumbnailCellLook& look)
{
    if (!look.shadow)
        return kCellOverdraw;
    const double reach = look.shadow->radius + std::max(std::abs(look.shadow->offset.x()), std::abs(look.shadow->offset.y()));
    return std::max(kCellOverdraw, int(std::ceil(reach)) + 1);
}

// Every theme brings its own cell styles.
inline ThemeKind paintedKind()
{
    return LumvexTheme::activeKind();
}

// The opaque ground the grid paints itself under a theme; nothing where the
// theme's panels show through.
inline std::optional<QColor> opaqueGround(ThemeKind kind, bool isDark, const QPalette& windowPalette)
{
    switch (kind) {
    case ThemeKind::classic: return windowPalette.color(QPalette::Window);
    case ThemeKind::clay: return ClayPalette::base(isDark);
    case ThemeKind::pop: return PopPalette::cream(isDark);
    default: return std::nullopt;
    }
}

inline QRectF thumbnailSquare(const QRectF& frame)
{
    const double inset = ThumbnailCellLook::thumbnailInset;
    const double side = frame.width() - 2 * inset;
    return {frame.left() + inset, frame.top() + inset, side, side};
}

} // namespace ThumbnailGridPainting
