#pragma once

#include "Editing/ImageAdjustments.h"

namespace vips {
class VImage;
}

// One-click enhancement: a brightness that pulls the picture's mean luma
// towards the middle, with a little more contrast and saturation.
namespace ImageEnhancer {

// The identity set when the mean cannot be measured.
ImageAdjustments suggest(const vips::VImage& image);

// The proposal for a mean colour of 8-bit values.
ImageAdjustments suggestForMean(int red, int green, int blue);

} // namespace ImageEnhancer
