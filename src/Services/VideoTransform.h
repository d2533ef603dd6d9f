#pragma once

#include <array>
#include <cstdint>
#include <optional>

// A video's display matrix as containers store it: nine 32-bit values
// (a, b, u, c, d, v, x, y, w), a b c d x y in 16.16 fixed point and u v w in
// 2.30. A point (p, q) of the coded picture shows at
// (a·p + c·q + x, b·p + d·q + y), y pointing down.
using DisplayMatrix = std::array<std::int32_t, 9>;

namespace VideoTransform {

// The matrix that shows nothing turned.
DisplayMatrix identity();

// `matrix` (identity when absent) followed by `turns` quarter turns
// clockwise (only turns mod 4 counts: -1 is 3, 4 is 0), then moved so the
// turned w×h picture starts at the origin. Zero turns give the matrix back
// unchanged. One turn of an unturned 1920×1080 picture gives
// (0, 1, -1, 0, 1080, 0).
DisplayMatrix compose(const std::optional<DisplayMatrix>& matrix, int width, int height, int turns);

} // namespace VideoTransform
