/*
 * Re-encodes a video as H.264 or HEVC with AAC sound into an MP4 beside its source. compress()
 * opens the input and sets up the codecs before any output exists, then fills a temporary file:
 * the pump gives packets to the tracks, which decode, convert and encode them, and encodeAndWrite
 * hands the results back to the pump for writing. A null packet tells a track to drain. The tracks
 * share one WriteState, read after the pump has run, and a finished temporary gets its final name
 * last.
 */
#include "Services/VideoCompressor.h"

#include "Editing/EditedFileWriter.h"
#include "Platform/PosixFile.h"
#include "Services/MediaInput.h"
#include "Services/MediaOutput.h"
#include "Services/PartialOutputs.h"
#include "Services/VideoCompressor+Pump.h"
#include "Utilities/Localization.h"
#include "Utilities/SystemErrorText.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QObject>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VideoCompressor {

namespace {

// FFmpeg's free functions that take a pointer's address null it as well. Here that nulls the
// parameter's copy, which is enough because unique_ptr drops its own pointer.
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// Sound timestamps are counted in units of 1/kAudioRate, one per sample, so a pts of 44100 stands
// at one second.
constexpr int kAudioRate = 44100;
constexpr std::int64_t kAudioBitrate = 128000;

QString loadFailed()
{
    return Localization::text("系统打不开这个视频（编码不支持，或扩展名和实际格式不符、文件已损坏）");
}

QString unknownReason()
{
    return Localization::text("未知原因");
}

CompressError readError(const QString& detail)
{
    return {CompressError::cannotRead, detail};
}

CompressError writeError(const QString& detail)
{
    return {CompressError::cannotWrite, detail};
}

// A known errno gives the system's text. The fallback is translated here, so callers pass it
// untranslated.
CompressError writeError(int systemError, const char* fallback)
{
    return writeError(systemError ? SystemErrorText::of(systemError) : Localization::text(fallback));
}

// Newest fraction to the main thread, one queued call at a time.
class ProgressRelay {
public:
    explicit ProgressRelay(const Progress& progress) : m_context(progress.context)
    {
        m_shared->report = progress.report;
    }

    // The value is stored first and a call is queued only when none is waiting, so a slow receiver
    // gets no backlog: posts of 0.1, 0.2 and 0.3 before it runs end in one report of 0.3.
    void post(double fraction)
    {
        m_shared->latest.store(fraction, std::memory_order_relaxed);
        if (!m_context || !m_shared->report || m_shared->inFlight.exchange(true))
            return;
        // The lambda holds the shared state by value, so a call still queued when the relay is
        // gone finds it alive. With the context as receiver, Qt drops the call if that object is
        // destroyed first.
        QMetaObject::invokeMethod(
            m_context,
            [shared = m_shared] {
                // Cleared before the value is read, so a post arriving in between queues another
                // call. Cleared afterwards, a value stored just after the read would wait for the
                // next post.
                shared->inFlight.store(false);
                shared->report(shared->latest.load(std::memory_order_relaxed));
            },
            Qt::QueuedConnection);
    }

    // Posted after the last report, never waited for.
    void finish()
    {
        if (!m_context || !m_shared->report)
            return;
        // Not sent through post(), which would queue nothing while a call is in flight. Qt runs
        // the queued calls of one receiver in order, so 1.0 comes after the fractions queued
        // before it.
        QMetaObject::invokeMethod(
            m_context, [shared = m_shared] { shared->report(1.0); }, Qt::QueuedConnection);
    }

private:
    struct Shared {
        std::atomic<double> latest{0};
        std::atomic_bool inFlight{false};
        std::function<void(double)> report;
    };
    // Not owned: the object has to outlive the posting done through this relay.
    QObject* m_context;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

// ---- Faststart: the muxer reads its own output back to move the index
// first. It gets a read view of the same descriptor and nothing else.

struct ReadBack {
    int fd = -1;
    // The reader's own place in the file. Reads go through pread, which leaves the descriptor's
    // offset alone, so reading back does not move the place where writing goes on.
    std::int64_t position = 0;
};

int readBackPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* r = static_cast<ReadBack*>(opaque);
    for (;;) {
        const ssize_t got = ::pread(r->fd, buffer, size_t(size), off_t(r->position));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return AVERROR(errno);
        // The end of the data has to be told as AVERROR_EOF; a read callback does not signal it
        // with 0.
        if (got == 0)
            return AVERROR_EOF;
        r->position += got;
        return int(got);
    }
}

std::int64_t readBackSeek(void* opaque, std::int64_t offset, int whence)
{
    auto* r = static_cast<ReadBack*>(opaque);
    struct stat st {};
    // AVSEEK_FORCE is a flag added to whence and is masked off first. AVSEEK_SIZE asks for the
    // size and leaves the position as it is. The size is asked anew each time because the file may
    // have grown: with 1000 bytes, SEEK_END and an offset of -100 give 900.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return ::fstat(r->fd, &st) == 0 ? std::int64_t(st.st_size) : AVERROR(errno);
    case SEEK_SET: r->position = offset; break;
    case SEEK_CUR: r->position += offset; break;
    case SEEK_END:
        if (::fstat(r->fd, &st) != 0)
            return AVERROR(errno);
        r->position = st.st_size + offset;
        break;
    default: return AVERROR(EINVAL);
    }
    return r->position;
}

