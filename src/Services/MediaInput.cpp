/*
 * Opens a local media file with FFmpeg through its own read and seek callbacks, so the demuxer
 * gets its bytes from a descriptor that is already open. open fills a State on the heap to which
 * those callbacks point, and a token and a deadline kept there can break off long work. On failure
 * it still returns an input, with error set and no format. The stream queries read that format and
 * answer -1, 0 or nothing when it is absent.
 */
#include "Services/MediaInput.h"

#include "Utilities/InputLimits.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

constexpr int kIoBufferBytes = 64 * 1024;

// The demuxers of the containers behind the listed video extensions. Playlists,
// concat scripts and image sequences are not among them: they would open
// other files or the network on the file's say-so.
constexpr const char* kPlayableFormats = "mov,mp4,m4a,3gp,3g2,mj2,mpegts,mpeg,mpegvideo";
constexpr const char* kThumbnailFormats = "mov,mp4,m4a,3gp,3g2,mj2,mpegts,mpeg,mpegvideo,matroska,webm,avi";

// Nested inputs (a playlist's entries, a concat script's files) are refused.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

} // namespace

// FFmpeg keeps raw pointers to this object, so its address must not change. Moving a MediaInput
// moves just the pointer to it.
struct MediaInput::State {
    ReadOnlyFile file;
    // The read offset is kept here because pread neither uses nor moves the descriptor's own.
    int64_t position = 0;
    CancellationToken token = CancellationToken::never();
    std::optional<std::chrono::steady_clock::time_point> deadline;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    int error = 0;

    ~State()
    {
        // The demuxer first: it may still read through the context.
        avformat_close_input(&format);
        // FFmpeg may have replaced the buffer it was given, so the one now in the context is
        // freed. avio_context_free does not free it.
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }

    static int read(void* opaque, uint8_t* buffer, int size)
    {
        auto* state = static_cast<State*>(opaque);
        // Custom reads are not checked by FFmpeg itself.
        if (interrupted(state))
            return AVERROR_EXIT;
        ssize_t got = -1;
        do {
            got = ::pread(state->file.descriptor(), buffer, size_t(size), off_t(state->position));
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            return AVERROR(errno);
        // FFmpeg expects the end of the file as AVERROR_EOF, not as a count of 0.
        if (got == 0)
            return AVERROR_EOF;
        state->position += got;
        return int(got);
    }

    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto* state = static_cast<State*>(opaque);
        const int64_t size = state->file.size();
        int64_t target = 0;
        // AVSEEK_FORCE is a flag added to whence and would hide the real mode. AVSEEK_SIZE asks
        // for the size and leaves the position alone.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return size;
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = state->position + offset; break;
        case SEEK_END: target = size + offset; break;
        default: return AVERROR(EINVAL);
        }
        // With size 1000, SEEK_END and -200 give 800. A target past the end is accepted; the next
        // read then reports the end of the file.
        if (target < 0)
            return AVERROR(EINVAL);
        state->position = target;
        return target;
    }

    // Asked by FFmpeg during long operations, by read before each transfer and once more at the
    // end of open; 1 means stop.
    static int interrupted(void* opaque)
    {
        const auto* state = static_cast<const State*>(opaque);
        if (state->token.isCancelled())
            return 1;
        // The deadline is a fixed moment set in open and stays in force afterwards, so later reads
        // fail too once it has passed.
        return state->deadline && std::chrono::steady_clock::now() > *state->deadline ? 1 : 0;
    }
};

// These are defaulted below the definition of State because unique_ptr can destroy it only as a
// complete type.
MediaInput::MediaInput() = default;
MediaInput::MediaInput(MediaInput&&) noexcept = default;
MediaInput& MediaInput::operator=(MediaInput&&) noexcept = default;
MediaInput::~MediaInput() = default;

