#pragma once

#include "App/Theme/LumvexTheme.h"
#include "App/Theme/ThumbnailCellLook.h"

#include <QRectF>

// What the grid's cell pool and its painting share: the look painted, a
// tile's thumbnail square (requests scale to it, paints draw in it) and how
// far a cell's drawing reaches. Private to ThumbnailGridView's files.
namespace ThumbnailGridPainting {

// A cell's repaint covers its frame plus what a look may draw beyond it.
inline constexpr int kCellOverdraw = 4;

// Clay brings its cell style with its theme; Classic until then.
inline ThemeKind paintedKind()
{
    const ThemeKind kind = LumvexTheme::activeKind();
    return kind == ThemeKind::clay ? ThemeKind::classic : kind;
}

inline QRectF thumbnailSquare(const QRectF& frame)
{
    const double inset = ThumbnailCellLook::thumbnailInset;
    const double side = frame.width() - 2 * inset;
    return {frame.left() + inset, frame.top() + inset, side, side};
}

} // namespace ThumbnailGridPainting
