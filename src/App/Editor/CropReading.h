#pragma once

#include <QRect>
#include <QString>

#include <optional>

// What a reader hears of the crop frame: where it stands in the file's
// pixels and, after a key, what the key moved, so a person working the
// arrows knows the edge as well as the size.
namespace CropReading {

enum class Moved { nothing, frame, rightEdge, bottomEdge };

// Without a frame, how to make one; else its size and top-left corner,
// after the moved edge's place in the file ("Right edge 920, crop 800 × 600
// at 120, 40") or that the frame moved.
QString text(const std::optional<QRect>& pixels, Moved moved);

// The edge or frame a crop key moves: the arrows move the frame, with Ctrl
// the right edge (Left, Right) or the bottom edge (Up, Down).
Moved movedBy(int dx, int dy, bool resize);

} // namespace CropReading
