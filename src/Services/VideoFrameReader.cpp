/*
 * Finds one frame near a timestamp by seeking to a key frame and decoding forward. decode() opens
 * one decoder and runs passes over the input with it, each pass starting where the last seek left
 * the demuxer. A pass that began past the target is repeated from further back, and finally from
 * the start of the file. The input's read position is moved by all this and not restored.
 */
#include "Services/VideoFrameReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace VideoFrameReader {

namespace {

struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

using Frame = std::unique_ptr<AVFrame, FrameDeleter>;

Frame newFrame()
{
    // May be null when memory runs out; both callers check.
    return Frame(av_frame_alloc());
}

} // namespace

std::optional<Decoded> decode(MediaInput& input, int streamIndex, int64_t targetPts, Pick pick, int maxPackets)
{
    AVFormatContext* format = input.format();
    if (!format || streamIndex < 0 || unsigned(streamIndex) >= format->nb_streams)
        return std::nullopt;
    AVStream* stream = format->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec || !MediaInput::withinLimits(stream))
        return std::nullopt;
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return std::nullopt;
    decoder->thread_count = 0; // as many as the codec likes
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::nullopt;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!packet)
        return std::nullopt;

    // One pass from where the demuxer stands, from its first key frame on
    // (a timestamp seek may land inside a group of pictures). `early` tells
    // that this key frame already lay past the target.
    auto pass = [&](bool fromKey, bool& early) -> std::optional<Decoded> {
        // The decoder is shared by the passes. Without the flush, one that was drained at the end
        // of an earlier pass would take no more packets, and old reference frames would mix with
        // the new position.
        avcodec_flush_buffers(decoder.get());
        early = false;
        bool keySeen = !fromKey;
        Frame kept;
        int64_t keptPts = AV_NOPTS_VALUE;
        Frame frame = newFrame();
        if (!frame)
            return std::nullopt;
        // True once the answer is known.
        auto take = [&]() -> bool {
            // One packet may yield no frame or several, so the decoder is emptied after each one.
            while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
                const int64_t pts = frame->best_effort_timestamp;
                const bool after = targetPts != AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE && pts > targetPts;
                // A frame without a timestamp counts as a match for firstAtOrAfter, but never as
                // past the target, so lastAtOrBefore keeps it and reads on.
                const bool atOrAfter = targetPts == AV_NOPTS_VALUE || pts == AV_NOPTS_VALUE || pts >= targetPts;
                // With target 100 and frames at 80 and 120, firstAtOrAfter replaces 80 with 120,
                // while lastAtOrBefore sees 120 and stays with 80. If 120 is the very first frame,
                // lastAtOrBefore takes it for want of an earlier one.
                if (pick == Pick::firstAtOrAfter ? atOrAfter : after) {
                    if (pick == Pick::firstAtOrAfter || !kept) {
                        kept = std::move(frame);
                        keptPts = pts;
                    }
                    return true;
                }
                // Remembered for both picks: when the stream ends before the target, this last
                // frame is the answer.
                kept = std::move(frame);
                keptPts = pts;
                frame = newFrame();
                if (!frame)
                    return true;
            }
            return false;
        };
        int packets = 0;
        bool done = false;
        // Packets of other streams count towards the limit too, so a file with little video in it
        // still ends.
        while (!done && (maxPackets <= 0 || packets++ < maxPackets)) {
            const int read = av_read_frame(format, packet.get());
            if (read < 0) {
                if (read == AVERROR_EXIT)
                    return std::nullopt; // cancelled or late
                break;
            }
            if (packet->stream_index != streamIndex) {
                av_packet_unref(packet.get());
                continue;
            }
            if (!keySeen) {
                // Packets before the first key frame depend on pictures the decoder has not seen.
                if (!(packet->flags & AV_PKT_FLAG_KEY)) {
                    av_packet_unref(packet.get());
                    continue;
                }
                keySeen = true;
                early = targetPts != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE && packet->pts > targetPts;
            }
            const int sent = avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN))
                continue; // a damaged packet; later ones may still decode
            done = take();
        }
        if (!done) {
            // An empty packet starts draining: frames held back for reordering come out now, and
            // the wanted one may be among them. This also runs when the packet limit was reached.
            avcodec_send_packet(decoder.get(), nullptr);
            take();
        }
        if (!kept)
            return std::nullopt;
        return Decoded{std::move(kept), keptPts};
    };

    bool early = false;
    // Without a target nothing is sought; the pass reads from the demuxer's current position.
    if (targetPts == AV_NOPTS_VALUE)
        return pass(false, early);
    std::optional<Decoded> found;
    // Seeks ever further back while the key frame found lies past the target.
    const double tick = av_q2d(stream->time_base);
    for (const double lead : {0.0, 2.0, 10.0, 60.0}) {
        // The lead is in seconds: 2 s at a 1/90000 time base seeks 180000 ticks before the target.
        // The target itself does not change.
        const int64_t at = targetPts - (tick > 0 ? int64_t(lead / tick) : 0);
        // Going back this far reaches the start of the stream, which the rewind below covers.
        if (stream->start_time != AV_NOPTS_VALUE && at <= stream->start_time && lead > 0)
            break;
        if (av_seek_frame(format, streamIndex, at, AVSEEK_FLAG_BACKWARD) < 0)
            break;
        found = pass(true, early);
        // An early result is only held as a fallback, since frames nearer the target may lie
        // before its key frame.
        if (found && !early)
            return found;
    }
    // The seek landed past the only key frames (a stream with one key frame,
    // say) or the container cannot seek: from the start instead.
    const bool rewound = !(format->iformat->flags & AVFMT_NO_BYTE_SEEK)
                             ? av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) >= 0
                             : av_seek_frame(format, streamIndex,
                                             stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0,
                                             AVSEEK_FLAG_BACKWARD)
                                   >= 0;
    if (!rewound)
        return found;
    // Starts with the first packet, key frame or not. If even this gives no frame, the result of
    // the last seek stands.
    if (auto again = pass(false, early))
        return again;
    return found;
}

} // namespace VideoFrameReader