// Stands in for the muxer's io_open. The context's opaque must point to the output's descriptor,
// which has to stay open until the returned context is closed.
int openReadBack(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary**)
{
    const char* own = s->url ? s->url : "";
    // Anything but reading the output's own URL is refused, so the muxer can neither open another
    // file nor get a second writer through here.
    if (flags != AVIO_FLAG_READ || std::strcmp(url ? url : "", own) != 0 || !s->opaque)
        return AVERROR(EPERM);
    constexpr int kBytes = 1 << 16;
    // Allocated with av_malloc because libavformat may replace the buffer and frees it with its
    // own allocator.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBytes));
    if (!buffer)
        return AVERROR(ENOMEM);
    // The number is copied, not duplicated with dup, so closing the read view leaves the output
    // open. The state belongs to the AVIOContext from here on and is deleted in closeReadBack.
    auto* state = new ReadBack{*static_cast<int*>(s->opaque), 0};
    *pb = avio_alloc_context(buffer, kBytes, 0, state, readBackPacket, nullptr, readBackSeek);
    // A failed avio_alloc_context has taken over neither the state nor the buffer, so both are
    // released here.
    if (!*pb) {
        delete state;
        av_free(buffer);
        return AVERROR(ENOMEM);
    }
    return 0;
}

// The counterpart of openReadBack: it takes the opaque for a ReadBack, so it must not be given a
// context made elsewhere.
int closeReadBack(AVFormatContext*, AVIOContext* pb)
{
    if (!pb)
        return 0;
    delete static_cast<ReadBack*>(pb->opaque);
    // Freed through pb->buffer, since libavformat may have swapped the buffer it was given, and
    // separately, since avio_context_free does not free it.
    av_freep(&pb->buffer);
    avio_context_free(&pb);
    return 0;
}

// ---- Metadata

void copyMetadata(AVDictionary** to, const AVDictionary* from)
{
    const AVDictionaryEntry* e = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the last one back
    // moves on to the next; null ends the walk.
    while ((e = av_dict_get(from, "", e, AV_DICT_IGNORE_SUFFIX))) {
        // These tell of the source's container and the program that wrote it, which would be
        // untrue of the new file. The comparison minds case.
        static const char* const skipped[] = {"major_brand", "minor_version", "compatible_brands", "encoder"};
        bool skip = false;
        for (const char* key : skipped)
            skip = skip || std::strcmp(e->key, key) == 0;
        if (!skip)
            av_dict_set(to, e->key, e->value, 0);
    }
}

void setDisplayMatrix(AVStream* stream, const DisplayMatrix& matrix)
{
    if (uint8_t* data = av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, sizeof matrix))
        std::memcpy(data, matrix.data(), sizeof matrix);
}

// Gives null on any failure. For the picture that ends the whole job, for a sound track it means
// the track is left out.
CodecPtr openDecoder(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecPtr c(avcodec_alloc_context3(codec));
    if (!c || avcodec_parameters_to_context(c.get(), stream->codecpar) < 0)
        return nullptr;
    // Lets the decoder read packet timestamps as time, which it needs for instance when it trims
    // samples at the start of a sound track.
    c->pkt_timebase = stream->time_base;
    // Zero lets FFmpeg choose the number of threads.
    c->thread_count = 0;
    if (avcodec_open2(c.get(), codec, nullptr) < 0)
        return nullptr;
    return c;
}

// ---- The tracks

