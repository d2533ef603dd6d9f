#pragma once

#include "Services/VideoOrientation.h"

#include <QImage>

#include <optional>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

// Decoded video frames as pictures: the stream's colour matrix and range,
// the sample aspect ratio, then the orientation.
namespace VideoFrameImage {

// The frame as RGB, shown `orientation`'s way, its upright longer side at
// most `maxPixelSize` (never enlarged; no bound when 0).
std::optional<QImage> toImage(const AVFrame* frame, AVRational sampleAspect, const VideoOrientation& orientation,
                              int maxPixelSize = 0);

} // namespace VideoFrameImage
