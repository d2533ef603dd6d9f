#pragma once

#include <QImage>

// The wash behind the viewer in the themes that tint it with the picture: a
// small thumbnail blurred with its edges clamped (so it stays opaque to the
// border) and its colours made livelier. Pure pixel work, for a worker.
namespace BackdropWash {

constexpr double saturationBoost = 1.3;
// The blur the wash is designed with, in points of the viewer it covers.
constexpr double blurRadiusPoints = 60;

// The blur radius in pixels of a thumbnail whose longer side `thumbnailSide`
// is stretched over a viewer whose longer side is `viewerSide` points.
double radiusFor(int thumbnailSide, double viewerSide);

// `thumbnail` blurred by a Gaussian of deviation radius / 2 (three box
// passes), edges clamped, saturation multiplied by `saturation` around each
// pixel's luma; opaque RGB32. A null image for a null input.
QImage make(const QImage& thumbnail, double radius, double saturation = saturationBoost);

} // namespace BackdropWash