// Shared by the tracks of one file: the writer's first failure.
struct WriteState {
    std::mutex mutex;
    // A negative FFmpeg error code, or 0 while nothing has failed. The first one is kept because
    // later failures tend to follow from it.
    int error = 0;
    void fail(int e)
    {
        std::lock_guard lock(mutex);
        if (!error)
            error = e;
    }
    int get()
    {
        std::lock_guard lock(mutex);
        return error;
    }
};

// Sends a frame (nullptr drains) and writes every packet the encoder gives.
// A drain of a long lookahead stops at a cancel.
bool encodeAndWrite(AVCodecContext* encoder, AVFrame* frame, AVStream* out, Pump& pump, WriteState& writer,
                    const CancellationToken* token = nullptr)
{
    int sent = avcodec_send_frame(encoder, frame);
    // AVERROR_EOF means the encoder has already been told to drain. That is no failure: the loop
    // below collects whatever is left.
    if (sent < 0 && sent != AVERROR_EOF) {
        writer.fail(sent);
        return false;
    }
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        writer.fail(AVERROR(ENOMEM));
        return false;
    }
    for (;;) {
        if (token && token->isCancelled())
            return false;
        const int got = avcodec_receive_packet(encoder, packet.get());
        // EAGAIN means the encoder wants more input, EOF that it is fully drained. Emptying it up
        // to this point on each call is what leaves it ready for the next frame.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return true;
        if (got < 0) {
            writer.fail(got);
            return false;
        }
        // The muxer may have chosen another time base when the header was written. With 1/25 in
        // the encoder and 1/12800 in the stream, a pts of 2 becomes 1024.
        av_packet_rescale_ts(packet.get(), encoder->time_base, out->time_base);
        packet->stream_index = out->index;
        const int wrote = pump.write(packet.get());
        // Released before the result is looked at, so the packet is empty for the next round and
        // on the failure path alike.
        av_packet_unref(packet.get());
        if (wrote < 0) {
            writer.fail(wrote);
            return false;
        }
    }
}

// The picture's way from packet to encoder. Packets go to consume() in stream order, followed by a
// null one. The decoded and scaled frames are reused, so one track must not be fed from two
// threads at once.
struct VideoTrack {
    CodecPtr decoder;
    CodecPtr encoder;
    std::unique_ptr<SwsContext, SwsFree> scaler;
    FramePtr decoded{av_frame_alloc()};
    FramePtr scaled;
    AVStream* input = nullptr;
    AVStream* output = nullptr;
    std::int64_t start = 0; // input start in the stream's time base
    // The pts last given to the encoder, counted from zero. INT64_MIN means no frame has come yet,
    // which compress() reads at the end as a video that gave no picture.
    std::int64_t lastPts = INT64_MIN;
    // In seconds; NAN when the container states no length.
    double duration = 0;

