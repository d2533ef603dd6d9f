/*
 * Opens a video through MediaInput and turns it into plain values that a test can compare.
 * VideoProbe::of() fills the fields in stages and may return after each: a file that does not open
 * leaves the defaults, one without a video stream has only its duration and stream counts, and
 * with decode off the lists of lumas and times stay empty. Otherwise it decodes the first video
 * stream to its end.
 */
#pragma once

#include "Services/MediaInput.h"

#include <QList>
#include <QSize>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <optional>

// What a written video holds, read back as a player would.
struct VideoProbe {
    bool opened = false;
    double duration = 0; // seconds, as the container says
    int videoStreams = 0;
    int audioStreams = 0;
    QSize size;
    QByteArray codecTag;
    std::optional<DisplayMatrix> matrix;
    QList<int> lumas;        // the centre luma of each frame shown, in order
    QList<double> frameTimes; // their times in seconds from the container's start

    static VideoProbe of(const QString& path, bool decode = true)
    {
        VideoProbe probe;
        MediaInput input = MediaInput::open(path);
        if (!input.isOpen())
            return probe;
        probe.opened = true;
        AVFormatContext* format = input.format();
        // FFmpeg counts this in microseconds, so 2000000 becomes 2.0; an unknown duration is
        // negative and becomes 0.
        probe.duration = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const auto type = format->streams[i]->codecpar->codec_type;
            probe.videoStreams += type == AVMEDIA_TYPE_VIDEO ? 1 : 0;
            probe.audioStreams += type == AVMEDIA_TYPE_AUDIO ? 1 : 0;
        }
        const int index = input.firstVideoStream();
        if (index < 0)
            return probe;
        AVStream* stream = format->streams[index];
        probe.size = QSize(stream->codecpar->width, stream->codecpar->height);
        const uint32_t tag = stream->codecpar->codec_tag;
        // The tag's bytes are taken in memory order, which on a little-endian machine gives its
        // characters in reading order, such as "avc1".
        probe.codecTag = QByteArray(reinterpret_cast<const char*>(&tag), 4);
        probe.matrix = MediaInput::displayMatrix(stream);
        if (!decode)
            return probe;
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, stream->codecpar);
        avcodec_open2(decoder, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        const double origin = input.startSeconds();
        auto drain = [&] {
            while (avcodec_receive_frame(decoder, frame) == 0) {
                // Rows are linesize bytes apart, which may exceed the width: at 640 by 480 with a
                // linesize of 704 the offset is 704 * 240 + 320 = 169280. This takes one byte per
                // sample, as in 8-bit planar formats.
                probe.lumas << frame->data[0][frame->linesize[0] * (frame->height / 2) + frame->width / 2];
                probe.frameTimes << double(frame->best_effort_timestamp) * av_q2d(stream->time_base) - origin;
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index)
                avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
            drain();
        }
        // A null packet tells the decoder that the input has ended, so it releases the frames it
        // still holds back for reordering; without it the last ones could be missing from the
        // lists.
        avcodec_send_packet(decoder, nullptr);
        drain();
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        return probe;
    }
};
