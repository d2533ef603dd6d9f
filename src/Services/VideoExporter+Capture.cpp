/*
 * Saves one frame of a video as an upright JPEG beside the source. captureFrame converts the
 * requested position into the video stream's ticks, decodes the frame at or before it, turns it
 * and encodes it in memory. Only then is a temporary file written and moved to the first free
 * name, which captureName builds from the time of the frame actually found.
 */
#include "Services/VideoExporter.h"

#include "Editing/EditedFileWriter.h"
#include "Platform/AtomicFileWriter.h"
#include "Services/MediaInput.h"
#include "Services/VideoExporter+Private.h"
#include "Services/VideoFrameImage.h"
#include "Services/VideoFrameReader.h"
#include "Utilities/DerivedName.h"
#include "Utilities/Localization.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>

namespace VideoExporter {

using namespace Private;

QString frameStamp(double seconds)
{
    // Negative, infinite and NaN times count as 0. Minutes are not folded into hours, so 3661
    // seconds read "61-01-000", and 75.5 read "01-15-500". Truncating the milliseconds keeps them
    // at 999 or less, so they never need a carry.
    const double s = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    const double whole = std::floor(s);
    const auto total = static_cast<long long>(whole);
    const auto millis = static_cast<int>((s - whole) * 1000); // truncated
    return QString::asprintf("%02lld-%02lld-%03d", total / 60, total % 60, millis);
}

QString captureName(const QString& source, double seconds, int n)
{
    // The disk name of a captured frame: the video's name, the word and the
    // frame's minutes, seconds and milliseconds.
    const QString tail = DerivedName::frameSuffix(frameStamp(seconds));
    return DerivedName::candidate(QFileInfo(source).completeBaseName(), tail, n == 0 ? 0 : n + 1,
                                  QStringLiteral("jpg"));
}

EditSaveResult captureFrame(const QString& source, double seconds, int quarterTurns, const CancellationToken& token)
{
    MediaInput::Options options;
    options.token = token;
    MediaInput input = MediaInput::open(source, options);
    if (const auto failure = openFailure(input))
        return EditSaveResult::failure(*failure);
    const int streamIndex = input.firstVideoStream();
    if (streamIndex < 0)
        return EditSaveResult::failure(noVideoTrack());
    AVFormatContext* format = input.format();
    AVStream* stream = format->streams[streamIndex];
    // Stream timestamps include the container's start, while the requested position does not. With
    // a start of 1.4 s and a tick of 1/90000, position 2 becomes tick 306 000.
    const double origin = input.startSeconds();
    const double tick = av_q2d(stream->time_base);
    // The tick is a divisor below, and a position that is not finite cannot be rounded to an
    // integer.
    if (!std::isfinite(seconds) || !(tick > 0))
        return EditSaveResult::failure(Localization::text("写入图片失败。"));
    // A time within half a tick of a frame's is that frame's.
    const int64_t target = std::llround((std::max(0.0, seconds) + origin) / tick);
    auto decoded = VideoFrameReader::decode(input, streamIndex, target, VideoFrameReader::Pick::lastAtOrBefore);
    // Tested before the result, so that a decode stopped by the user is reported as cancelled and
    // not as a failed picture.
    if (token.isCancelled())
        return EditSaveResult::failure(Localization::text("已取消导出。"));
    if (!decoded)
        return EditSaveResult::failure(Localization::text("写入图片失败。"));
    // The name carries the time of the decoded frame, back on the clock that starts at 0. The
    // requested time stands in when the frame has no timestamp.
    const double shown = decoded->pts != AV_NOPTS_VALUE ? double(decoded->pts) * tick - origin : seconds;

    const auto matrix = MediaInput::displayMatrix(stream);
    const VideoOrientation orientation = VideoOrientation::turned(matrix, quarterTurns);
    const auto image = VideoFrameImage::toImage(decoded->frame.get(),
                                                av_guess_sample_aspect_ratio(format, stream, nullptr), orientation);
    if (!image)
        return EditSaveResult::failure(Localization::text("写入图片失败。"));

    // No metadata and no orientation: the picture is already upright.
    QByteArray bytes;
    {
        // The JPEG is completed in memory before any file exists, so an encoding error leaves
        // nothing on disk to remove.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(92);
        if (!writer.write(*image))
            return EditSaveResult::failure(Localization::text("写入图片失败。"));
    }
    // Set once the callback runs. It separates a temporary that could not be created from one that
    // could not be written, as each has its own message.
    bool started = false;
    const EditedFileWriter::Temporary temporary = EditedFileWriter::writeTemporary(
        QFileInfo(source).absolutePath(), modeOf(input), [&](int fd, const QString&) -> std::optional<QString> {
            started = true;
            if (const int error = AtomicFileWriter::writeAll(fd, bytes.constData(), bytes.size()))
                return writeFailed(error);
            return std::nullopt;
        });
    if (temporary.error)
        return EditSaveResult::failure(started ? *temporary.error : Localization::text("无法创建图片文件。"));
    return place(temporary, source, [&](int n) { return captureName(source, shown, n); });
}

} // namespace VideoExporter