    bool encodeFrame(AVFrame* frame, Pump& pump, WriteState& writer, ProgressRelay& progress)
    {
        std::int64_t ts = frame->best_effort_timestamp;
        // A frame without a time goes one tick after the last. lastPts is counted from zero, so
        // the start is added back: start 500 and lastPts 40 give 541, which becomes pts 41 below.
        if (ts == AV_NOPTS_VALUE)
            ts = lastPts == INT64_MIN ? start : lastPts + start + 1;
        progress.post(progressFraction(double(ts - start) * av_q2d(input->time_base), duration));
        // From zero, strictly increasing: encoders refuse repeats.
        std::int64_t pts = ts - start;
        // Times of 100, 100 and 90 after the start go out as 100, 101 and 102. The first frame has
        // nothing to be compared with and keeps its time.
        if (lastPts != INT64_MIN && pts <= lastPts)
            pts = lastPts + 1;
        lastPts = pts;

        AVFrame* toEncode = frame;
        if (frame->width != encoder->width || frame->height != encoder->height || frame->format != encoder->pix_fmt) {
            // Cached: a stream whose frame size changes midway gets a new one.
            scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                              AVPixelFormat(frame->format), encoder->width, encoder->height,
                                              encoder->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
            // Made at the first frame that needs converting, then reused: the encoder's size and
            // format stay fixed, whatever the input frames do.
            if (!scaled) {
                scaled.reset(av_frame_alloc());
                if (scaled) {
                    scaled->width = encoder->width;
                    scaled->height = encoder->height;
                    scaled->format = encoder->pix_fmt;
                }
                if (!scaled || av_frame_get_buffer(scaled.get(), 0) < 0) {
                    writer.fail(AVERROR(ENOMEM));
                    return false;
                }
            }
            if (!scaler) {
                writer.fail(AVERROR(ENOMEM));
                return false;
            }
            // The encoder may still hold the previous picture in its lookahead. This gives the
            // frame a buffer of its own in that case, so that scaling does not draw over a picture
            // waiting to be encoded.
            if (av_frame_make_writable(scaled.get()) < 0) {
                writer.fail(AVERROR(ENOMEM));
                return false;
            }
            sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, scaled->data, scaled->linesize);
            // This also copies the source's pts and picture type, which is why both are set after
            // it.
            av_frame_copy_props(scaled.get(), frame);
            toEncode = scaled.get();
        }
        toEncode->pts = pts;
        // With the source's type left in place, the encoder would be told to repeat its I, P and B
        // choices. NONE leaves them to the encoder.
        toEncode->pict_type = AV_PICTURE_TYPE_NONE;
        return encodeAndWrite(encoder.get(), toEncode, output, pump, writer);
    }

    // False stops the track: after a cancel, or after a failure noted in the writer.
    bool consume(AVPacket* packet, Pump& pump, WriteState& writer, ProgressRelay& progress,
                 const CancellationToken& token)
    {
        // A packet the decoder refuses (corrupt data) is skipped.
        const int sent = avcodec_send_packet(decoder.get(), packet);
        // Only a real packet can be skipped. A null one goes on even when refused, so that the
        // encoder still gets drained.
        if (sent < 0 && packet)
            return true;
        for (;;) {
            if (token.isCancelled())
                return false;
            const int got = avcodec_receive_frame(decoder.get(), decoded.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                break;
            // A decoding error gives up the rest of this packet's frames, not the track.
            if (got < 0)
                break;
            const bool ok = encodeFrame(decoded.get(), pump, writer, progress);
            av_frame_unref(decoded.get());
            if (!ok)
                return false;
        }
        // The loop above has taken what the decoder still held, so the encoder can now be told
        // that no frame follows.
        if (!packet)
            return encodeAndWrite(encoder.get(), nullptr, output, pump, writer, &token);
        return true;
    }
};

// The sound's way from packet to encoder. Decoded frames rarely have the length the encoder wants,
// so the resampled sound collects in a FIFO and pullFrames cuts it into encoder frames. openAudio
// makes the codecs and the FIFO; the resampler waits for the first decoded frame.
struct AudioTrack {
    CodecPtr decoder;
    CodecPtr encoder;
    std::unique_ptr<SwrContext, SwrFree> resampler;
    std::unique_ptr<AVAudioFifo, FifoFree> fifo;
    FramePtr decoded{av_frame_alloc()};
    FramePtr chunk{av_frame_alloc()};
    AVStream* input = nullptr;
    AVStream* output = nullptr;
    std::int64_t start = 0;           // input start in the stream's time base
    std::int64_t nextPts = AV_NOPTS_VALUE; // in samples at 44.1 kHz
    // Scratch space for swr_convert. The samples lie in one block that starts at buffer[0], and
    // buffer itself is the array of plane pointers, hence two frees, the block first.
    uint8_t** buffer = nullptr;
    int bufferSamples = 0;

    ~AudioTrack()
    {
        if (buffer)
            av_freep(&buffer[0]);
        av_freep(&buffer);
    }

    bool ensureResampler(const AVFrame* frame)
    {
        // Built from the first decoded frame, which shows the format, rate and layout the decoder
        // really delivers.
        if (resampler)
            return true;
        AVChannelLayout in{};
        // Without a known channel order there is only a count, so the usual layout for that count
        // is taken: 2 channels become stereo, and a count of 0 is treated as mono.
        if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame->ch_layout.nb_channels > 0)
            av_channel_layout_copy(&in, &frame->ch_layout);
        else
            av_channel_layout_default(&in, std::max(1, frame->ch_layout.nb_channels));
        SwrContext* swr = nullptr;
        const int made = swr_alloc_set_opts2(&swr, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate, &in,
                                             AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        resampler.reset(swr);
        return made >= 0 && swr && swr_init(swr) >= 0;
    }

