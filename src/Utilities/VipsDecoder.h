#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace vips {
class VImage;
}

// Bounded decoding through libvips: shrink-on-load, orientation applied,
// embedded colour profile converted to sRGB, never enlarged. Every failure
// (missing, truncated or corrupt file) gives nothing rather than a partial
// image. Callable from any thread.
namespace VipsDecoder {

// Longer side at most `maxPixelSize` pixels.
std::optional<QImage> decodeFile(const QString& path, int maxPixelSize);
std::optional<QImage> decodeBuffer(const QByteArray& bytes, int maxPixelSize, bool applyOrientation = true);

// An 8-bit sRGB QImage (RGB888 or RGBA8888) of a vips image; nothing when
// computing its pixels fails.
std::optional<QImage> toQImage(const vips::VImage& image);

} // namespace VipsDecoder
