#include "Services/VideoFrameGrabber.h"

#include "Platform/ReadOnlyFile.h"
#include "Utilities/InputLimits.h"

#include <QTransform>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace VideoFrameGrabber {

namespace {

// Broken or endless inputs must not hold a thumbnail worker for long.
constexpr auto kDeadline = std::chrono::seconds(10);
constexpr int kMaxPackets = 2000;
constexpr int kIoBufferBytes = 64 * 1024;

// Containers of the video formats we list. Playlists, concat scripts and
// image sequences are not among them: they would open other files or the
// network on the file's say-so.
constexpr const char* kContainerAllowList = "mov,mp4,m4a,3gp,3g2,mj2,mpegts,mpeg,mpegvideo,matroska,webm,avi";

struct FormatDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};

// Reads of our own descriptor: FFmpeg never sees the file's name.
struct DescriptorReader {
    const ReadOnlyFile* file = nullptr;
    int64_t position = 0;
};

int readPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* reader = static_cast<DescriptorReader*>(opaque);
    ssize_t got = -1;
    do {
        got = ::pread(reader->file->descriptor(), buffer, size_t(size), off_t(reader->position));
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return AVERROR(errno);
    if (got == 0)
        return AVERROR_EOF;
    reader->position += got;
    return int(got);
}

int64_t seekTo(void* opaque, int64_t offset, int whence)
{
    auto* reader = static_cast<DescriptorReader*>(opaque);
    const int64_t size = reader->file->size();
    int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = reader->position + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0)
        return AVERROR(EINVAL);
    reader->position = target;
    return target;
}

