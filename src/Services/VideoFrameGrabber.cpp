/*
 * Turns a video path and a time into one upright picture. Both public functions go through grab(),
 * which opens the file, picks a video stream, converts seconds to stream ticks, lets
 * VideoFrameReader decode the frame and VideoFrameImage make the QImage. A step that fails ends
 * the call with nothing, and no state is kept between calls.
 */
#include "Services/VideoFrameGrabber.h"

#include "Services/MediaInput.h"
#include "Services/VideoFrameImage.h"
#include "Services/VideoFrameReader.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <chrono>

namespace VideoFrameGrabber {

namespace {

// Broken or endless inputs must not hold a thumbnail worker for long.
constexpr auto kDeadline = std::chrono::seconds(10);
constexpr int kMaxPackets = 2000;

std::optional<QImage> grab(const QString& path, std::optional<double> seconds, int maxPixelSize, double* duration,
                           const CancellationToken& token)
{
    if (maxPixelSize < 1)
        return std::nullopt;
    MediaInput::Options options;
    options.containers = MediaInput::Containers::thumbnails;
    options.deadline = kDeadline;
    options.token = token;
    MediaInput input = MediaInput::open(path, options);
    if (!input.isOpen())
        return std::nullopt;
    AVFormatContext* format = input.format();
    const int streamIndex = input.bestVideoStream();
    if (streamIndex < 0)
        return std::nullopt;
    AVStream* stream = format->streams[streamIndex];
    // Written before decoding, so the caller gets the length even when no frame can be decoded; it
    // stays untouched when opening fails.
    if (duration)
        *duration = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;

    double target = 0;
    if (seconds) {
        target = std::max(0.0, *seconds);
    } else {
        // A 4 s clip gives 0.4 s and a 60 s clip 1 s; an unknown length gives 0.
        const double length = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
        target = length > 0 ? std::min(1.0, length * 0.1) : 0;
    }
    if (format->duration > 0)
        target = std::min(target, double(format->duration) / AV_TIME_BASE);
    // Stays unset for a target of 0, which makes decode() take the first frame without seeking.
    // Otherwise stream ticks: 1 s at a 1/90000 time base is 90000, and a start_time of 3000 makes
    // it 93000.
    int64_t targetPts = AV_NOPTS_VALUE;
    if (target > 0 && stream->time_base.num > 0) {
        targetPts = int64_t(target / av_q2d(stream->time_base));
        if (stream->start_time != AV_NOPTS_VALUE)
            targetPts += stream->start_time;
    }
    auto decoded = VideoFrameReader::decode(input, streamIndex, targetPts, VideoFrameReader::Pick::firstAtOrAfter,
                                            kMaxPackets);
    if (!decoded)
        return std::nullopt;
    const AVRational sar = av_guess_sample_aspect_ratio(format, stream, nullptr);
    return VideoFrameImage::toImage(decoded->frame.get(), sar,
                                    VideoOrientation::from(MediaInput::displayMatrix(stream)), maxPixelSize);
}

} // namespace

std::optional<QImage> frameAt(const QString& path, double seconds, int maxPixelSize, double* duration,
                              const CancellationToken& token)
{
    return grab(path, seconds, maxPixelSize, duration, token);
}

std::optional<QImage> posterFrame(const QString& path, int maxPixelSize)
{
    // There is no token to cancel here, so only the deadline and the packet limit bound the read.
    return grab(path, std::nullopt, maxPixelSize, nullptr, CancellationToken::never());
}

} // namespace VideoFrameGrabber