MediaInput MediaInput::open(const QString& path, const Options& options)
{
    MediaInput input;
    input.m_state = std::make_unique<State>();
    State& state = *input.m_state;
    state.token = options.token;
    // Zero or a negative duration means no time limit.
    if (options.deadline.count() > 0)
        state.deadline = std::chrono::steady_clock::now() + options.deadline;

    // Cleared so that a failure which sets no errno is reported as invalid data and not under a
    // stale code.
    errno = 0;
    state.file = ReadOnlyFile::open(path);
    if (!state.file.isOpen()) {
        state.error = errno ? AVERROR(errno) : AVERROR_INVALIDDATA;
        return input;
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (!buffer) {
        state.error = AVERROR(ENOMEM);
        return input;
    }
    state.io = avio_alloc_context(buffer, kIoBufferBytes, 0, &state, State::read, nullptr, State::seek);
    if (!state.io) {
        // No context owns the buffer yet, so it is freed by hand. From here on ~State releases
        // what an early return leaves behind.
        av_free(buffer);
        state.error = AVERROR(ENOMEM);
        return input;
    }
    AVFormatContext* format = avformat_alloc_context();
    if (!format) {
        state.error = AVERROR(ENOMEM);
        return input;
    }
    format->pb = state.io;
    // Tells avformat_close_input to leave pb alone, since State frees it.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = refuseNestedOpen;
    format->interrupt_callback.callback = State::interrupted;
    format->interrupt_callback.opaque = &state;
    AVDictionary* dictionary = nullptr;
    av_dict_set(&dictionary, "protocol_whitelist", "file", 0);
    av_dict_set(&dictionary, "format_whitelist", formatWhitelist(options.containers), 0);
    const int opened = avformat_open_input(&format, "", nullptr, &dictionary);
    av_dict_free(&dictionary);
    if (opened < 0) {
        state.error = opened; // the context is freed on failure
        return input;
    }
    // Stored only after success: a failed avformat_open_input has already freed the context, and
    // ~State would free it again.
    state.format = format;
    if (options.findStreamInfo) {
        // Reads some packets to fill in what the header lacks, such as picture sizes in a
        // transport stream.
        const int found = avformat_find_stream_info(format, nullptr);
        if (found < 0) {
            state.error = found;
            // Closing also sets the pointer to null, which makes isOpen false while the error
            // stays readable.
            avformat_close_input(&state.format);
            return input;
        }
    }
    // A cancellation or deadline that fell during opening counts as failure even when the FFmpeg
    // calls returned success.
    if (State::interrupted(&state)) {
        state.error = AVERROR_EXIT;
        avformat_close_input(&state.format);
    }
    return input;
}

bool MediaInput::isOpen() const
{
    return m_state && m_state->format;
}

int MediaInput::error() const
{
    // A moved-from input has no state and reports EINVAL.
    return m_state ? m_state->error : AVERROR(EINVAL);
}

AVFormatContext* MediaInput::format() const
{
    return m_state ? m_state->format : nullptr;
}

const ReadOnlyFile& MediaInput::file() const
{
    static const ReadOnlyFile none;
    return m_state ? m_state->file : none;
}

int MediaInput::firstVideoStream() const
{
    const AVFormatContext* f = format();
    if (!f)
        return -1;
    for (unsigned i = 0; i < f->nb_streams; ++i) {
        const AVStream* s = f->streams[i];
        // A stream the probe saw no picture of (a transport stream's later
        // program) cannot be shown or copied.
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)
            && s->codecpar->width > 0 && s->codecpar->height > 0)
            return int(i);
    }
    return -1;
}

std::optional<MediaInput::VideoTrack> MediaInput::firstVideoTrack() const
{
    const int index = firstVideoStream();
    if (index < 0)
        return std::nullopt;
    const AVStream* stream = format()->streams[index];
    // The size is the stored one, before the matrix is applied: a 1920x1080 stream turned by 90
    // degrees is shown as 1080x1920.
    return VideoTrack{index, QSize(stream->codecpar->width, stream->codecpar->height), displayMatrix(stream)};
}

int MediaInput::bestVideoStream() const
{
    AVFormatContext* f = format();
    if (!f)
        return -1;
    const int best = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // FFmpeg may pick embedded cover art; the search below then takes the largest real video
    // stream.
    if (best >= 0 && !(f->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return best;
    int chosen = -1;
    // Starting at -1 lets a stream of unknown size, area 0, still be chosen. Of equal areas the
    // first one wins.
    int64_t largest = -1;
    for (unsigned i = 0; i < f->nb_streams; ++i) {
        const AVStream* s = f->streams[i];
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

double MediaInput::startSeconds() const
{
    const AVFormatContext* f = format();
    if (!f || f->start_time == AV_NOPTS_VALUE)
        return 0;
    // start_time counts microseconds: 1400000 gives 1.4.
    return double(f->start_time) / AV_TIME_BASE;
}

bool MediaInput::withinLimits(const AVStream* stream)
{
    // Widened to 64 bits so that the product below cannot overflow.
    const int64_t width = stream->codecpar->width, height = stream->codecpar->height;
    return width <= InputLimits::kMaxSide && height <= InputLimits::kMaxSide
        && width * height <= InputLimits::kMaxDecodePixels;
}

std::optional<DisplayMatrix> MediaInput::displayMatrix(const AVStream* stream)
{
    const uint8_t* data = nullptr;
#if LIBAVFORMAT_VERSION_MAJOR >= 61
    // From libavformat 61 on the side data is read from the codec parameters, before that from the
    // stream.
    const AVPacketSideData* sd = av_packet_side_data_get(stream->codecpar->coded_side_data,
                                                         stream->codecpar->nb_coded_side_data,
                                                         AV_PKT_DATA_DISPLAYMATRIX);
    // A block shorter than the matrix is ignored, as the memcpy below would read past its end.
    if (sd && sd->size >= sizeof(DisplayMatrix))
        data = sd->data;
#else
    size_t size = 0;
    data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (size < sizeof(DisplayMatrix))
        data = nullptr;
#endif
    if (!data)
        return std::nullopt;
    DisplayMatrix matrix;
    // Copied out, so the result stays valid after the input is closed.
    std::memcpy(matrix.data(), data, sizeof matrix);
    return matrix;
}

const char* MediaInput::formatWhitelist(Containers containers)
{
    return containers == Containers::playable ? kPlayableFormats : kThumbnailFormats;
}
