/*
 * Reads a set of adjustment values in a form that tolerates non-finite numbers, and computes the
 * size of a picture after a turn. The two yes-or-no questions build on one another: the
 * rotation-only test clears the turn and asks the identity test, which compares the cleaned values
 * from effective(). The canvas size depends only on its arguments.
 */
#include "Editing/ImageAdjustments.h"

#include "Utilities/Localization.h"

#include <algorithm>
#include <cmath>

namespace {

double finiteOr(double value, double identity)
{
    return std::isfinite(value) ? value : identity;
}

} // namespace

double ImageAdjustments::totalRotation() const
{
    const double t = rotationDegrees + 90.0 * rotationQuarterTurns;
    if (!std::isfinite(t))
        return 0;
    // One quarter turn plus 300 degrees is 390 and gives 30; -450 gives -90.
    return std::fmod(t, 360.0);
}

ImageAdjustments ImageAdjustments::effective() const
{
    ImageAdjustments e = *this;
    e.rotationDegrees = finiteOr(rotationDegrees, 0);
    e.brightness = finiteOr(brightness, 0);
    e.contrast = finiteOr(contrast, 1);
    e.saturation = finiteOr(saturation, 1);
    e.hueDegrees = finiteOr(hueDegrees, 0);
    e.redBalance = finiteOr(redBalance, 0);
    e.greenBalance = finiteOr(greenBalance, 0);
    e.blueBalance = finiteOr(blueBalance, 0);
    e.gamma = finiteOr(gamma, 1);
    // Only the upper end is limited: 20 becomes 8, but an infinite value has already become 0, not
    // the cap.
    e.sharpen = std::min(finiteOr(sharpen, 0), kMaxSharpen);
    e.blur = std::min(finiteOr(blur, 0), kMaxBlur);
    return e;
}

bool ImageAdjustments::isIdentity() const
{
    const ImageAdjustments e = effective();
    // The turn is judged by its sum, so four quarter turns count as none.
    return totalRotation() == 0 && !e.flipHorizontal && !e.flipVertical && e.brightness == 0 && e.contrast == 1
        && e.saturation == 1 && e.hueDegrees == 0 && e.redBalance == 0 && e.greenBalance == 0
        && e.blueBalance == 0 && e.gamma == 1 && e.sharpen == 0 && e.blur == 0;
}

bool ImageAdjustments::isRotationOnly() const
{
    ImageAdjustments unturned = *this;
    unturned.rotationQuarterTurns = 0;
    unturned.rotationDegrees = 0;
    return totalRotation() != 0 && unturned.isIdentity();
}

QSize rotatedCanvasSize(int width, int height, double degrees, RotationCanvasMode mode)
{
    if (!std::isfinite(degrees) || std::fmod(degrees, 360.0) == 0)
        return QSize(width, height);
    const double theta = -degrees * M_PI / 180.0;
    const double cosRaw = std::cos(theta);
    const double sinRaw = std::sin(theta);
    // cos(90°) comes out near 6e-17 in floating point; snapping it to 0 keeps right angles exact.
    const double c = std::abs(cosRaw) < 1e-12 ? 0.0 : std::abs(cosRaw);
    const double s = std::abs(sinRaw) < 1e-12 ? 0.0 : std::abs(sinRaw);
    const double W = width;
    const double H = height;

    // 400 x 300 at 30° spans 496.41 x 459.81 and gives 497 x 460. The 1e-9 stops rounding noise
    // from adding a pixel.
    if (mode == RotationCanvasMode::fullCanvas)
        return QSize(int(std::ceil(c * W + s * H - 1e-9)), int(std::ceil(s * W + c * H - 1e-9)));
    // Right angles return here, which also keeps the divisions by c and s below away from zero.
    if (std::abs(cosRaw) < 1e-12)
        return QSize(height, width);
    if (std::abs(sinRaw) < 1e-12)
        return QSize(width, height);

    // The largest axis-aligned rectangle inside the turned picture.
    struct Candidate {
        double w, h;
    };
    // The first two candidates are limited by one dimension of the picture, the third by both. At
    // 45° cos2 is 0 and the third has no unique solution.
    std::vector<Candidate> candidates{{W / (2 * c), W / (2 * s)}, {H / (2 * s), H / (2 * c)}};
    const double cos2 = c * c - s * s;
    if (std::abs(cos2) > 1e-12)
        candidates.push_back({(c * W - s * H) / cos2, (c * H - s * W) / cos2});
    std::optional<Candidate> best;
    for (const Candidate& k : candidates) {
        // For 400 x 300 at 30°, the first candidate does not fit, the second is 300 x 173.2 and
        // the third 392.8 x 119.6; the second has the larger area, giving 300 x 173.
        const bool valid = k.w > 0 && k.h > 0 && c * k.w + s * k.h <= W + 1e-7 && s * k.w + c * k.h <= H + 1e-7;
        if (valid && (!best || k.w * k.h > best->w * best->h))
            best = k;
    }
    if (!best)
        return QSize(1, 1);
    return QSize(std::max(int(std::floor(best->w + 1e-9)), 1), std::max(int(std::floor(best->h + 1e-9)), 1));
}

QString title(RotationCanvasMode mode)
{
    switch (mode) {
    case RotationCanvasMode::fullCanvas: return Localization::text("保留完整画面", "choice");
    case RotationCanvasMode::cropToFill: return Localization::text("自动裁掉空白", "choice");
    }
    return {};
}
