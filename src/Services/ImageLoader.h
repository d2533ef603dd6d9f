#pragma once

#include "Utilities/VipsDecoder.h"

#include <QImage>
#include <QString>

#include <optional>

// Bounded decoding of a whole image for the viewer and the editors.
namespace ImageLoader {

using CancelCheck = VipsDecoder::CancelCheck;
using PixelLayout = VipsDecoder::PixelLayout;

// The first image of the file, upright (EXIF orientation applied), longer
// side at most `maxPixelSize` and never enlarged. Camera RAW files give their
// embedded preview. Nothing for missing, truncated, non-image or refused
// files (above the pixel ceiling, frames outside their canvas), and nothing
// once `isCancelled` answers true (the pixel work stops there).
std::optional<QImage> loadFullImage(const QString& path, int maxPixelSize, const CancelCheck& isCancelled = {},
                                    PixelLayout layout = PixelLayout::Bytes);

} // namespace ImageLoader