struct IoDeleter {
    void operator()(AVIOContext* io) const
    {
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

// Nested inputs (a playlist's entries, a concat script's files) are refused.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

int interruptAfterDeadline(void* opaque)
{
    const auto* deadline = static_cast<const std::chrono::steady_clock::time_point*>(opaque);
    return std::chrono::steady_clock::now() > *deadline ? 1 : 0;
}

// Clockwise rotation in degrees (0, 90, 180, 270) the stream asks for.
int streamRotation(const AVStream* stream)
{
    const uint8_t* matrix = nullptr;
#if LIBAVFORMAT_VERSION_MAJOR >= 61
    const AVPacketSideData* sd = av_packet_side_data_get(stream->codecpar->coded_side_data,
                                                         stream->codecpar->nb_coded_side_data,
                                                         AV_PKT_DATA_DISPLAYMATRIX);
    if (sd && sd->size >= 9 * sizeof(int32_t))
        matrix = sd->data;
#else
    size_t size = 0;
    matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (size < 9 * sizeof(int32_t))
        matrix = nullptr;
#endif
    if (!matrix)
        return 0;
    const double ccw = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(ccw))
        return 0;
    const int cw = int(std::lround(-ccw)) % 360;
    const int normalized = cw < 0 ? cw + 360 : cw;
    return normalized % 90 == 0 ? normalized : 0;
}

QSize boundedSize(QSize size, int maxPixelSize)
{
    if (size.width() <= maxPixelSize && size.height() <= maxPixelSize)
        return size;
    return size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The YUV matrix the frame was made with: its tag, else what its size says
// (HD and larger are BT.709, as encoders and players assume).
int colourMatrixOf(const AVFrame* frame)
{
    switch (frame->colorspace) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return frame->width >= 1280 || frame->height > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

// Whether the samples use the full 0–255 range: the tag, else the "J"
// formats that are full range by definition.
bool isFullRange(const AVFrame* frame)
{
    if (frame->color_range != AVCOL_RANGE_UNSPECIFIED)
        return frame->color_range == AVCOL_RANGE_JPEG;
    switch (frame->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P: return true;
    default: return false;
    }
}

// swscale assumes BT.601 and limited range unless told.
void useStreamColours(SwsContext* sws, const AVFrame* frame)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    if (!format || (format->flags & AV_PIX_FMT_FLAG_RGB) || format->nb_components < 3)
        return;
    const int* from = sws_getCoefficients(colourMatrixOf(frame));
    const int* to = sws_getCoefficients(SWS_CS_DEFAULT);
    // Brightness 0, contrast and saturation 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(sws, from, isFullRange(frame) ? 1 : 0, to, 1, 0, 1 << 16, 1 << 16);
}

std::optional<QImage> toImage(const AVFrame* frame, AVRational sampleAspect, int rotation, int maxPixelSize)
{
    if (frame->width <= 0 || frame->height <= 0)
        return std::nullopt;
    QSize display(frame->width, frame->height);
    if (sampleAspect.num > 0 && sampleAspect.den > 0 && sampleAspect.num != sampleAspect.den)
        display.setWidth(std::max(1, int(std::lround(double(frame->width) * sampleAspect.num / sampleAspect.den))));
    // Bound the upright size; the rotation below only swaps the sides.
    QSize target = boundedSize(rotation % 180 ? display.transposed() : display, maxPixelSize);
    if (rotation % 180)
        target.transpose();

    std::unique_ptr<SwsContext, SwsDeleter> sws(
        sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), target.width(), target.height(),
                       AV_PIX_FMT_RGB24, SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
    if (!sws)
        return std::nullopt;
    useStreamColours(sws.get(), frame);
    QImage image(target, QImage::Format_RGB888);
    if (image.isNull())
        return std::nullopt;
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0)
        return std::nullopt;
    if (rotation)
        image = image.transformed(QTransform().rotate(rotation));
    return image;
}

// The video stream to take frames from: never an attached picture (cover
// art), which a container may list as a video stream of its own.
int videoStreamOf(AVFormatContext* format)
{
    const int best = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (best >= 0 && !(format->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return best;
    int chosen = -1;
    int64_t largest = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* s = format->streams[i];
        if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        const int64_t area = int64_t(s->codecpar->width) * s->codecpar->height;
        if (area > largest) {
            largest = area;
            chosen = int(i);
        }
    }
    return chosen;
}

std::optional<QImage> grab(const QString& path, std::optional<double> seconds, int maxPixelSize)
{
    if (maxPixelSize < 1)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;

    const ReadOnlyFile file = ReadOnlyFile::open(path);
    if (!file.isOpen())
        return std::nullopt;
    DescriptorReader reader{&file, 0};
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (!buffer)
        return std::nullopt;
    std::unique_ptr<AVIOContext, IoDeleter> io(
        avio_alloc_context(buffer, kIoBufferBytes, 0, &reader, readPacket, nullptr, seekTo));
    if (!io) {
        av_free(buffer);
        return std::nullopt;
    }

    AVFormatContext* rawFormat = avformat_alloc_context();
    if (!rawFormat)
        return std::nullopt;
    rawFormat->pb = io.get();
    rawFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    rawFormat->io_open = refuseNestedOpen;
    rawFormat->interrupt_callback.callback = interruptAfterDeadline;
    rawFormat->interrupt_callback.opaque = const_cast<std::chrono::steady_clock::time_point*>(&deadline);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kContainerAllowList, 0);
    const int opened = avformat_open_input(&rawFormat, "", nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return std::nullopt; // frees rawFormat on failure
    // Declared after `io`, so closed before the context it reads through.
    std::unique_ptr<AVFormatContext, FormatDeleter> format(rawFormat);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return std::nullopt;

    const int streamIndex = videoStreamOf(format.get());
    if (streamIndex < 0)
        return std::nullopt;
    AVStream* stream = format->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return std::nullopt;
    // The same ceiling as pictures, from the stream header before decoding.
    const int64_t width = stream->codecpar->width, height = stream->codecpar->height;
    if (width > InputLimits::kMaxSide || height > InputLimits::kMaxSide
        || width * height > InputLimits::kMaxDecodePixels)
        return std::nullopt;

    std::unique_ptr<AVCodecContext, CodecDeleter> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return std::nullopt;
    decoder->thread_count = 0; // as many as the codec likes
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::nullopt;

    double target = 0;
    if (seconds) {
        target = std::max(0.0, *seconds);
    } else {
        const double duration = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
        target = duration > 0 ? std::min(1.0, duration * 0.1) : 0;
    }
    if (format->duration > 0)
        target = std::min(target, double(format->duration) / AV_TIME_BASE);
    int64_t targetPts = AV_NOPTS_VALUE;
    if (target > 0 && stream->time_base.num > 0) {
        targetPts = int64_t(target / av_q2d(stream->time_base));
        if (stream->start_time != AV_NOPTS_VALUE)
            targetPts += stream->start_time;
    }

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> lastFrame(av_frame_alloc());
    if (!packet || !frame || !lastFrame)
        return std::nullopt;
    bool haveLast = false;
    const AVRational sar = av_guess_sample_aspect_ratio(format.get(), stream, nullptr);
    const int rotation = streamRotation(stream);

    auto accept = [&](AVFrame* f) -> bool {
        const int64_t pts = f->best_effort_timestamp;
        return targetPts == AV_NOPTS_VALUE || pts == AV_NOPTS_VALUE || pts >= targetPts;
    };
    auto receive = [&]() -> std::optional<QImage> {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            if (accept(frame.get()))
                return toImage(frame.get(), sar, rotation, maxPixelSize);
            av_frame_unref(lastFrame.get());
            av_frame_move_ref(lastFrame.get(), frame.get());
            haveLast = true;
        }
        return std::nullopt;
    };
    // Decodes from where the demuxer stands to the first frame at or after
    // the target; at the end of the stream, the last frame decoded.
    auto decodeForward = [&]() -> std::optional<QImage> {
        avcodec_flush_buffers(decoder.get());
        haveLast = false;
        int packets = 0;
        while (packets++ < kMaxPackets && av_read_frame(format.get(), packet.get()) >= 0) {
            if (packet->stream_index == streamIndex) {
                const int sent = avcodec_send_packet(decoder.get(), packet.get());
                av_packet_unref(packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN))
                    continue; // a damaged packet; later ones may still decode
                if (auto image = receive())
                    return image;
            } else {
                av_packet_unref(packet.get());
            }
        }
        avcodec_send_packet(decoder.get(), nullptr);
        if (auto image = receive())
            return image;
        if (haveLast)
            return toImage(lastFrame.get(), sar, rotation, maxPixelSize);
        return std::nullopt;
    };

    if (targetPts == AV_NOPTS_VALUE)
        return decodeForward();
    // The nearest keyframe at or before the target, then forward to it.
    if (av_seek_frame(format.get(), streamIndex, targetPts, AVSEEK_FLAG_BACKWARD) >= 0) {
        if (auto image = decodeForward())
            return image;
    }
    // The seek landed past the only keyframes (a stream with one keyframe,
    // say) or the container cannot seek: from the start instead.
    const bool rewound = !(format->iformat->flags & AVFMT_NO_BYTE_SEEK)
                             ? av_seek_frame(format.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0
                             : av_seek_frame(format.get(), streamIndex,
                                             stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0,
                                             AVSEEK_FLAG_BACKWARD)
                                   >= 0;
    if (!rewound)
        return std::nullopt;
    return decodeForward();
}

} // namespace

std::optional<QImage> frameAt(const QString& path, double seconds, int maxPixelSize)
{
    return grab(path, seconds, maxPixelSize);
}

std::optional<QImage> posterFrame(const QString& path, int maxPixelSize)
{
    return grab(path, std::nullopt, maxPixelSize);
}

} // namespace VideoFrameGrabber
