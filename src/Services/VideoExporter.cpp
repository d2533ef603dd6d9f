/*
 * Copies a video, or a time range of it, into a new file without re-encoding; a rotation changes
 * only the display matrix. exportVideo opens the source, chooses the tracks and a container that
 * takes them, and finds the key frame to start from. It then moves packets into a temporary file
 * with their times shifted so the range starts at 0. Once the output is finished, edit lists limit
 * a ranged copy to its length, and place gives the file its final name. Failures travel back as
 * display texts, and the cancellation token is checked during the search, during the copy and
 * before placing.
 */
#include "Services/VideoExporter.h"

#include "Editing/EditedFileWriter.h"
#include "Services/MediaInput.h"
#include "Services/MediaOutput.h"
#include "Services/MovieEditLists.h"
#include "Services/VideoExporter+Private.h"
#include "Services/VideoTransform.h"
#include "Utilities/DerivedName.h"
#include "Utilities/Localization.h"
#include "Utilities/SystemErrorText.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace VideoExporter {

namespace Private {

QString noVideoTrack()
{
    return Localization::text("这个文件里没有视频轨道。");
}

QString writeFailed(int error)
{
    return Localization::format("写入文件失败：%@", SystemErrorText::of(error));
}

std::optional<QString> openFailure(const MediaInput& input)
{
    if (input.isOpen())
        return std::nullopt;
    // A negated errno is a small number, while FFmpeg's own codes are large negative tags. The
    // bound of -4096 below tells them apart, since only an errno has a system text. Cancellation
    // is one of the tags and is tested first.
    const int error = input.error();
    if (error == AVERROR_EXIT)
        return Localization::text("已取消导出。");
    // The file itself could not be opened (gone, unreadable, not a file).
    if (!input.file().isOpen() && error < 0 && error > -4096)
        return SystemErrorText::of(AVUNERROR(error));
    return Localization::text("导出失败。");
}

mode_t modeOf(const MediaInput& input)
{
    // Asks the open descriptor and not the path, so the answer belongs to the file being read even
    // if the path now names another. Only the nine permission bits are passed on; set-user-ID and
    // the like are dropped.
    struct stat st {};
    if (::fstat(input.file().descriptor(), &st) != 0)
        return 0644;
    return st.st_mode & 0777;
}

EditSaveResult place(const EditedFileWriter::Temporary& temporary, const QString& source,
                     const std::function<QString(int n)>& nameFor)
{
    // The temporary was made in this same folder, so placing it does not cross file systems.
    const QString folder = QFileInfo(source).absolutePath();
    const EditedFileWriter::Placed placed = EditedFileWriter::placeAtFirstFreeName(temporary.path, folder, nameFor);
    if (placed.error)
        return EditSaveResult::failure(writeFailed(placed.error));
    return EditSaveResult::written(placed.path);
}

} // namespace Private

using namespace Private;