    // Encodes the full frames waiting in the FIFO. With 2500 samples and a frame size of 1024, two
    // frames go out and 452 samples stay until more arrive or all is true. A short frame is
    // accepted only as the last one, so all belongs to the drain.
    bool pullFrames(bool all, Pump& pump, WriteState& writer)
    {
        // A frame size of 0 means the encoder sets none; 1024 is used then.
        const int size = encoder->frame_size > 0 ? encoder->frame_size : 1024;
        while (av_audio_fifo_size(fifo.get()) >= size || (all && av_audio_fifo_size(fifo.get()) > 0)) {
            const int n = std::min(size, av_audio_fifo_size(fifo.get()));
            // A new buffer for each chunk, because the encoder may still refer to the last one.
            av_frame_unref(chunk.get());
            chunk->nb_samples = n;
            chunk->format = encoder->sample_fmt;
            chunk->sample_rate = encoder->sample_rate;
            av_channel_layout_copy(&chunk->ch_layout, &encoder->ch_layout);
            if (av_frame_get_buffer(chunk.get(), 0) < 0
                || av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(chunk->data), n) < n) {
                writer.fail(AVERROR(ENOMEM));
                return false;
            }
            chunk->pts = nextPts;
            // Times come from counting samples, so chunks follow without gap or overlap: 0, 1024,
            // 2048.
            nextPts += n;
            if (!encodeAndWrite(encoder.get(), chunk.get(), output, pump, writer))
                return false;
        }
        return true;
    }

    // A null frame flushes the samples the resampler holds back for its filter.
    bool resample(const AVFrame* frame)
    {
        const int in = frame ? frame->nb_samples : 0;
        // An upper bound that includes samples left inside from earlier calls; swr_convert may
        // give fewer.
        const int room = swr_get_out_samples(resampler.get(), in);
        if (room <= 0)
            return true;
        if (room > bufferSamples) {
            if (buffer)
                av_freep(&buffer[0]);
            av_freep(&buffer);
            if (av_samples_alloc_array_and_samples(&buffer, nullptr, encoder->ch_layout.nb_channels, room,
                                                   encoder->sample_fmt, 0)
                < 0)
                return false;
            bufferSamples = room;
        }
        const int made = swr_convert(resampler.get(), buffer, room, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in);
        if (made < 0)
            return false;
        return made == 0 || av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(buffer), made) == made;
    }

    bool consume(AVPacket* packet, Pump& pump, WriteState& writer, const CancellationToken& token)
    {
        // As with the picture, a refused packet is skipped, while a null one goes on to the drain.
        const int sent = avcodec_send_packet(decoder.get(), packet);
        if (sent < 0 && packet)
            return true;
        for (;;) {
            if (token.isCancelled())
                return false;
            const int got = avcodec_receive_frame(decoder.get(), decoded.get());
            if (got < 0)
                break;
            if (nextPts == AV_NOPTS_VALUE) {
                // Sound that starts late stays late against the picture.
                const std::int64_t ts = decoded->best_effort_timestamp;
                // Set once, from the first frame; after that samples are counted. With an input
                // base of 1/48000, a first frame 24000 ticks after the start begins at 22050.
                // Sound from before the start is put at 0.
                nextPts = ts == AV_NOPTS_VALUE
                              ? 0
                              : std::max<std::int64_t>(0, av_rescale_q(ts - start, input->time_base, {1, kAudioRate}));
            }
            const bool ok = ensureResampler(decoded.get()) && resample(decoded.get());
            av_frame_unref(decoded.get());
            // Sound that cannot be converted ends this track only.
            if (!ok)
                return false;
            if (!pullFrames(false, pump, writer))
                return false;
        }
        // The order follows the sound: the resampler's rest goes into the FIFO, the FIFO's rest
        // into the encoder, and the encoder is drained last. Turned round, the end of the sound
        // would be lost.
        if (!packet) {
            if (nextPts == AV_NOPTS_VALUE)
                nextPts = 0;
            // There is no resampler when not one frame was decoded.
            if (resampler && !resample(nullptr))
                return false;
            if (!pullFrames(true, pump, writer))
                return false;
            return encodeAndWrite(encoder.get(), nullptr, output, pump, writer, &token);
        }
        return true;
    }
};

