#pragma once

#include "Services/MediaInput.h"

#include <cstdint>
#include <memory>
#include <optional>

extern "C" {
#include <libavutil/frame.h>
}

// One decoded frame of a video stream near a time: seeks to the key frame at
// or before it and decodes forward. Reads stop when the input's token is
// cancelled.
namespace VideoFrameReader {

enum class Pick {
    firstAtOrAfter, // the first frame shown at or after the time (posters)
    lastAtOrBefore, // the frame on screen at the time (captures)
};

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

struct Decoded {
    std::unique_ptr<AVFrame, FrameDeleter> frame;
    int64_t pts = 0; // in the stream's time base; AV_NOPTS_VALUE when unknown
};

// The frame of stream `streamIndex` for `targetPts` (stream time base;
// AV_NOPTS_VALUE takes the first frame). Before the first frame, the first
// frame; past the last, the last. At most `maxPackets` packets per pass when
// positive. Nothing when cancelled, undecodable or empty.
std::optional<Decoded> decode(MediaInput& input, int streamIndex, int64_t targetPts, Pick pick, int maxPackets = 0);

} // namespace VideoFrameReader
