#pragma once

#include <QRect>
#include <QString>

#include <optional>

// What a reader hears of the crop frame: where it stands in the file's
// pixels and, after a key, what the key moved, so a person working the
// arrows knows the edge as well as the size.
namespace CropReading {

// `stopped`: a key that moved nothing, the frame or edge being at the
// picture's edge already (or at its smallest).
enum class Moved { nothing, frame, rightEdge, bottomEdge, stopped };

// Without a frame, how to make one; else its size and top-left corner,
// after the moved edge's place in the file ("Right edge 920, crop 800 × 600
// at 120, 40") or that the frame moved.
QString text(const std::optional<QRect>& pixels, Moved moved);

// What the crop keys do, for a reader.
QString keys();
// The crop frame's description: `text`, after the keys when they have not
// been told yet (as it takes the focus) on a line of their own.
QString description(const std::optional<QRect>& pixels, Moved moved, bool withKeys);

// The edge or frame a crop key moved, from the frame before and after it:
// the arrows move the frame, with Ctrl the right edge (Left, Right) or the
// bottom edge (Up, Down); a frame that stayed where it was is `stopped`.
Moved movedBy(int dx, int dy, bool resize, const QRect& before, const QRect& after);

} // namespace CropReading