namespace {

struct PacketDeleter {
    // av_packet_free also releases the data the packet refers to, so an early return leaks
    // neither.
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// A stream of the source kept in the copy.
struct Kept {
    int input = -1;
    // Owned by the output's format context; valid only while that output lives.
    AVStream* output = nullptr;
    bool video = false;
    // Set when a packet reaches `end`; later packets of the track are skipped.
    bool done = false;
    int64_t offset = 0; // subtracted from every timestamp (input time base)
    int64_t end = INT64_MAX;   // first timestamp left out (input time base)
    int64_t start = INT64_MIN; // audio wholly before it is left out
};

// True only if the muxer exists and takes every codec. avformat_query_codec answers 1 for yes, 0
// for no and a negative value for unknown, and unknown counts as no.
bool supports(const char* muxer, const std::vector<AVCodecID>& codecs)
{
    const AVOutputFormat* format = av_guess_format(muxer, nullptr, nullptr);
    if (!format)
        return false;
    for (const AVCodecID codec : codecs) {
        if (avformat_query_codec(format, codec, FF_COMPLIANCE_NORMAL) != 1)
            return false;
    }
    return true;
}

void setDisplayMatrix(AVStream* stream, const DisplayMatrix& matrix)
{
#if LIBAVFORMAT_VERSION_MAJOR >= 61
    // From this version on, stream side data lives in the codec parameters. A matrix that came
    // along with the copied parameters is replaced by this one, so the stream does not carry two.
    AVPacketSideData* sd = av_packet_side_data_new(&stream->codecpar->coded_side_data,
                                                   &stream->codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX,
                                                   sizeof matrix, 0);
    if (sd)
        std::memcpy(sd->data, matrix.data(), sizeof matrix);
#else
    if (uint8_t* data = av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, sizeof matrix))
        std::memcpy(data, matrix.data(), sizeof matrix);
#endif
}

bool seekBefore(AVFormatContext* in, int videoIndex, double seconds)
{
    // At or before the container's start, going back to byte 0 reaches the first packet whatever
    // its timestamp. start_time is in microseconds, so 1.4 s is 1 400 000. Formats that forbid
    // byte seeks, or fail at one, go on to the timestamp seek.
    if (seconds <= 0 || (in->start_time != AV_NOPTS_VALUE && seconds * AV_TIME_BASE <= double(in->start_time))) {
        // From the very start.
        if (!(in->iformat->flags & AVFMT_NO_BYTE_SEEK) && av_seek_frame(in, -1, 0, AVSEEK_FLAG_BYTE) >= 0)
            return true;
    }
    const AVStream* video = in->streams[videoIndex];
    // Rounded down, and given below as the upper limit too, so the seek does not aim past the
    // requested time. The second attempt also accepts positions that are not key frames.
    const int64_t at = int64_t(std::floor(std::max(0.0, seconds) / av_q2d(video->time_base)));
    return avformat_seek_file(in, videoIndex, INT64_MIN, at, at, 0) >= 0
        || avformat_seek_file(in, videoIndex, INT64_MIN, at, at, AVSEEK_FLAG_ANY) >= 0;
}

// The last key frame at or before `fromPts` (absolute seconds `from`) and
// how far before `from` a seek must go to read it. Index-based containers
// land on it at once; transport streams seek by timestamps and may land
// after it, so the reading starts ever earlier. Without a key frame before
// the start, the first one after it.
std::optional<std::pair<int64_t, double>> findKeyFrame(AVFormatContext* in, int videoIndex, double from,
                                                       int64_t fromPts, const CancellationToken& token)
{
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!packet)
        return std::nullopt;
    // Seconds before `from` at which the reading starts; it is returned so that the caller can
    // repeat the same seek.
    double lead = 0;
    for (int attempt = 0;; ++attempt) {
        if (!seekBefore(in, videoIndex, from - lead))
            return std::nullopt;
        // Fresh for each pass, because the pass starts from another position.
        std::optional<int64_t> before, after;
        while (!token.isCancelled() && av_read_frame(in, packet.get()) >= 0) {
            // The fields are copied out first, since av_packet_unref resets the packet.
            const bool video = packet->stream_index == videoIndex;
            const bool isKey = packet->flags & AV_PKT_FLAG_KEY;
            const int64_t pts = packet->pts, dts = packet->dts;
            av_packet_unref(packet.get());
            if (!video)
                continue;
            // `before` is overwritten by each later match and ends as the last key frame not after
            // the start. `after` keeps its first match.
            if (isKey && pts != AV_NOPTS_VALUE) {
                if (pts <= fromPts)
                    before = pts;
                else if (!after)
                    after = pts;
            }
            // Decode times rise steadily where presentation times jump about, and a frame is not
            // shown before it is decoded. Once the decode time has passed the start, no later
            // packet can be a key frame at or before it. Without any key frame so far, reading
            // goes on to find one after the start.
            const int64_t order = dts != AV_NOPTS_VALUE ? dts : pts;
            if (order != AV_NOPTS_VALUE && order > fromPts && (before || after))
                break;
        }
        // A cancel also ends the loop above, possibly with a half-searched result, so it is tested
        // before the result is used.
        if (token.isCancelled())
            return std::nullopt;
        if (before)
            return std::pair{*before, lead};
        // Nothing lies before the container's start, so an earlier seek could not help.
        const bool atStart = from - lead <= 0
            || (in->start_time != AV_NOPTS_VALUE && (from - lead) * AV_TIME_BASE <= double(in->start_time));
        if (atStart || attempt >= 6) {
            if (after)
                return std::pair{*after, lead};
            return std::nullopt;
        }
        // The lead runs through 0, 1, 4, 16, 64, 256 and 1024 seconds; the seventh pass is the
        // last.
        lead = lead == 0 ? 1 : lead * 4;
    }
}

} // namespace

