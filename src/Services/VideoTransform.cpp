/*
 * Builds video display matrices: the unturned one, and a given one with quarter turns added. The
 * turn is multiplied in as doubles, the picture's four corners are mapped to find how far it left
 * the origin, and only then are the results rounded back to fixed point.
 */
#include "Services/VideoTransform.h"

#include <algorithm>
#include <cmath>

namespace VideoTransform {

namespace {

constexpr double kOne = 65536.0; // 1.0 in 16.16

std::int32_t fixed(double value)
{
    return std::int32_t(std::lround(value * kOne));
}

} // namespace

DisplayMatrix identity()
{
    return {1 << 16, 0, 0, 0, 1 << 16, 0, 0, 0, 1 << 30};
}

DisplayMatrix compose(const std::optional<DisplayMatrix>& matrix, int width, int height, int turns)
{
    const DisplayMatrix source = matrix.value_or(identity());
    // Masking, unlike %, gives 0 to 3 for negative turns too, so q can index both tables.
    const int q = turns & 3;
    if (q == 0)
        return source;
    // The quarter turn's cosine and sine, exact.
    static constexpr int kCos[4] = {1, 0, -1, 0};
    static constexpr int kSin[4] = {0, 1, 0, -1};
    const double cosine = kCos[q], sine = kSin[q];

    const double a = source[0] / kOne, b = source[1] / kOne;
    const double c = source[3] / kOne, d = source[4] / kOne;
    const double x = source[6] / kOne, y = source[7] / kOne;
    // The source's mapping, then the turn (cos, sin, -sin, cos).
    const double ma = a * cosine - b * sine, mb = a * sine + b * cosine;
    const double mc = c * cosine - d * sine, md = c * sine + d * cosine;
    const double mx = x * cosine - y * sine, my = x * sine + y * cosine;

    double minX = 0, minY = 0;
    bool first = true;
    // One turn of an unturned 1920×1080 picture maps (p, q) to (-q, p): x runs from -1080 to 0, so
    // minX is -1080 and the final x is 1080.
    for (const auto& [p, qy] : {std::pair{0.0, 0.0}, {double(width), 0.0}, {0.0, double(height)},
                                {double(width), double(height)}}) {
        const double px = ma * p + mc * qy + mx, py = mb * p + md * qy + my;
        minX = first ? px : std::min(minX, px);
        minY = first ? py : std::min(minY, py);
        first = false;
    }
    // Starting from the source carries u, v and w over unchanged.
    DisplayMatrix out = source;
    out[0] = fixed(ma);
    out[1] = fixed(mb);
    out[3] = fixed(mc);
    out[4] = fixed(md);
    out[6] = fixed(mx - minX);
    out[7] = fixed(my - minY);
    return out;
}

} // namespace VideoTransform