// Null on any failure, so a sound track that cannot be converted costs that track and not the
// whole video.
std::unique_ptr<AudioTrack> openAudio(AVStream* stream)
{
    auto track = std::make_unique<AudioTrack>();
    track->input = stream;
    track->decoder = openDecoder(stream);
    if (!track->decoder || !track->decoded || !track->chunk)
        return nullptr;
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    if (!aac)
        return nullptr;
    track->encoder.reset(avcodec_alloc_context3(aac));
    AVCodecContext* e = track->encoder.get();
    if (!e)
        return nullptr;
    e->sample_fmt = aac->sample_fmts ? aac->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    e->sample_rate = kAudioRate;
    // Stereo for every track: the resampler spreads mono over both channels and mixes surround
    // down.
    av_channel_layout_default(&e->ch_layout, 2);
    e->bit_rate = kAudioBitrate;
    e->time_base = {1, kAudioRate};
    // MP4 keeps the codec's setup data in the track's header instead of the stream. The flag must
    // be set before the encoder is opened, which is when that data is made.
    e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e, aac, nullptr) < 0)
        return nullptr;
    // 4096 samples is a starting size; av_audio_fifo_write enlarges the FIFO when more comes in.
    track->fifo.reset(av_audio_fifo_alloc(e->sample_fmt, e->ch_layout.nb_channels, 4096));
    if (!track->fifo)
        return nullptr;
    return track;
}

} // namespace