OutputType outputType(const QString& source)
{
    const QString extension = QFileInfo(source).suffix().toLower();
    if (extension == QLatin1String("mp4"))
        return {QStringLiteral("mp4"), QStringLiteral("mp4")};
    if (extension == QLatin1String("m4v"))
        return {QStringLiteral("ipod"), QStringLiteral("m4v")};
    // Any other extension, or none, becomes QuickTime: "clip.mts" is exported as a .mov.
    return {QStringLiteral("mov"), QStringLiteral("mov")};
}

QString exportName(const QString& source, const QString& suffix, int n)
{
    const QFileInfo info(source);
    // Free names count from " (2)": the first copy is the name itself.
    return DerivedName::candidate(info.completeBaseName(), suffix, n == 0 ? 0 : n + 1,
                                  outputType(source).extension);
}

// Without a range the whole file is copied. The progress value is reset to 0 here, follows the
// video track during the copy, and reaches 1 for certain only when the file has its final name.
EditSaveResult exportVideo(const QString& source, std::optional<TimeRange> range, int quarterTurns,
                           const QString& suffix, std::atomic<double>& progress, const CancellationToken& token)
{
    const QString cancelled = Localization::text("已取消导出。");
    const QString failed = Localization::text("导出失败。");
    progress.store(0);
    // NaN, infinite, empty and reversed ranges stop here, before the times are rounded to integer
    // ticks.
    if (range && !(std::isfinite(range->start) && std::isfinite(range->end) && range->end > range->start))
        return EditSaveResult::failure(failed);

    MediaInput::Options options;
    options.token = token;
    MediaInput input = MediaInput::open(source, options);
    if (const auto failure = openFailure(input))
        return EditSaveResult::failure(*failure);
    AVFormatContext* in = input.format();
    const int videoIndex = input.firstVideoStream();
    if (videoIndex < 0)
        return EditSaveResult::failure(noVideoTrack());

    // The video comes first and so becomes the first output stream; the audio tracks follow in
    // source order. Further video tracks, subtitles and data are left out.
    std::vector<int> chosen{videoIndex};
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        // Sound whose format the probe never saw cannot be described in
        // the copy's header.
        const AVCodecParameters* p = in->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_AUDIO && p->codec_id != AV_CODEC_ID_NONE && p->sample_rate > 0)
            chosen.push_back(int(i));
    }
    std::vector<AVCodecID> codecs;
    for (const int index : chosen)
        codecs.push_back(in->streams[index]->codecpar->codec_id);
    // A stream the chosen container refuses goes into QuickTime under the
    // same name.
    const OutputType type = outputType(source);
    QByteArray muxer = type.muxer.toLatin1();
    // Decided before any file is created, so a refused codec leaves no temporary.
    if (!supports(muxer.constData(), codecs)) {
        muxer = "mov";
        if (!supports(muxer.constData(), codecs))
            return EditSaveResult::failure(Localization::text("系统无法导出这种格式的视频。"));
    }

    // Times on the player's clock start at the container's start.
    const double origin = input.startSeconds();
    // Both ends move onto the container's clock. With a container start of 1.4 s, the range 2 to 5
    // becomes 3.4 to 6.4, and its length is 3. A negative start counts as 0.
    const double from = range ? std::max(0.0, range->start) + origin : origin;
    const double to = range ? range->end + origin : INFINITY;
    const double length = range ? to - from
                                : (in->duration > 0 ? double(in->duration) / AV_TIME_BASE : 0.0);
    AVStream* videoIn = in->streams[videoIndex];
    const double videoTick = av_q2d(videoIn->time_base);
    // The key frame the copy starts from: the last at or before the start.
    std::optional<int64_t> key;
    // A whole copy needs no search: reading goes on from where opening left it, and `key` stays
    // empty so that the first key frame is accepted.
    if (range) {
        const int64_t fromPts = std::llround(from / videoTick);
        const auto found = findKeyFrame(in, videoIndex, from, fromPts, token);
        if (!found)
            return EditSaveResult::failure(token.isCancelled() ? cancelled : failed);
        key = found->first;
        // Back to where the search found it; the packets before it are
        // skipped below.
        if (!seekBefore(in, videoIndex, from - found->second))
            return EditSaveResult::failure(failed);
    }

    // The callback returns a text on failure and nothing on success; the text arrives in
    // temporary.error. It captures by reference and changes `key` as it goes.
    const EditedFileWriter::Temporary temporary = EditedFileWriter::writeTemporary(
        QFileInfo(source).absolutePath(), modeOf(input), [&](int fd, const QString&) -> std::optional<QString> {
            auto output = MediaOutput::create(fd, muxer.constData());
            if (!output)
                return Localization::text("系统无法导出这种格式的视频。");
            av_dict_copy(&output->format()->metadata, in->metadata, 0);
            std::vector<Kept> kept;
            for (const int index : chosen) {
                AVStream* original = in->streams[index];
                AVStream* stream = output->addStream();
                if (!stream || avcodec_parameters_copy(stream->codecpar, original->codecpar) < 0)
                    return failed;
                // The source's tag where the container knows it for the same
                // codec (a ProRes flavour, say), else the container's own;
                // HEVC always "hvc1" (parameter sets in the sample
                // description), which every player takes.
                const AVCodecID codec = original->codecpar->codec_id;
                const AVOutputFormat* container = output->format()->oformat;
                if (codec == AV_CODEC_ID_HEVC)
                    stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
                else if (!container->codec_tag
                         || av_codec_get_id(container->codec_tag, original->codecpar->codec_tag) != codec)
                    stream->codecpar->codec_tag = 0;
                // A request only: the muxer may settle on another time base when the header is
                // written, which is why each packet is rescaled before writing.
                stream->time_base = original->time_base;
                // With the attached-picture flag, the muxer would treat the stream as cover art
                // and not as a playable track.
                stream->disposition = original->disposition & ~AV_DISPOSITION_ATTACHED_PIC;
                av_dict_copy(&stream->metadata, original->metadata, 0);
                const double tick = av_q2d(original->time_base);
                Kept k;
                k.input = index;
                k.output = stream;
                k.video = index == videoIndex;
                // The same instant in each track's own ticks: 3.4 s is 306 000 at 1/90000 and 163
                // 200 at 1/48000.
                k.offset = int64_t(std::llround(from / tick));
                if (range) {
                    k.end = int64_t(std::llround(to / tick));
                    k.start = k.offset;
                }
                if (k.video) {
                    const auto matrix = MediaInput::displayMatrix(original);
                    // Only the last two bits count, so four turns are none and -1 is the same as
                    // 3. A turn is combined with the matrix the source already has; without one,
                    // that matrix is passed on unchanged.
                    if ((quarterTurns & 3) != 0)
                        setDisplayMatrix(stream, VideoTransform::compose(matrix, original->codecpar->width,
                                                                         original->codecpar->height, quarterTurns));
                    else if (matrix)
                        setDisplayMatrix(stream, *matrix);
                }
                kept.push_back(k);
            }
            // Needs all streams and their parameters in place, and must come before the first
            // packet.
            if (const int header = output->writeHeader(); header < 0)
                return output->systemError() ? writeFailed(output->systemError()) : failed;

            std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
            if (!packet)
                return failed;
            // Maps a source stream index to its place in `kept`, with -1 for streams left out. Its
            // size is fixed now, so indexes that appear later are checked against it.
            std::vector<int> slot(in->nb_streams, -1);
            for (size_t i = 0; i < kept.size(); ++i)
                slot[size_t(kept[i].input)] = int(i);
            bool shown = false; // a frame of the range went in
            bool keySeen = false;
            // Tracks that have not reached the range's end. Without a range no end is set, and the
            // loop runs until the input is exhausted.
            size_t open = kept.size();
            while (open > 0) {
                if (token.isCancelled())
                    return cancelled;
                const int read = av_read_frame(in, packet.get());
                if (read == AVERROR_EOF)
                    break;
                if (read < 0) {
                    if (read == AVERROR_EXIT)
                        return cancelled;
                    // As in openFailure, only values in the errno range have a system text.
                    if (read > -4096 && read != AVERROR(EAGAIN))
                        return SystemErrorText::of(AVUNERROR(read));
                    return failed;
                }
                // Transport streams may add streams while they are read.
                const int s = size_t(packet->stream_index) < slot.size() ? slot[size_t(packet->stream_index)] : -1;
                if (s < 0 || kept[size_t(s)].done) {
                    av_packet_unref(packet.get());
                    continue;
                }
                Kept& k = kept[size_t(s)];
                if (k.video) {
                    // Nothing before the key frame, nor frames shown before
                    // it that refer to the frames before it.
                    const bool isKey = packet->flags & AV_PKT_FLAG_KEY;
                    // The seek may land early, so packets are dropped until a key frame at or
                    // after the one found. With no `key` set, or no timestamp on the packet, any
                    // key frame will do.
                    if (!keySeen && !(isKey && (!key || packet->pts == AV_NOPTS_VALUE || packet->pts >= *key))) {
                        av_packet_unref(packet.get());
                        continue;
                    }
                    // From here `key` is the time of the key frame really used, which the check
                    // below compares against.
                    if (!keySeen)
                        key = packet->pts != AV_NOPTS_VALUE ? std::optional(packet->pts) : key;
                    keySeen = true;
                    if (key && packet->pts != AV_NOPTS_VALUE && packet->pts < *key) {
                        av_packet_unref(packet.get());
                        continue;
                    }
                }
                // Decode time decides the end, because it does not go back: once it reaches `end`,
                // the track can be closed. With an end of 101, a frame decoded at 100 but shown at
                // 104 still goes in, since frames inside the range may refer to it.
                const int64_t order = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
                if (order != AV_NOPTS_VALUE && order >= k.end) {
                    k.done = true;
                    --open;
                    av_packet_unref(packet.get());
                    continue;
                }
                // Sound wholly before the range adds nothing.
                if (!k.video && packet->pts != AV_NOPTS_VALUE
                    && packet->pts + std::max<int64_t>(packet->duration, 1) <= k.start) {
                    // A packet of 1024 ticks that begins 1000 before the start still reaches 24
                    // ticks into the range, so it does not get here. An unknown duration counts as
                    // one tick.
                    av_packet_unref(packet.get());
                    continue;
                }
                if (k.video && packet->pts != AV_NOPTS_VALUE && length > 0) {
                    // Frames between the key frame and the start give a negative value, which is
                    // clamped to 0. A frame 1.5 s into a 3 s range gives 0.5.
                    const double done =
                        double(packet->pts - k.offset) * av_q2d(in->streams[k.input]->time_base) / length;
                    progress.store(std::clamp(done, 0.0, 1.0), std::memory_order_relaxed);
                }
                // The shift comes before the rescaling because the offset is in input ticks.
                // Lead-in frames become negative: a key frame at 2.0 s with a start of 3.4 s lands
                // at -1.4 s, leaving 0 for the start of the range.
                if (packet->pts != AV_NOPTS_VALUE)
                    packet->pts -= k.offset;
                if (packet->dts != AV_NOPTS_VALUE)
                    packet->dts -= k.offset;
                av_packet_rescale_ts(packet.get(), in->streams[k.input]->time_base, k.output->time_base);
                packet->stream_index = k.output->index;
                // The byte position belonged to the source file and means nothing in the copy.
                packet->pos = -1;
                // Worked out before writing, since the muxer may take over the packet's contents.
                // A negative time is lead-in and does not count as shown.
                shown = shown || (k.video && (packet->pts == AV_NOPTS_VALUE || packet->pts >= 0));
                const int wrote = output->writePacket(packet.get());
                av_packet_unref(packet.get());
                if (wrote < 0)
                    return output->systemError() ? writeFailed(output->systemError()) : failed;
            }
            // A range beyond the last frame may copy only lead-in, or nothing at all; that is a
            // failure and not an empty video.
            if (!shown)
                return failed;
            // The file's index must be complete before limitDuration can change the edit lists
            // through the same descriptor.
            if (output->finish() < 0)
                return output->systemError() ? writeFailed(output->systemError()) : failed;
            // Frames after the range that frames inside it refer to went in
            // too; the edit lists end the copy at the range's end.
            if (range) {
                if (const int error = MovieEditLists::limitDuration(fd, to - from))
                    return writeFailed(error);
            }
            return std::nullopt;
        });
    if (temporary.error)
        return EditSaveResult::failure(*temporary.error);
    // A cancel can arrive after the last packet was copied. The temporary is whole by then and has
    // to be removed here, as nothing later will place it.
    if (token.isCancelled()) {
        ::unlink(QFile::encodeName(temporary.path).constData());
        return EditSaveResult::failure(cancelled);
    }
    const EditSaveResult result = place(temporary, source, [&](int n) { return exportName(source, suffix, n); });
    if (result.succeeded())
        progress.store(1);
    return result;
}

} // namespace VideoExporter
