#pragma once

#include "Editing/EditSaveResult.h"
#include "Utilities/Cancellation.h"

#include <QString>

#include <atomic>
#include <optional>

// Copies and frames of a video written beside it: a trimmed and/or turned
// copy without re-encoding, and the frame at a time as a JPEG file. Every
// file goes to a hidden temporary beside the source first and takes the
// first free name only when whole; a failure or cancel leaves nothing
// behind and the source as it was. Stateless; call off the main thread.
namespace VideoExporter {

// A range in seconds on the player's clock (0 = the first frame shown,
// whatever the container's start time).
struct TimeRange {
    double start = 0;
    double end = 0;
};

// The muxer and the file extension for a source: "mp4" for .mp4, "ipod"
// with "m4v" for .m4v, "mov" for anything else (lower-cased comparison).
struct OutputType {
    QString muxer;
    QString extension;
    friend bool operator==(const OutputType&, const OutputType&) = default;
};
OutputType outputType(const QString& source);

// "name<suffix>.<ext>" beside the source ("a-剪辑.mp4", "a-trimmed.mp4"), then
// "name<suffix> (2).<ext>"… for n = 0, 1, 2…; the stem fitted to 255 bytes.
QString exportName(const QString& source, const QString& suffix, int n);

// Writes the range (whole video when absent) of the first video stream and
// every audio stream, turned by `quarterTurns` clockwise quarter turns
// (only mod 4 counts), without re-encoding. The copy starts at the key frame
// at or before the range's start and hides the frames before it with an edit
// list. `progress` goes from 0 towards 1 (muxed time over the range) from
// the working thread. `suffix` is the localized "剪辑" or "旋转".
EditSaveResult exportVideo(const QString& source, std::optional<TimeRange> range, int quarterTurns,
                           const QString& suffix, std::atomic<double>& progress, const CancellationToken& token);

// Saves the last frame shown at or before `seconds` (player's clock) as a
// JPEG (quality 92, no metadata) named "name 截帧 mm-ss-mmm.jpg" by the
// frame's own time, upright by the stream's matrix and then turned by
// `quarterTurns` as the preview shows it.
EditSaveResult captureFrame(const QString& source, double seconds, int quarterTurns,
                            const CancellationToken& token);

// "mm-ss-mmm" of a frame time: minutes not capped at 59, milliseconds
// truncated; negative or undefined times give "00-00-000".
QString frameStamp(double seconds);

// "name 截帧 <stamp>.jpg", then "name 截帧 <stamp> (2).jpg"… for n = 0, 1, 2….
QString captureName(const QString& source, double seconds, int n);

} // namespace VideoExporter
