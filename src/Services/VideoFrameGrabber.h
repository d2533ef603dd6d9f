#pragma once

#include "Utilities/Cancellation.h"

#include <QImage>
#include <QString>

#include <optional>

// Single frames of video files through FFmpeg, upright (the stream's rotation
// applied when it is a multiple of 90 degrees) and scaled to the display
// aspect ratio. Callable from any thread; every failure gives nothing.
namespace VideoFrameGrabber {

// The first frame at or after `seconds` (clamped to the stream), longer side
// at most `maxPixelSize` (never enlarged). `duration`, when given, receives
// the file's length in seconds (0 when unknown). Gives nothing once `token`
// is cancelled.
std::optional<QImage> frameAt(const QString& path, double seconds, int maxPixelSize, double* duration = nullptr,
                              const CancellationToken& token = CancellationToken::never());

// A representative frame: 1 s in, or 10% of the length for shorter videos.
std::optional<QImage> posterFrame(const QString& path, int maxPixelSize);

} // namespace VideoFrameGrabber