// Blocks until the copy is placed or the job has failed. Once the temporary has been registered
// with PartialOutputs, every way out has to unregister it, and the ways out between writing and
// placing also delete it.
Outcome compress(const QString& source, const Settings& settings, const Progress& progress,
                 const CancellationToken& token)
{
    // ---- Loading
    MediaInput::Options options;
    options.token = token;
    MediaInput input = MediaInput::open(source, options);
    if (!input.isOpen()) {
        // A cancel can make the opening fail too, so it is asked about first; otherwise it would
        // be reported as an unreadable video.
        if (token.isCancelled())
            return CompressError{CompressError::cancelled, {}};
        return readError(loadFailed());
    }
    AVFormatContext* in = input.format();
    const int videoIndex = input.firstVideoStream();
    if (videoIndex < 0)
        return CompressError{CompressError::noVideoTrack, {}};
    AVStream* videoIn = in->streams[videoIndex];
    const int width = videoIn->codecpar->width;
    const int height = videoIn->codecpar->height;
    if (width <= 0 || height <= 0 || !MediaInput::withinLimits(videoIn))
        return readError(loadFailed());

    // ---- Planning
    const Size size = outputSize(width, height, settings.resolution);
    const std::int64_t rate = bitrate(settings, size, std::max<std::int64_t>(0, videoIn->codecpar->bit_rate));
    const double origin = input.startSeconds();
    // FFmpeg counts this in microseconds: 12500000 is 12.5 seconds.
    const double duration = in->duration > 0 ? double(in->duration) / AV_TIME_BASE : NAN;

    // ---- Codecs, before anything is written
    VideoTrack video;
    video.input = videoIn;
    // The one origin in seconds is turned into each stream's own ticks, which keeps picture and
    // sound in step: 0.5 seconds is 45000 at 1/90000 and 22050 at 1/44100.
    video.start = std::llround(origin / av_q2d(videoIn->time_base));
    video.duration = duration;
    video.decoder = openDecoder(videoIn);
    if (!video.decoder || !video.decoded)
        return readError(Localization::text("无法解码视频轨道"));
    const char* encoderName = settings.codec == Codec::hevc ? "libx265" : "libx264";
    const AVCodec* encoderCodec = avcodec_find_encoder_by_name(encoderName);
    const QString encoderRefused = Localization::text("编码器不支持这组设置");
    if (!encoderCodec)
        return writeError(encoderRefused);
    video.encoder.reset(avcodec_alloc_context3(encoderCodec));
    AVCodecContext* enc = video.encoder.get();
    if (!enc)
        return writeError(encoderRefused);
    AVRational fps = av_guess_frame_rate(in, videoIn, nullptr);
    // The 25 is a stand-by for rate control and key frame spacing. Frame times come from the
    // input, so a wrong guess does not change the speed.
    if (fps.num <= 0 || fps.den <= 0)
        fps = {25, 1};
    enc->width = size.width;
    enc->height = size.height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    // The input's own time base, so encodeFrame can pass its times on unscaled and unevenly spaced
    // frames keep their spacing.
    enc->time_base = videoIn->time_base;
    enc->framerate = fps;
    enc->bit_rate = rate;
    // A key frame about every two seconds, which bounds how far a seek has to decode: 29.97 frames
    // per second give 60. A very low rate such as 0.2 would round to 0, so at least 1 is used.
    enc->gop_size = std::max(1, int(std::lround(2.0 * av_q2d(fps))));
    enc->sample_aspect_ratio = videoIn->codecpar->sample_aspect_ratio;
    enc->color_range = videoIn->codecpar->color_range == AVCOL_RANGE_JPEG ? AVCOL_RANGE_MPEG
                                                                          : videoIn->codecpar->color_range;
    enc->color_primaries = videoIn->codecpar->color_primaries;
    enc->color_trc = videoIn->codecpar->color_trc;
    enc->colorspace = videoIn->codecpar->color_space;
    enc->chroma_sample_location = videoIn->codecpar->chroma_location;
    enc->thread_count = 0;
    enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* encoderOptions = nullptr;
    if (settings.codec == Codec::hevc)
        av_dict_set(&encoderOptions, "x265-params", "log-level=error", 0);
    const int opened = avcodec_open2(enc, encoderCodec, &encoderOptions);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed before the
    // result is looked at.
    av_dict_free(&encoderOptions);
    if (opened < 0)
        return writeError(encoderRefused);

    std::vector<std::unique_ptr<AudioTrack>> audio;
    // Sound tracks left out are not an error; their number goes into the result.
    int dropped = 0;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        AVStream* stream = in->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        if (auto track = openAudio(stream)) {
            track->start = std::llround(origin / av_q2d(stream->time_base));
            audio.push_back(std::move(track));
        } else {
            ++dropped;
        }
    }

    struct stat sourceStat {};
    // Taken from the open descriptor, not the path, so it describes the very file being read. It
    // is compared with the path again before the copy is placed.
    if (::fstat(input.file().descriptor(), &sourceStat) != 0)
        sourceStat = {};

    // ---- Writing, into a hidden temporary beside the source
    const QString folder = QFileInfo(source).absolutePath();
    ProgressRelay relay(progress);
    // The callback can hand back only a text. The typed error is kept here, so that a cancel or a
    // read error can still be told from a write error afterwards.
    std::optional<CompressError> failure;
    QString registered;
    const EditedFileWriter::Temporary temporary = EditedFileWriter::writeTemporary(
        folder, sourceStat.st_mode ? (sourceStat.st_mode & 0777) : 0644,
        [&](int fd, const QString& path) -> std::optional<QString> {
            registered = path;
            PartialOutputs::shared().add(path);
            const auto fail = [&](CompressError error) -> std::optional<QString> {
                failure = std::move(error);
                return failure->errorDescription();
            };
            auto output = MediaOutput::create(fd, "mp4");
            if (!output)
                return fail(writeError(unknownReason()));
            AVFormatContext* out = output->format();
            // The context keeps a pointer to this variable, and openReadBack reads it when the
            // index is moved to the front. It therefore has to live past finish().
            int descriptor = fd;
            out->opaque = &descriptor;
            out->io_open = openReadBack;
            out->io_close2 = closeReadBack;
            copyMetadata(&out->metadata, in->metadata);

            video.output = output->addStream();
            if (!video.output || avcodec_parameters_from_context(video.output->codecpar, enc) < 0)
                return fail(writeError(encoderRefused));
            // The mp4 muxer would otherwise choose hev1, which some players refuse; hvc1 says the
            // parameter sets are in the track's header.
            if (settings.codec == Codec::hevc)
                video.output->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
            // A wish only: the muxer may change it in writeHeader, which is why encodeAndWrite
            // rescales each packet.
            video.output->time_base = enc->time_base;
            video.output->avg_frame_rate = fps;
            video.output->sample_aspect_ratio = enc->sample_aspect_ratio;
            copyMetadata(&video.output->metadata, videoIn->metadata);
            // Turned by its matrix as the source is; the pixels never are.
            if (const auto matrix = MediaInput::displayMatrix(videoIn))
                setDisplayMatrix(video.output, *matrix);
            for (auto& track : audio) {
                track->output = output->addStream();
                if (!track->output || avcodec_parameters_from_context(track->output->codecpar, track->encoder.get()) < 0)
                    return fail(writeError(unknownReason()));
                track->output->time_base = track->encoder->time_base;
                copyMetadata(&track->output->metadata, track->input->metadata);
            }
            AVDictionary* muxerOptions = nullptr;
            // faststart moves the index before the media data, so playback can begin without
            // reading to the end. use_metadata_tags keeps metadata keys that plain MP4 output
            // would leave out.
            av_dict_set(&muxerOptions, "movflags", "+faststart+use_metadata_tags", 0);
            const int header = output->writeHeader(&muxerOptions);
            av_dict_free(&muxerOptions);
            if (header < 0)
                return fail(writeError(output->systemError(), TEXT_NOOP("未知原因")));

            Pump pump(in, *output, token);
            WriteState writer;
            // The callbacks hold the pump, the writer and the relay by reference, so run() has to
            // return before any of these goes.
            std::vector<Pump::Track> tracks;
            tracks.push_back({videoIndex, "video", [&](AVPacket* packet) {
                                  return video.consume(packet, pump, writer, relay, token);
                              }});
            for (size_t i = 0; i < audio.size(); ++i) {
                // Refers to the object behind the unique_ptr, not to a loop variable, so the
                // callback's reference stays good after this round.
                AudioTrack& track = *audio[i];
                tracks.push_back({track.input->index, "audio" + std::to_string(i),
                                  [&](AVPacket* packet) { return track.consume(packet, pump, writer, token); }});
            }
            pump.run(tracks);

            // Asked before the errors, because a cancel also cuts reads and tracks short and would
            // otherwise look like a failure.
            if (pump.cancelled() || token.isCancelled())
                return fail({CompressError::cancelled, {}});
            if (const int error = pump.readError()) {
                // System errors are small negative numbers, FFmpeg's own codes large ones: -5 is
                // EIO and gets the system's text, while AVERROR_INVALIDDATA, -1094995529, gets the
                // general message.
                if (error < 0 && error > -4096 && error != AVERROR(EAGAIN))
                    return fail(readError(SystemErrorText::of(AVUNERROR(error))));
                return fail(readError(Localization::text("解码失败")));
            }
            // Not one picture decoded: an empty copy is no result.
            if (video.lastPts == INT64_MIN)
                return fail(readError(Localization::text("解码失败")));
            if (writer.get() < 0 || output->systemError())
                return fail(writeError(output->systemError(), TEXT_NOOP("编码失败")));
            // Writes the index and moves it to the front. The file cannot be played before this
            // has succeeded.
            if (output->finish() < 0)
                return fail(writeError(output->systemError(), TEXT_NOOP("编码失败")));
            return std::nullopt;
        });
    // The path is empty when the callback was not reached, and then there is nothing to take off
    // the list.
    const auto unregister = [&] {
        if (!registered.isEmpty())
            PartialOutputs::shared().remove(registered);
    };
    if (temporary.error) {
        unregister();
        // The callback's own error comes first; without one, making the temporary itself went
        // wrong.
        if (failure)
            return *failure;
        return writeError(temporary.systemError ? SystemErrorText::of(temporary.systemError) : *temporary.error);
    }
    const QByteArray temporaryName = PosixFile::encoded(temporary.path);
    // A source removed or replaced meanwhile gets no copy.
    struct stat now {};
    // Device and inode tell whether the path still leads to the file that was read. A rename over
    // it or a delete and new file is noticed; a change of contents in place is not.
    if (PosixFile::statPath(source, &now) != 0 || now.st_dev != sourceStat.st_dev || now.st_ino != sourceStat.st_ino) {
        ::unlink(temporaryName.constData());
        unregister();
        return readError(SystemErrorText::of(ENOENT));
    }
    // A cancel after the last frame still ends as a cancel.
    if (token.isCancelled()) {
        ::unlink(temporaryName.constData());
        unregister();
        return CompressError{CompressError::cancelled, {}};
    }
    // Placed under the first free name that outputName gives for n, so an existing file is not
    // replaced.
    const EditedFileWriter::Placed placed = EditedFileWriter::placeAtFirstFreeName(
        temporary.path, folder, [&](int n) { return outputName(source, n); });
    unregister();
    if (placed.error)
        return writeError(SystemErrorText::of(placed.error));

    Result result;
    result.output = placed.path;
    // The size when the encoding began, from the fstat of the open source.
    result.inputBytes = std::int64_t(sourceStat.st_size);
    struct stat written {};
    // A size that cannot be read is given as 0; the copy is in place and the job still counts as
    // done.
    result.outputBytes = PosixFile::statPath(placed.path, &written) == 0 ? std::int64_t(written.st_size) : 0;
    result.droppedAudioTracks = dropped;
    // Reached on success alone, so a receiver that is told 1.0 can take the copy as placed.
    relay.finish();
    return result;
}

} // namespace VideoCompressor
