/*
 * Turns a picture's mean colour into one set of adjustments. The picture is brought to sRGB unless
 * it is already RGB or grey, its band means are scaled to 0…255, and the arithmetic is then done
 * on three plain integers without touching the picture. A libvips error ends in the default
 * adjustments instead of reaching the caller.
 */
#include "Editing/ImageEnhancer.h"

#include <vips/vips8>

#include <algorithm>
#include <cmath>

namespace ImageEnhancer {

ImageAdjustments suggestForMean(int red, int green, int blue)
{
    const double luma = 0.299 * red + 0.587 * green + 0.114 * blue;
    // Half the distance from middle grey: a mean of 64 in each channel gives (0.5 - 0.251) * 0.5,
    // about 0.12.
    double brightness = (0.5 - luma / 255.0) * 0.5;
    if (brightness <= -0.25)
        brightness = -0.25;
    else if (brightness > 0.25)
        brightness = 0.25;
    ImageAdjustments a;
    a.brightness = brightness;
    a.contrast = 1.1;
    a.saturation = 1.15;
    return a;
}

ImageAdjustments suggest(const vips::VImage& input)
{
    try {
        if (input.width() < 1 || input.height() < 1)
            return {};
        vips::VImage image = input;
        if (image.interpretation() != VIPS_INTERPRETATION_sRGB && image.interpretation() != VIPS_INTERPRETATION_RGB16
            && image.interpretation() != VIPS_INTERPRETATION_B_W && image.interpretation() != VIPS_INTERPRETATION_GREY16)
            image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        const double scale = (image.format() == VIPS_FORMAT_USHORT) ? 255.0 / 65535.0 : 1.0;
        // stats: one row per band after the first (all bands); column 4 is the mean.
        const vips::VImage stats = image.stats();
        auto mean = [&](int band) {
            const int row = 1 + std::min(band, image.bands() - 1);
            const double v = stats.getpoint(4, row)[0] * scale;
            return int(std::clamp(std::lround(v), 0L, 255L));
        };
        // With one or two bands, band 0 stands for all three colours, so a second band is never
        // taken for green.
        const bool grey = image.bands() < 3;
        return suggestForMean(mean(0), mean(grey ? 0 : 1), mean(grey ? 0 : 2));
    } catch (const vips::VError&) {
        return {};
    }
}

} // namespace ImageEnhancer
