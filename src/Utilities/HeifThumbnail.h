#pragma once

#include "Utilities/ImageInput.h"

#include <QSize>

#include <optional>
#include <vips/vips8>

// A small picture of a HEIF file, made with libheif directly. A large
// picture is made from its YCbCr planes: they are shrunk first and only the
// small result is turned into RGB, so neither libheif's full-size RGB picture
// nor its conversion is ever made (a sixth less memory and work per
// 12-megapixel photo than libvips' loader). An embedded thumbnail image
// larger than asked for stands in for the picture, as in libvips' thumbnail.
// Pictures are decoded by the threaded HEVC decoder (HevcDecoder), which
// only these decodes name; those shrunk from the planes skip its in-loop
// filters.
namespace HeifThumbnail {

enum class Way {
    embeddedThumbnail, // the file's thumbnail image, decoded to RGB
    planes,            // the picture's planes, shrunk before conversion
    libvips,           // none of these: libvips' own thumbnail does it
};

struct Plan {
    Way way = Way::libvips;
    QSize decoded; // the size of the picture decoded
};

// The way `decode` would take, from the file's structure alone. libvips
// takes pictures with alpha or more than 8 bits and ones less than twice
// the size asked for (or files libheif cannot read).
Plan plan(const ImageInput& input, int maxPixelSize);

// Turned as the file says, 8-bit sRGB-tagged RGB (with the file's colour
// profile attached for the caller to apply) whose longer side is
// `maxPixelSize`. Nothing when libvips is to do it: as `plan` says, or for
// colours described other than by a standard matrix, or when decoding fails.
std::optional<vips::VImage> decode(const ImageInput& input, int maxPixelSize);

// Bytes a decode from the planes of a `width` x `height` picture holds at
// its peak, but for the few MiB every decode holds.
qint64 estimatedBytes(int width, int height);

} // namespace HeifThumbnail
