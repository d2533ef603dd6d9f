/*
 * Produces a blurred, more colourful copy of a small picture. radiusFor scales the designed blur
 * to the thumbnail's pixels, and make takes that radius, splits the picture into three float
 * channels, blurs each with three box passes, then adjusts saturation and packs the pixels again.
 * Staying in floats until the end avoids rounding after each pass.
 */
#include "App/Viewer/BackdropWash.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace BackdropWash {

namespace {

// Widths of three box filters whose sum approximates a Gaussian of `sigma`.
std::array<int, 3> boxesFor(double sigma)
{
    // Widths must be odd so that a box has a centre sample. For sigma 2, ideal is about 4.12, so
    // lower drops from 4 to 3 and upper is 5; m is 1.5 rounded to 2, giving boxes of 3, 3 and 5.
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i)
        sizes[i] = std::max(1, i < m ? lower : upper);
    return sizes;
}

// One box pass over a line of `count` samples `stride` apart, edges clamped.
void boxLine(const float* in, float* out, int count, int stride, int half)
{
    if (count <= 0)
        return;
    const float scale = 1.0f / float(2 * half + 1);
    // Repeats the edge sample outside the line, so the divisor stays the full width and borders do
    // not darken.
    auto at = [&](int i) { return in[std::clamp(i, 0, count - 1) * stride]; };
    float sum = 0;
    for (int i = -half; i <= half; ++i)
        sum += at(i);
    for (int i = 0; i < count; ++i) {
        out[i * stride] = sum * scale;
        // Slides the window by one sample, so the cost does not grow with its width. It rereads
        // samples already passed, so in and out must not overlap.
        sum += at(i + half + 1) - at(i - half);
    }
}

void boxBlur(std::vector<float>& channel, std::vector<float>& scratch, int width, int height, int half)
{
    // Rows go into scratch and columns come back, which leaves the result in channel.
    for (int y = 0; y < height; ++y)
        boxLine(channel.data() + size_t(y) * width, scratch.data() + size_t(y) * width, width, 1, half);
    for (int x = 0; x < width; ++x)
        boxLine(scratch.data() + x, channel.data() + x, height, width, half);
}

} // namespace

double radiusFor(int thumbnailSide, double viewerSide)
{
    // Written as a negation so that NaN is refused too. A side of 256 over 1536 points gives 60 ×
    // 256 / 1536 = 10.
    if (thumbnailSide <= 0 || !(viewerSide > 0))
        return 0;
    return blurRadiusPoints * thumbnailSide / viewerSide;
}

QImage make(const QImage& thumbnail, double radius, double saturation)
{
    if (thumbnail.isNull())
        return {};
    // Opaque from here on: a transparent thumbnail shows over black.
    const QImage source = thumbnail.convertToFormat(QImage::Format_RGB32);
    const int width = source.width(), height = source.height();
    const size_t count = size_t(width) * height;
    std::array<std::vector<float>, 3> channels;
    for (auto& c : channels)
        c.resize(count);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            channels[0][i] = float(qRed(line[x]));
            channels[1][i] = float(qGreen(line[x]));
            channels[2][i] = float(qBlue(line[x]));
        }
    }
    // A radius that is not finite counts as 0, and one below 1 skips the blur.
    const double sigma = std::isfinite(radius) ? radius / 2 : 0;
    if (sigma >= 0.5) {
        std::vector<float> scratch(count);
        for (const int box : boxesFor(sigma)) {
            for (auto& c : channels)
                boxBlur(c, scratch, width, height, (box - 1) / 2);
        }
    }
    const float s = std::isfinite(saturation) ? float(saturation) : 1.0f;
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            const float r = channels[0][i], g = channels[1][i], b = channels[2][i];
            const float luma = 0.2126f * r + 0.7152f * g + 0.0722f * b;
            // Moves each channel away from luma: with s at 1.3, a channel of 200 over a luma of
            // 100 becomes 230, while a grey stays put. The clamp matters because qRgb keeps only
            // the low 8 bits.
            auto boost = [&](float c) { return int(std::lround(std::clamp(luma + (c - luma) * s, 0.0f, 255.0f))); };
            line[x] = qRgb(boost(r), boost(g), boost(b));
        }
    }
    return out;
}

} // namespace BackdropWash
